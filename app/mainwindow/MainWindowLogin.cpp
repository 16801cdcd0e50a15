// Log-in, account pages and connectivity. The account pages and the full
// log-in road (contents, retries, messages) come later; what is here is the
// least that lets the window start, log in and switch to the search page.
#include "mainwindow/MainWindow.h"

#include "core/AppLog.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "core/TextUtils.h"
#include "offline/ManagerOffline.h"
#include "platform/ConnectedState.h"
#include "ui_MainWindow.h"

#include <QCheckBox>
#include <QLineEdit>

bool MainWindow::hasValidAutoLoginCredentials() const
{
    const Settings* settings = Settings::instance();
    return settings->autoLogin() && isValidEmail(settings->username()) && isValidPassword(settings->password());
}

void MainWindow::autoLogin(bool isRetry)
{
    if (!isRetry)
        retryAutoLoginMaxRetries = TestingSettings::instance()->retryAutoLoginMaxRetries();
    const Settings* settings = Settings::instance();
    if (QCheckBox* box = autoLoginCheckBox())
        box->setChecked(settings->autoLogin());
    if (QLineEdit* field = loginEmailField())
        field->setText(settings->username());
    if (QLineEdit* field = loginPasswordField())
        field->setText(settings->password());
    doLogin(settings->username(), settings->password());
}

void MainWindow::doLogin(const QString& user, const QString& password)
{
    Settings* settings = Settings::instance();
    // The web-service log-in arrives with the account issue; until then every
    // log-in takes the offline road, which answers through loginReceived.
    if (isOnline())
        AppLog::instance()->system()->warn("Web-service log-in not available, logging in offline");
    ManagerOffline::instance()->login(user, password, settings->searchPreferences(), settings->campaignId());
    ManagerOffline::instance()->setXslRequested();
}

void MainWindow::slotBeginLogin()
{
    QLineEdit* email = loginEmailField();
    QLineEdit* password = loginPasswordField();
    if (email && password)
        doLogin(email->text().trimmed(), password->text());
}

void MainWindow::slotEndLogin(const ServerInterface::ControlData& data)
{
    if (data.errCode == ServerInterface::NoError) {
        showLoggedInUi();
        return;
    }
    AppLog::instance()->system()->warn("Log-in failed with error code %1", static_cast<int>(data.errCode));
    ServerInterface::instance()->setLoginInProcess(false);
    slotGoToLogin();
}

void MainWindow::slotGoToLogin() { ui->stackedWidget->setCurrentIndex(1); }
void MainWindow::slotClearPassword()
{
    if (QLineEdit* field = loginPasswordField())
        field->clear();
}
void MainWindow::loadAdsPage() {}
void MainWindow::slotRefreshProxySettings() {}

bool MainWindow::switchOnlineOfflineIfNecessary()
{
    bool changed = false;
    return ManagerOffline::instance()->updateOnlineOfflineMode(&changed);
}

// Slots whose pages and answers come with the account issue.
void MainWindow::lineLoginEmailChangedSlot(const QString&) {}
void MainWindow::slotAutoLoginRetryTimeout() {}
void MainWindow::slotEndLoginCorporate(const ServerInterface::ControlData&) {}
void MainWindow::slotLoginAutoLoginChanged(int) {}
void MainWindow::slotLoginGoToCreateAccount() {}
void MainWindow::slotLoginGoToRememberPassword() {}
void MainWindow::slotCreateAccountS1GoToLogin() {}
void MainWindow::slotCreateAccountS1TermsAndConditions() {}
void MainWindow::slotCreateAccountS1NextStep() {}
void MainWindow::slotGoToLoginFromAccountValidation() {}
void MainWindow::slotGoBackFromAccountValidation() {}
void MainWindow::slotRememberPasswordGoToCreateAccount() {}
void MainWindow::slotRememberPasswordGoToLogin() {}
void MainWindow::slotRememberPasswordSend() {}
void MainWindow::slotPushButtonNonActivatedAccountBackClicked() {}
void MainWindow::slotPushButtonNonActivatedAccountSendAgainClicked() {}
void MainWindow::slotEndSendPassword(const ServerInterface::ControlData&) {}
void MainWindow::slotEndCreateAccount(const ServerInterface::ControlData&) {}
void MainWindow::slotUserExistsReceived(const ServerInterface::ControlData&) {}
void MainWindow::slotPingReceived(const ServerInterface::ControlData&) {}
void MainWindow::slotEndLogout(const ServerInterface::ControlData&) {}
void MainWindow::slotEndGetContents(const ServerInterface::ControlData&) {}
