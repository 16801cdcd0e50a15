/*
 * Shows twelve check boxes, one for each flag, and writes them back only when the user has changed
 * one. A single table pairs every box with a pointer to its member in SearchPreferences, and the
 * loops that fill, compare and store run over it. The constructor notes the state of each box
 * after filling it, and storeSettings() compares against those notes.
 */
#include "dialogs/ResultsWindow.h"

#include <QCheckBox>
#include <QLayout>
#include <QPushButton>

#include "core/GuiUtils.h"
#include "core/Settings.h"
#include "dialogs/ContentsReplies.h"
#include "dialogs/FramePictures.h"
#include "ui_ResultsWindow.h"

ResultsWindow::ResultsWindow(QWidget* parent, Qt::WindowFlags flags)
    : PreferencesWindow(parent, flags)
    , ui(new Ui::ResultsWindowClass)
{
    initDialogPictures();
    ui->setupUi(this);
    createCloseButton(tr("Cerrar"));
    adjustSize();

    // Built after setupUi(), which creates the boxes. FlagCount must match the rows: with a row
    // too few, the last entry would hold null pointers that the loops below use.
    const Box table[FlagCount] = {
        {ui->checkBoxResultsExamples, &SearchPreferences::gicexm},
        {ui->checkBoxResultsCompounds, &SearchPreferences::giccomp},
        {ui->checkBoxResultsUse, &SearchPreferences::gicuse},
        {ui->checkBoxResultsPhrasalVerbs, &SearchPreferences::gicphav},
        {ui->checkBoxResultsVoiceover, &SearchPreferences::giclocs},
        {ui->checkBoxResultsSynonymous, &SearchPreferences::gicsin},
        {ui->checkBoxResultsPhonetic, &SearchPreferences::gicphon},
        {ui->checkBoxResultsEthimology, &SearchPreferences::gicetym},
        {ui->checkBoxResultsObservations, &SearchPreferences::gicobs},
        {ui->checkBoxResultsGrammar, &SearchPreferences::gicgrm},
        {ui->checkBoxResultsDerivatives, &SearchPreferences::gicder},
        {ui->checkBoxResultsOrthography, &SearchPreferences::gicort},
    };
    std::copy(std::begin(table), std::end(table), boxes);

    for (const Box& entry : boxes)
        entry.box->setAttribute(Qt::WA_NoMousePropagation);
    ui->pushButtonSave->setAttribute(Qt::WA_NoMousePropagation);
    ui->pushButtonCancel->setAttribute(Qt::WA_NoMousePropagation);

    connectControls(ui->pushButtonSave, ui->pushButtonCancel);

    const SearchPreferences& stored = Settings::instance()->searchPreferences();
    for (int i = 0; i < FlagCount; ++i) {
        boxes[i].box->setChecked(stored.*(boxes[i].flag));
        statesAtOpening[i] = boxes[i].box->isChecked();
    }

    ContentsReplies::requestStoredCovers();

    setMoveCursor(this, true);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ResultsWindow::~ResultsWindow()
{
    delete ui;
}

void ResultsWindow::storeSettings()
{
    bool changed = false;
    // A box switched and switched back counts as unchanged, so nothing is stored for it.
    for (int i = 0; i < FlagCount; ++i)
        changed = changed || boxes[i].box->isChecked() != statesAtOpening[i];
    if (changed) {
        // Starting from the stored preferences keeps the values this dialog does not show, such as
        // the text size.
        SearchPreferences preferences = Settings::instance()->searchPreferences();
        for (const Box& entry : boxes)
            preferences.*(entry.flag) = entry.box->checkState() == Qt::Checked;
        storeSearchPreferences(preferences);
    }
}
