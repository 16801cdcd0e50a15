// What the main menu's entries do: usage events, dialogs, pages of the
// maker's sites in the browser, the how-to panel and the end of the
// program; and the interface-language switch with the texts that code sets.
#include "mainwindow/MainWindow.h"

#include "capture/OrvantisHooks.h"
#include "core/Language.h"
#include "core/QtSingleApplication.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/BrowserLink.h"
#include "dialogs/DialogKeyboard.h"
#include "dialogs/ChangePasswordWindow.h"
#include "dialogs/LibraryWindow.h"
#include "dialogs/MyAccountWindow.h"
#include "dialogs/ProxyWindow.h"
#include "dialogs/ResultsWindow.h"
#include "dialogs/SettingsWindow.h"
#include "dialogs/TermsConditionsWindow.h"
#include "log/AppLog.h"
#include "mainwindow/QCustomMainMenu.h"
#include "mainwindow/ScriptEscape.h"
#include "services/Analytics.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

namespace {

void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

// The English pages serve the languages that have no Spanish-speaking
// public: English, Russian and (but for the home page) Italian.
bool englishPages(int language, bool italianToo)
{
    return language == Language::English || language == Language::Russian
           || (italianToo && language == Language::Italian);
}

int runningLanguage() { return Language::instance()->language(); }

} // namespace

void MainWindow::openSitePage(const QString& base, const QString& path)
{
    // The menu goes first, as for a dialog: its going activates the window,
    // which would otherwise take the keyboard from the message that offers
    // the address where no browser opens.
    if (mainMenuPopup && mainMenuPopup->isVisible())
        hideMainMenu();
    QString address = base;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    BrowserLink::open(QUrl::fromUserInput(address + path), this);
}

void MainWindow::slotLogoZelto()
{
    openSitePage(TestingSettings::instance()->webSiteUrl(),
                 englishPages(runningLanguage(), false) ? QStringLiteral("/en/inicio.html")
                                                       : QStringLiteral("/es/inicio.html"));
}

void MainWindow::slotMenuFAQ()
{
    queueEvent("UI.Menu.FAQ");
    openSitePage(TestingSettings::instance()->webSiteUrl(),
                 englishPages(runningLanguage(), true) ? QStringLiteral("/en_us/faq/")
                                                      : QStringLiteral("/es_es/preguntas-frecuentes/"));
}

void MainWindow::slotMenuContact()
{
    queueEvent("UI.Menu.Contact");
    openSitePage(TestingSettings::instance()->webSiteUrl(),
                 englishPages(runningLanguage(), true) ? QStringLiteral("/en_us/contact-users/")
                                                      : QStringLiteral("/es_es/contacto-usuarios/"));
}

void MainWindow::slotMenuSendFeedback()
{
    // The survey follows the stored interface language; the event goes after the page.
    openSitePage(TestingSettings::instance()->feedbackSiteUrl(),
                 englishPages(Settings::instance()->language(), true) ? QStringLiteral("/s/your-opinion-matters-us")
                                                                      : QStringLiteral("/s/zd-ayudanos-a-mejorar"));
    queueEvent("UI.MainWindow.SendFeedback");
}

void MainWindow::slotMenuTermsAndConditions()
{
    queueEvent("UI.Menu.TermsConditions");
    TermsConditionsWindow dialog(this);
    execMenuDialog(dialog);
}

void MainWindow::slotMenuAbout()
{
    queueEvent("UI.Menu.About");
    AboutWindow dialog(this);
    execMenuDialog(dialog);
}

void MainWindow::slotOfferUpdate()
{
    AboutWindow dialog(this);
    execMenuDialog(dialog);
}

// A dialog the user opens takes the keyboard. The menu goes first: its
// going hands the activation back to the window, which must come before
// the dialog's, not after. The dialog asks for the activation once shown
// (where no window manager gives it, and where one gives the window the
// newer user time), with the focus on its first control that takes one.
void MainWindow::execMenuDialog(QDialog& dialog)
{
    if (mainMenuPopup && mainMenuPopup->isVisible())
        hideMainMenu();
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
        DialogKeyboard::focusFirstInput(dialog);
    });
    dialog.exec();
    // Closed, the dialog hands the activation back; with no window manager
    // nothing else would.
    if (!QApplication::activeWindow() && isVisible())
        activateWindow();
    restoreKeyboardAfterPopUp();
}

template <class Dialog>
void MainWindow::runSettingsDialog()
{
    Settings* settings = Settings::instance();
    const int captureCombo = settings->captureCombo();
    const int textSize = settings->searchPreferences().textSize;
    Dialog dialog(this);
    execMenuDialog(dialog);
    fillLoginForm();
    settings->save();
    slotClearPassword();
    if (settings->captureCombo() != captureCombo)
        retranslateTrayTexts();
    // An offline page shown takes the new text size at once; online the
    // service's new style does it.
    if (settings->captureCombo() != captureCombo || settings->searchPreferences().textSize != textSize)
        refreshSearchView();
}

