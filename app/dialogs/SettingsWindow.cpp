/*
 * Fills a dialog with the general settings and writes them back in storeSettings(). Language,
 * capture combo and text size go through list positions, so the item order of each list must agree
 * with the codes used here. The language is handed to a slot of the parent window, the text size
 * goes out with the search preferences, and the rest is set on Settings directly. The capture
 * combo and the text size are acted on only if they changed.
 */
#include "dialogs/SettingsWindow.h"

#include <QLayout>
#include <QPushButton>

#include "capture/OrvantisHooks.h"
#include "core/GuiUtils.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "dialogs/ContentsReplies.h"
#include "dialogs/FramePictures.h"
#include "log/AppLog.h"
#include "offline/ManagerOffline.h"
#include "ui_SettingsWindow.h"

namespace {

// Items of the language list, in order, with the slot of the main window
// that switches to each.
struct LanguageItem {
    const char* code;
    // Looked up by name at run time, so renaming the slot in the main window breaks the switch
    // without a compile error.
    const char* slot;
};
const LanguageItem kLanguages[] = {
    {"es", "slotActionSpanish"}, {"en", "slotActionEnglish"}, {"ca", "slotActionCatalan"},
    {"ru", "slotActionRussian"}, {"it", "slotActionItalian"},
};
constexpr int kCommandKeyItem = 1;

} // namespace

SettingsWindow::SettingsWindow(QWidget* parent, Qt::WindowFlags flags)
    : PreferencesWindow(parent, flags)
    , ui(new Ui::SettingsWindowClass)
{
    initDialogPictures();
    ui->setupUi(this);
    createCloseButton(tr("Cerrar"));
    adjustSize();

    // The codes are attached by position and must be in place before findData() below. The loop
    // stops at the shorter of the list and the five codes.
    for (int i = 0; i < ui->comboBoxLanguageSettings->count() && i < 5; ++i)
        ui->comboBoxLanguageSettings->setItemData(i, QString::fromLatin1(kLanguages[i].code));

    // Hidden controls are still filled below and read again in storeSettings(), so the tray and
    // speech rate settings take part in a save.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             ui->label_15, ui->checkBoxGeneralMinimizeToTray, ui->label_161, ui->label_17, ui->labelVolume,
             ui->sliderSpeechRate, ui->labelGeneralStartAddKey_2, ui->labelGeneralStartAddKey_3})
        hidden->hide();

    Settings* settings = Settings::instance();
    const int languageItem = ui->comboBoxLanguageSettings->findData(languageCode(settings->language()));
    if (languageItem >= 0)
        ui->comboBoxLanguageSettings->setCurrentIndex(languageItem);

    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->comboBoxGeneralTextSize, ui->comboBoxGeneralSearchCombo, ui->checkBoxGeneralAutoRun,
             ui->checkBoxGeneralZeltoDecidesWindowPosition, ui->checkBoxOfflineSearchOnly,
             ui->checkBoxGeneralMinimizeToTray, ui->sliderSpeechRate, ui->pushButtonSave, ui->pushButtonCancel,
             ui->comboBoxLanguageSettings})
        control->setAttribute(Qt::WA_NoMousePropagation);

    // Removing the item moves the later ones up by one; from here on, positions 1 to 3 stand for
    // the codes 1 to 3.
    ui->comboBoxGeneralSearchCombo->removeItem(kCommandKeyItem);
    // This changes the setting as the dialog opens, even if the user then cancels.
    if (settings->captureCombo() == 4)
        settings->setCaptureCombo(0);
    ui->comboBoxGeneralSearchCombo->setCurrentIndex(comboIndexForCode(settings->captureCombo()));

    connectControls(ui->pushButtonSave, ui->pushButtonCancel);

    ui->checkBoxGeneralAutoRun->setChecked(settings->autoRun());
    ui->checkBoxGeneralZeltoDecidesWindowPosition->setChecked(settings->zeltoDecidesWindowPosition());
    ui->checkBoxOfflineSearchOnly->setChecked(settings->offlineSearchOnly());
    ui->checkBoxGeneralMinimizeToTray->setChecked(settings->minimizeToTray());
    ui->sliderSpeechRate->setValue(settings->speechRate());
    // A stored size outside 1 to 5 selects nothing.
    ui->comboBoxGeneralTextSize->setCurrentIndex(-1);
    const int textSize = settings->searchPreferences().textSize;
    // Sizes count from 1 and list positions from 0: a stored 3 selects position 2, and
    // storeSettings() turns 2 back into 3.
    if (textSize >= 1 && textSize <= ui->comboBoxGeneralTextSize->count())
        ui->comboBoxGeneralTextSize->setCurrentIndex(textSize - 1);
    textSizeIndexAtOpening = ui->comboBoxGeneralTextSize->currentIndex();

    ContentsReplies::requestStoredCovers();

    setMoveCursor(this, true);

    // The hidden box keeps the stored choice, and storeSettings() writes it back.
    if (!ManagerOffline::instance()->hasWorkingDictionaries()) {
        ui->label1_checkBoxOfflineSearchOnly->hide();
        ui->checkBoxOfflineSearchOnly->hide();
        ui->label2_checkBoxOfflineSearchOnly->hide();
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

SettingsWindow::~SettingsWindow()
{
    delete ui;
}

int SettingsWindow::comboIndexForCode(int code)
{
    return code >= 1 && code <= 3 ? code : 0;
}

// No selection (-1) gives code 0, as the first item does.
int SettingsWindow::codeForComboIndex(int index)
{
    return index >= 1 && index <= 3 ? index : 0;
}

void SettingsWindow::storeSettings()
{
    Settings* settings = Settings::instance();

    // The main window switches, stores and saves the language, also when
    // it did not change.
    const int languageItem = ui->comboBoxLanguageSettings->currentIndex();
    // Position 0, no selection and anything past 4 use the first entry, Spanish.
    const char* slot = languageItem >= 1 && languageItem <= 4 ? kLanguages[languageItem].slot : kLanguages[0].slot;
    // Without a parent, or with one that lacks the slot, a warning is logged and the other
    // settings are still stored.
    if (!parentWidget() || !QMetaObject::invokeMethod(parentWidget(), slot))
        AppLog::instance()->system()->warn("SettingsWindow: no window to switch the language: %1",
                                           QString::fromLatin1(slot));

    settings->setOfflineSearchOnly(ui->checkBoxOfflineSearchOnly->checkState() == Qt::Checked);
    settings->setMinimizeToTray(ui->checkBoxGeneralMinimizeToTray->checkState() == Qt::Checked);
    settings->setZeltoDecidesWindowPosition(ui->checkBoxGeneralZeltoDecidesWindowPosition->checkState() == Qt::Checked);
    settings->setSpeechRate(ui->sliderSpeechRate->value());
    settings->setAutoRun(ui->checkBoxGeneralAutoRun->checkState() == Qt::Checked);

    const int combo = codeForComboIndex(ui->comboBoxGeneralSearchCombo->currentIndex());
    if (combo != settings->captureCombo()) {
        OrvantisHooks::update(combo);
        settings->setCaptureCombo(combo);
    }

    const int textSizeIndex = ui->comboBoxGeneralTextSize->currentIndex();
    // A stored size that selected nothing stays as it is while the list is left alone: both
    // positions are -1.
    if (textSizeIndex != textSizeIndexAtOpening) {
        SearchPreferences preferences = settings->searchPreferences();
        preferences.textSize = textSizeIndex + 1;
        storeSearchPreferences(preferences);
    }
}
