// Log-in completion, log-out and the window's connection state: the
// contents answer that ends a log-in, the switch back to the compact
// logged-out window, the online/offline choice and the ping answer.
#include "mainwindow/MainWindow.h"

#include "core/Settings.h"
#include "dialogs/ChangePasswordWindow.h"
#include "dialogs/LibraryWindow.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/MyAccountWindow.h"
#include "dialogs/ResultsWindow.h"
#include "dialogs/SettingsWindow.h"
#include "log/AppLog.h"
#include "mainwindow/QCustomMainMenu.h"
#include "mainwindow/QZeltoWebView.h"
#include "offline/ManagerOffline.h"
#include "services/Analytics.h"
#include "services/ProxyManager.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QWebPage>

void MainWindow::slotEndGetContents(const ServerInterface::ControlData& data)
{
    // Contents answers to other windows' requests come here too.
    if (contentsReplyHandled)
        return;
    contentsReplyHandled = true;
    switch (data.errCode) {
    case ServerInterface::NoError:
        finishLogin();
        return;
    case ServerInterface::ConnectionError:
        if (isVisible())
            runAnswerMessage(MessageWindow::ErrorConnexion);
        break;
    case ServerInterface::PlatformError:
        if (isVisible())
            runAnswerMessage(MessageWindow::ErrorPlatform);
        break;
    default:
        break;
    }
    // The log-in did not complete: the user may start another one.
    ServerInterface::instance()->setLoginInProcess(false);
    showLoginHeader();
    endBusy();
}

void MainWindow::waitForLoginContents(int seqNum)
{
    contentsReplyHandled = false;
    loginContentsSeqNum = seqNum;
    // Refused (cover images are still downloading): no answer will come.
    if (seqNum == -1)
        slotEndGetContentsAfterLogin();
}

void MainWindow::slotEndGetContentsAfterLogin()
{
    // A contents exchange ended. A log-in that still waits for its contents
    // while the client no longer holds that request (neither sent again nor
    // renewed by an automatic log-in) would stay busy for ever: it fails.
    if (contentsReplyHandled || ServerInterface::instance()->holdsRequest(loginContentsSeqNum))
        return;
    AppLog::instance()->system()->warn("The log-in's contents request ended without an answer");
    ServerInterface::ControlData failed(ServerInterface::GetContents);
    failed.seqNum = loginContentsSeqNum;
    failed.errCode = ServerInterface::PlatformError;
    slotEndGetContents(failed);
}

void MainWindow::finishLogin()
{
    if (Settings::instance()->isCorporate()) {
        ui->stackedWidget->setCurrentWidget(ui->searchTerm);
        showLoggedInUi();
    } else {
        showLoginHeader();
        setPasswordRowVisible(true);
        if (mustUpgradeProfile) {
            fillUpdateSettingsCombos();
            retranslateLanguageCombos();
            ui->stackedWidget->setCurrentIndex(5);
            ui->actionStartSession->setEnabled(false);
        } else {
            showLoggedInUi();
        }
    }
    endBusy();
}

void MainWindow::slotMenuCloseSession()
{
    Analytics::instance()->event(QStringLiteral("UI.Menu.Logout"));
    ServerInterface* server = ServerInterface::instance();
    server->trace(QStringLiteral("Before Logout"));
    beginBusy();
    loginPending = false;
    server->logout();
    clearCacheInfo();
}

void MainWindow::slotEndLogout(const ServerInterface::ControlData& data)
{
    const char* event = data.errCode == ServerInterface::NoError          ? "Server.Logout.Ok"
                        : data.errCode == ServerInterface::ConnectionError ? "Server.Logout.ConnErr"
                                                                           : "Server.Logout.PlatErr";
    Analytics::instance()->event(QString::fromLatin1(event));
    showLoginFields();
    showLoggedOutUi();
    endBusy();
    // The page was disabled while the log-out ran: its field takes the
    // keyboard now.
    restoreKeyboard();
}

void MainWindow::slotStoredPasswordRefused()
{
    // Every request waiting behind the refused one is refused too: one word is enough.
    if (!isLoggedIn() || passwordRefusedShown)
        return;
    passwordRefusedShown = true;
    AppLog::instance()->system()->warn("The service no longer takes the stored password");
    // Kept, it would only be refused again at the next start.
    Settings* settings = Settings::instance();
    if (!settings->password().isEmpty()) {
        settings->setPassword(QString());
        settings->save();
    }
    // The dialogs go first, so that nothing more is sent from them and the
    // reason is told once, over the window.
    closeSessionDialogs();
    execMessageWindow(tr("Tu contraseña ya no es válida"),
                      tr("Puede que la hayas cambiado en otro equipo. Inicia sesión con tu contraseña actual."),
                      this);
    beginBusy();
    loginPending = false;
    ServerInterface::instance()->logout();
    clearCacheInfo();
    passwordRefusedShown = false;
}