void MainWindow::slotMenuMyAccount()
{
    queueEvent("UI.Menu.MyAccount");
    MyAccountWindow dialog(this);
    execMenuDialog(dialog);
}

void MainWindow::slotMenuChangePassword()
{
    queueEvent("UI.Menu.ChangePassword");
    ChangePasswordWindow dialog(this);
    execMenuDialog(dialog);
}

void MainWindow::slotMenuContents()
{
    queueEvent("UI.Menu.Contents");
    runSettingsDialog<LibraryWindow>();
}

void MainWindow::slotMenuSettings()
{
    queueEvent("UI.Menu.Settings");
    runSettingsDialog<SettingsWindow>();
}

void MainWindow::slotMenuResults()
{
    queueEvent("UI.Menu.Results");
    runSettingsDialog<ResultsWindow>();
}

void MainWindow::slotMenuConnectionOptions()
{
    queueEvent("UI.Menu.ConnectionOptions");
    {
        ProxyWindow dialog(this);
        execMenuDialog(dialog);
    }
    slotRefreshProxySettings();
}

void MainWindow::slotMenuHowto()
{
    showPanel(9, true);
    if (mainMenuPopup && mainMenuPopup->isVisible())
        slotShowMainMenu();
    ui->stackedWidget->setCurrentWidget(ui->searchTerm);
    resize(sizeHint());
    adjustSize();
}

void MainWindow::slotMenuCloseZelto()
{
    queueEvent("UI.Menu.CloseZelto");
    clearCacheInfo();
    QtSingleApplication::quitByUser();
}

void MainWindow::slotMenuStartSession()
{
    queueEvent("UI.Menu.StartSession");
    Settings::instance()->setHasUserAnsweredAccount(true);
    Settings::instance()->save();
    slotGoToLogin();
}

void MainWindow::slotMenuReinstallHooks()
{
    queueEvent("UI.Menu.ReinstallHooks");
    OrvantisHooks::deinit();
    OrvantisHooks::init(application, static_cast<quintptr>(nativeHandle), this,
                        Settings::instance()->captureCombo());
}

void MainWindow::slotActionSpanish() { slotActionLanguage(Language::Spanish); }
void MainWindow::slotActionEnglish() { slotActionLanguage(Language::English); }
void MainWindow::slotActionCatalan() { slotActionLanguage(Language::Catalan); }
void MainWindow::slotActionRussian() { slotActionLanguage(Language::Russian); }
void MainWindow::slotActionItalian() { slotActionLanguage(Language::Italian); }

void MainWindow::slotActionLanguage(Language::LangEnum language)
{
    Language::instance()->setLanguage(language);
    retranslateTexts();
    retranslateLanguageCombos();
    loadAdsPage();
    setUiLanguageInPages();
    refreshMainMenuTexts();
    // The preferences' language travels with the next log-in or style request.
    Settings* settings = Settings::instance();
    SearchPreferences preferences = settings->searchPreferences();
    preferences.language = languageCode(language);
    settings->setSearchPreferences(preferences);
    settings->save();
    remakeShownPage();
}

void MainWindow::setUiLanguageInPages()
{
    // The page's own messages come in the interface language too.
    runInLookupPage(ui->webViewGoogleTranslate, "setUiLanguage",
                    { languageCode(Settings::instance()->language()), escapeForJavaScript(tr("Error.")),
                      escapeForJavaScript(tr("Buscando en Google...")),
                      escapeForJavaScript(QCoreApplication::translate(
                          "MainWindowClass", "No se ha podido detectar el idioma automáticamente.")) });
}

void MainWindow::refreshMainMenuTexts()
{
    if (!mainMenuPopup)
        return;
    mainMenuPopup->retranslate();
    mainMenuPopup->repaint();
}

void MainWindow::retranslateDynamicTexts()
{
    retranslateFieldMarks();
    if (!searchStarted)
        ui->pushButtonSearch->setFocus();
    closeButton->setToolTip(tr("Cerrar"));
    maximizeButton->setToolTip(tr("Maximizar"));
    minimizeButton->setToolTip(tr("Minimizar"));
    if (mainMenuPopup)
        mainMenuPopup->retranslate();
}

void MainWindow::retranslateTrayTexts()
{
    if (!trayIcon)
        return;
    auto text = [](const char* source) { return QCoreApplication::translate("GlobalText", source); };
    trayOpenAction->setText(text("Abrir Zelto"));
    trayCloseAction->setText(text("Cerrar Zelto"));
    const char* combo;
    switch (Settings::instance()->captureCombo()) {
    case 1: combo = "Ctrl + Clic botón dcho"; break;
    case 2: combo = "Mayús + Clic botón dcho"; break;
    case 3: combo = "Alt + Clic botón dcho"; break;
    case 4: combo = "Tecla Comando + Clic"; break;
    default: combo = "Tecla Super + Clic"; break;
    }
    trayIcon->setToolTip(QStringLiteral("Zelto - ") + text("Define y traduce con") + QLatin1Char('\n') + text(combo)
                         + QLatin1Char(' ') + text("sobre cualquier palabra"));
}