void MainWindow::showLoginFields()
{
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui->labelLoginEmail, ui->pushButtonLoginNotRegistered, ui->labelLoginPassword, ui->label_6,
             ui->pushButtonLoginForgotPassword, ui->checkBoxLoginAutoLogin, ui->pushButtonLoginLogin,
             ui->lineEditLoginEmail, ui->lineEditLoginPassword })
        widget->show();
}

void MainWindow::closeSessionDialogs()
{
    for (QDialog* dialog : findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible()
            && (qobject_cast<LibraryWindow*>(dialog) || qobject_cast<MyAccountWindow*>(dialog)
                || qobject_cast<ChangePasswordWindow*>(dialog) || qobject_cast<SettingsWindow*>(dialog)
                || qobject_cast<ResultsWindow*>(dialog)))
            dialog->reject();
    }
}

void MainWindow::showLoggedOutUi()
{
    // The program had the keyboard (the log-out came from its menu): the
    // window made anew below takes it back.
    const bool hadKeyboard = QApplication::activeWindow() != nullptr;
    closeSessionDialogs();
    // The menu that offered the log-out does not stay over the log-in page.
    if (mainMenuPopup && mainMenuPopup->isVisible())
        hideMainMenu();
    setLoggedOut(true);
    ui->pushButtonMainMenu->hide();
    ui->pushButtonMainMenuPressed->hide();
    menuButtonPressed->hide();
    menuButton->show();
    searchBarDisabledImage->show();
    clearWelcomeVideo();
    ServerInterface::instance()->setLoginInProcess(false);

    searchStarted = false;
    searchHistory = SearchHistory();
    // A search's answer arriving after the log-out finds nothing awaited.
    searchState = Idle;
    pendingSeqNum = -1;

    ui->lineEditTerm->setEnabled(true);
    ui->pushButtonSearch->setEnabled(true);
    ui->pushButtonSearch->setIcon(searchIcon);
    ui->toolButtonBack->setEnabled(true);
    ui->toolButtonForward->setEnabled(true);
    ui->actionStartSession->setEnabled(true);
    if (mainMenuPopup) {
        mainMenuPopup->setEntryEnabled(QCustomMainMenu::menuConfiguracion, false);
        mainMenuPopup->entry(QCustomMainMenu::menuConfiguracion)->setEnabled(false);
    }
    refreshMenuState(LoggedOut);

    // The frame's own restore, so that the maximise button shows its
    // maximise picture again.
    if (isShapedMaximized() || isMaximized())
        showSPNormal();
    maximizeButton->hide();
    minimizeButton->hide();
    resizeAllowed = false;
    adjustSize();
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    show();
    if (hadKeyboard && !QApplication::activeModalWidget())
        activateWindow();
    normalSizeRestored();  // the new native handle goes to the hook host

    ui->lineEditTerm->clearEditText();
    ui->lineEditTerm->clear();
    searchHistory.clear();

    if (ui->adsFrame->isVisible()) {
        const int adsHeight = ui->adsFrame->height();
        ui->adsFrame->hide();
        resize(width(), height() - adsHeight);
    }
    enableResizeHandles(false);

    fillLoginForm();
    // Whoever comes to the page next types a password; a password-less
    // account keeps the default one in its hidden row.
    if (!ui->labelLoginPassword->isHidden())
        setFieldValue(LoginPasswordMark, QString());
    slotGoToLogin();
    restoreKeyboard();
    Settings::instance()->save();
}

bool MainWindow::switchOnlineOfflineIfNecessary()
{
    bool changed = false;
    const bool offline = ManagerOffline::instance()->updateOnlineOfflineMode(&changed);
    // The web look-up tabs need the network.
    ui->pushButtonGoogleTranslateTab->setEnabled(!offline);
    ui->pushButtonImagesTab->setEnabled(!offline);
    if (changed)
        updateOnlineOfflineControls();
    return offline;
}

void MainWindow::slotPingReceived(const ServerInterface::ControlData& data)
{
    if (data.errCode == ServerInterface::ConnectionError) {
        if (isVisible())
            runAnswerMessage(MessageWindow::ErrorConnexion);
        hideWaitingImage();
        if (stateBeforeSearch == Idle)
            searchState = Idle;
    }
    endBusy();
}

void MainWindow::slotRefreshProxySettings()
{
    ProxyManager::refreshProxySettings();
    for (QWebView* view : std::initializer_list<QWebView*>{ ui->webView, ui->webViewAds, ui->webViewGoogleDefine,
                                                           ui->webViewGoogleTranslate, ui->webViewGoogleImages,
                                                           ui->webViewFlickrImages }) {
        if (view && view->page())
            ProxyManager::applyToNetworkManager(view->page()->networkAccessManager());
    }
    ProxyManager::applyToNetworkManager(ui->webView->page() ? ui->webView->page()->networkAccessManager() : nullptr);
}
