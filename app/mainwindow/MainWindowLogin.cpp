// The log-in page: log-ins from the page and with the stored account, their
// retries while the window is put away, the answers of both back-ends, the
// password-less accounts, the busy state and the advert page.
#include "mainwindow/MainWindow.h"

#include "core/Language.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "core/TextUtils.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/WindowHidden.h"
#include "offline/ManagerOffline.h"
#include "offline/Updater.h"
#include "pageguard/PageScriptGuard.h"
#include "platform/ConnectedState.h"
#include "services/Analytics.h"
#include "services/Analytics.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QUrl>

namespace {

// Runs a log-in from the form or the stored account to its answer. doLogin() checks the input,
// autoLogin() takes the settings; both enter the busy state and go through performLogin(), which
// picks the server or the offline back-end. slotEndLogin() accepts one answer per loginPending:
// success asks for the contents and stays busy, an error shows its message and ends the busy
// state. A failure while the window is hidden starts a timer that leads back to autoLogin() until
// retryAutoLoginMaxRetries is used up.
void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

// A log-in answer's events: the second one only for the stored account.
void queueLoginEvents(const char* serverEvent, const char* autoLoginEvent, bool automatic)
{
    queueEvent(serverEvent);
    if (automatic)
        queueEvent(autoLoginEvent);
}

// Stands in for the password of an account without one: such an account is recognised by comparing
// its password with this value.
const QString& defaultPassword()
{
    return Settings::instance()->defaultAccountPassword();
}

// Only the web's own schemes may be loaded into the advert view.
bool isWebAddress(const QUrl& url)
{
    // QUrl keeps the scheme in lower case, so a plain comparison is enough; an empty address is
    // not valid and gives false.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

bool MainWindow::hasValidAutoLoginCredentials() const
{
    const Settings* settings = Settings::instance();
    return settings->autoLogin() && isValidEmail(settings->username()) && isValidPassword(settings->password());
}

void MainWindow::beginBusy()
{
    // Only the first call pushes a wait cursor, because override cursors stack and endBusy() pops
    // just one.
    if (!busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The disabled page loses the keyboard; it comes back to this field.
        fieldBeforeBusy = keyboardIsInAField() ? focusWidget() : nullptr;
    }
    // Set after the block above and before the widgets are disabled: disabling the page moves the
    // focus, so the field has to be noted first.
    busy = true;
    for (QWidget* widget : std::initializer_list<QWidget*>{ ui->loginAccount, menuButton, menuButtonPressed,
                                                           ui->pushButtonMainMenu, ui->pushButtonMainMenuPressed })
        widget->setEnabled(false);
}

void MainWindow::endBusy()
{
    // A message window may have taken the wait cursor away already.
    if (busy && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    busy = false;
    setCursor(Qt::SizeAllCursor);
    for (QWidget* widget : std::initializer_list<QWidget*>{ ui->loginAccount, menuButton, menuButtonPressed,
                                                           ui->pushButtonMainMenu, ui->pushButtonMainMenuPressed })
        widget->setEnabled(true);
    // The answer may have changed the stored account, so the password row is worked out again.
    // This and the enabling above come before the focus is given back, as returnKeyboardTo()
    // refuses a hidden or disabled field.
    updatePasswordFieldVisibility(ui->lineEditLoginEmail->text());
    // Left without a field, the window would hand the keyboard to the first
    // one of the page when it is next activated; the page was disabled, so
    // the user cannot have chosen another since.
    if (fieldBeforeBusy && focusWidget() != fieldBeforeBusy)
        returnKeyboardTo(fieldBeforeBusy);
    fieldBeforeBusy = nullptr;
}

void MainWindow::showLoginHeader()
{
    // Puts back the resting caption that doLogin() and autoLogin() replace while a log-in starts.
    ui->labelLoginHeader->setText(
        QCoreApplication::translate("MainWindowClass", "Inicia sesión en <b>Zelto Desktop</b>"));
}

void MainWindow::slotBeginLogin()
{
    // A marked field holds its error message, not what the user typed. A
    // marked password is not an empty one (which stands for the default
    // password): it is still to be answered, so the page stays as it is.
    if (isFieldMarked(LoginPasswordMark))
        return;
    // A marked address arrives as an empty string, which doLogin() reports as a missing one.
    doLogin(fieldValue(LoginEmailMark).trimmed(), fieldValue(LoginPasswordMark).trimmed());
}

void MainWindow::doLogin(const QString& user, const QString& password)
{
    // A captured word waits for the log-in under way to end.
    if (pendingCapture && ServerInterface::instance()->isLoginInProcess())
        return;
    // Copies, because the escaping below changes its argument in place.
    QString name = user;
    QString secret = password;
    if (secret.isEmpty()) {
        AppLog::instance()->system()->warn("Trying to login with an empty password, using default password.");
        secret = defaultPassword();
    }
    // Escaped before the checks, so that what is validated is exactly what is sent.
    escapeControlCharacters(name);
    escapeControlCharacters(secret);

    // Both fields are checked before giving up, so one attempt can mark the address and the
    // password together.
    bool invalid = false;
    if (name.isEmpty()) {
        showLoginEmailError(3);
        invalid = true;
    } else if (!isValidEmail(name)) {
        showLoginEmailError(46);
        invalid = true;
    }
    // Still empty here only when the default password is itself empty.
    if (secret.isEmpty()) {
        showLoginPasswordError(3);
        invalid = true;
    } else if (!isValidPassword(secret)) {
        showLoginPasswordError(48);
        invalid = true;
    }
    if (invalid)
        return;

    queueEvent("UI.Login.Login");
    // From here on the page is disabled, so each way out of the attempt has to reach endBusy().
    beginBusy();
    ui->labelLoginHeader->setText(QCoreApplication::translate("MainWindowClass", "<b>Zelto</b> se está iniciando..."));
    retryAutoLoginMaxRetries = TestingSettings::instance()->retryAutoLoginMaxRetries();
    Settings* settings = Settings::instance();
    performLogin(name, secret, settings->searchPreferences(), settings->campaignId());
    lastLoginUser = name;
}

void MainWindow::performLogin(const QString& user, const QString& password, const SearchPreferences& preferences,
                              const QString& campaignId)
{
    ManagerOffline* offline = ManagerOffline::instance();
    // The offline back-end answers before it returns.
    loginPending = true;
    int seqNum;
    // Both back-ends return a sequence number, or -1 for a refusal, so the code after the branch
    // serves either.
    if (isOnline()) {
        seqNum = ServerInterface::instance()->login(user, password, preferences, campaignId);
        offline->setXslRequested();
    } else {
        seqNum = offline->login(user, password, preferences, campaignId);
    }
    if (ManagerOffline::isLocalEdition())
        offline->setXslRequested();
    if (seqNum == -1) {
        // Refused while another log-in runs: no answer will end this one.
        loginPending = false;
        // Undoes the caption and the busy state set by the caller, which does not look at the
        // outcome.
        showLoginHeader();
        endBusy();
    }
}

void MainWindow::autoLogin(bool isRetry)
{
    // A retry keeps the count that is left; refilling it here would let the retries go on without
    // end.
    if (!isRetry)
        retryAutoLoginMaxRetries = TestingSettings::instance()->retryAutoLoginMaxRetries();
    Settings* settings = Settings::instance();
    const QString user = settings->username();
    const QString password = settings->password();
    beginBusy();
    queueEvent("UI.Login.AutoLogin");
    ui->labelLoginHeader->setText(QCoreApplication::translate("MainWindowClass", "<b>Zelto</b> se está iniciando..."));
    // The address goes in first: a change of address can make updatePasswordFieldVisibility()
    // rewrite the password field, and the stored password has to be the last word. setFieldValue()
    // also takes away an error mark left in either field.
    setFieldValue(LoginEmailMark, user);
    setFieldValue(LoginPasswordMark, password);
    performLogin(user, password, settings->searchPreferences(), settings->campaignId());
}

void MainWindow::slotAutoLoginRetryTimeout()
{
    // Conditions are tested again because they may have changed while the timer ran: the
    // credentials may be gone, or the window shown, where the user can log in by hand.
    if (retryAutoLoginMaxRetries == 0 || !hasValidAutoLoginCredentials() || isVisible())
        return;
    AppLog::instance()->system()->warn("Retrying logging");
    autoLogin(true);
    // With a server that answers later and a count of 2, two retries lower it to 1 and then 0, and
    // the failure after that starts no timer.
    --retryAutoLoginMaxRetries;
}

void MainWindow::slotLoginAutoLoginChanged(int state)
{
    // Only clearing the box is stored, and at once; ticking it changes no setting here.
    if (state != Qt::Unchecked)
        return;
    Settings::instance()->setAutoLogin(false);
    Settings::instance()->save();
}

void MainWindow::lineLoginEmailChangedSlot(const QString& text)
{
    updatePasswordFieldVisibility(text);
}

void MainWindow::setPasswordRowVisible(bool visible)
{
    // The four widgets change together, since updatePasswordFieldVisibility() looks at the caption
    // alone to know the state of the row.
    for (QWidget* widget : std::initializer_list<QWidget*>{ ui->labelLoginPassword, ui->lineEditLoginPassword,
                                                           ui->pushButtonLoginForgotPassword, ui->label_6 })
        widget->setVisible(visible);
}

void MainWindow::updatePasswordFieldVisibility(const QString& user)
{
    const Settings* settings = Settings::instance();
    // Two ways to be password-less: the stored user whose stored password is the default one, or
    // the remembered password-less user. An empty address is excluded because it would match an
    // empty remembered name.
    const bool passwordLess = !user.isEmpty() &&
        ((user == settings->username() && settings->password() == defaultPassword()) ||
         user == settings->noPasswordLoginUsername());
    // The caption stands for the whole row.
    const bool rowShown = !ui->labelLoginPassword->isHidden();
    // Acts only when the row has to change, so editing an address while the row stays shown does
    // not wipe a password already typed.
    if (passwordLess && rowShown) {
        setPasswordRowVisible(false);
        // The hidden field carries the default password, so a log-in from the page sends it
        // without asking.
        setFieldValue(LoginPasswordMark, defaultPassword());
    } else if (!passwordLess && !rowShown) {
        setPasswordRowVisible(true);
        // Drops the default password, which would otherwise show as dots the user did not type.
        setFieldValue(LoginPasswordMark, QString());
    }
}

void MainWindow::fillLoginForm()
{
    const Settings* settings = Settings::instance();
    QString user = settings->username();
    QString password = settings->password();
    const QString& noPasswordUser = settings->noPasswordLoginUsername();
    // Three cases give the form to the password-less user: one is remembered and automatic log-in
    // is off, the setting to hide the password is on, or the stored account is that very user with
    // the default password.
    if ((!settings->autoLogin() && !noPasswordUser.isEmpty()) || settings->hidePasswordLoginNoPassword() ||
        (user == noPasswordUser && password == defaultPassword())) {
        user = noPasswordUser;
        password = defaultPassword();
        setPasswordRowVisible(false);
    }
    ui->checkBoxLoginAutoLogin->setChecked(settings->autoLogin());
    setFieldValue(LoginEmailMark, user);
    // Written after the address for the same reason as in autoLogin(): the address can change this
    // field.
    setFieldValue(LoginPasswordMark, password);
}

int MainWindow::runAnswerMessage(int type)
{
    // Guarded, since the field could be destroyed while exec() runs its event loop. During a
    // log-in the page is disabled, and userField() then gives the field noted by beginBusy().
    QPointer<QWidget> field = userField();
    MessageWindow message(static_cast<MessageWindow::MessageType>(type), this);
    message.exec();
    // The keyboard goes back where the user was, whether the message was
    // answered, cancelled or closed with Escape.
    if (!busy)
        returnKeyboardTo(field);
    return message.resultCode();
}

void MainWindow::slotEndLogin(const ServerInterface::ControlData& data)
{
    // An answer that no log-in of this window waits for (a second answer,
    // or one that arrives after a log-out) changes nothing.
    if (!loginPending) {
        AppLog::instance()->system()->warn("Ignoring a log-in answer that no log-in waits for (seq %1)",
                                           static_cast<int>(data.seqNum));
        return;
    }
    // Cleared before any message opens: exec() keeps handling events, and a second answer arriving
    // meanwhile must be ignored.
    loginPending = false;
    // After a success the flag is left alone, because the log-in goes on until the contents
    // arrive.
    if (data.errCode != ServerInterface::NoError)
        ServerInterface::instance()->setLoginInProcess(false);
    // Tells whether the settings hold a usable automatic log-in, not how this attempt was started.
    // Read now because the cases below may change the settings.
    const bool automatic = hasValidAutoLoginCredentials();
    Settings* settings = Settings::instance();

    if (data.errCode == ServerInterface::NoError) {
        if (fieldValue(LoginPasswordMark).isEmpty()) {
            AppLog::instance()->system()->warn("Logged with a void password...");
            setFieldValue(LoginPasswordMark, defaultPassword());
        }
        // Remembering or forgetting the password-less user here decides how fillLoginForm() and
        // updatePasswordFieldVisibility() treat the password row later.
        if (fieldValue(LoginPasswordMark) == defaultPassword()) {
            AppLog::instance()->system()->info("User without password logged, saving as no password user.");
            settings->setNoPasswordLoginUsername(fieldValue(LoginEmailMark));
            settings->setHidePasswordLoginNoPassword(true);
        } else {
            AppLog::instance()->system()->info("User with password logged, removing no password user saved.");
            settings->setNoPasswordLoginUsername(QString());
            settings->setHidePasswordLoginNoPassword(false);
        }
        Analytics::instance()->setUser(fieldValue(LoginEmailMark).trimmed());
        queueLoginEvents("Server.Login.Ok", "Global.AutoLogin.Ok", automatic);
        // Both names are cleared on a match, so the first log-in of a new account is counted once.
        if (!newAccountEmail.isEmpty() && newAccountEmail == lastLoginUser) {
            newAccountEmail.clear();
            lastLoginUser.clear();
            queueEvent("Global.FirstNewUserLogin");
        }
        if (settings->isFirstLogin())
            settings->setFirstLoginTime(QDateTime::currentDateTime());
        mustUpgradeProfile = data.upgradeProfile;
        Updater::instance()->wakeAfterLogin();

        // Reset before the contents are requested, so that a reply cannot find the value left by
        // an earlier log-in.
        contentsReplyHandled = false;
        const int language = settings->language();
        if (ManagerOffline::instance()->isOfflineMode()) {
            ManagerOffline::instance()->getContents(language, false);
        } else if (isOnline()) {
            waitForLoginContents(ServerInterface::instance()->getContents(language, false));
        } else {
            // Nothing will complete this log-in: leave the busy state so that
            // the user can try again.
            AppLog::instance()->system()->warn("Fake offline login, contents are missing");
            // No request was made, so no reply is to be expected.
            contentsReplyHandled = true;
            ServerInterface::instance()->setLoginInProcess(false);
            showLoginHeader();
            endBusy();
        }
        // Leaves the page busy when contents were requested.
        return;
    }

    // Taken before a message can run, so that hiding the window while one is open does not turn a
    // failure already shown to the user into a silent retry.
    const bool visible = isVisible();
    // Stays -1 for the cases that deal with the user themselves; the others only choose a message,
    // shown once after the switch.
    int type = -1;
    switch (data.errCode) {
    case 311:
        queueLoginEvents("Server.Login.ErrorBecauseUserStillNotActivated",
                         "Global.AutoLogin.ErrorBecauseUserStillNotActivated", automatic);
        if (visible) {
            ui->stackedWidget->setCurrentIndex(8);
            setFieldValue(NonActivatedEmailMark, fieldValue(LoginEmailMark).trimmed());
        }
        break;
    case 301: {
        queueLoginEvents("Server.Login.Invalid", "Global.AutoLogin.Invalid", automatic);
        const QString typed = fieldValue(LoginPasswordMark);
        // The default password was refused, so the account does have one of its own. Forgetting
        // the password-less user and the stored password lets endBusy() bring the password row
        // back.
        if (typed.isEmpty() || typed == defaultPassword()) {
            AppLog::instance()->system()->warn(
                "Invalid user error received trying to login a user with default password, removing default password.");
            settings->setNoPasswordLoginUsername(QString());
            settings->setHidePasswordLoginNoPassword(false);
            settings->setPassword(QString());
            settings->save();
            setFieldValue(LoginPasswordMark, QString());
        }
        if (visible) {
            // Results 1 and 2 lead to other pages; every other result, such as closing the
            // message, counts as going back.
            const int result = runAnswerMessage(MessageWindow::ErrorInitSession);
            if (result == 1)
                slotInvalidLoginGoToCreateAccount();
            else if (result == 2)
                slotInvalidLoginGoToRememberPassword();
            else
                queueEvent("UI.InvalidLogin.Back");
        }
        break;
    }
    case ServerInterface::ConnectionError:
        queueLoginEvents("Server.Login.ConnErr", "Global.AutoLogin.ConnErr", automatic);
        type = MessageWindow::ErrorConnexion;
        break;
    case 205:
        queueLoginEvents("Server.Login.Invalid", "Global.AutoLogin.Invalid", automatic);
        type = MessageWindow::ErrorInitSessionCorporate;
        break;
    case 121:
    case 122: {
        queueLoginEvents("Server.Login.Invalid", "Global.AutoLogin.Invalid", automatic);
        if (visible) {
            const int result = runAnswerMessage(data.errCode == 121
                                                    ? MessageWindow::FailedUserAuthorizationInThisPlatform1
                                                    : MessageWindow::FailedUserAuthorizationInThisPlatform2);
            if (result == 1) {
                // The busy state ends before the page changes. The second endBusy() below then
                // finds busy false and leaves the cursor stack alone.
                endBusy();
                slotLoginGoToCreateAccount();
            }
        }
        break;
    }
    default:  // 204 and every code not told apart
        queueLoginEvents("Server.Login.PlatErr", "Global.AutoLogin.PlatErr", automatic);
        type = MessageWindow::ErrorPlatform;
        break;
    }
    if (visible && type >= 0)
        runAnswerMessage(type);
    // The credentials are read again rather than taken from automatic, since case 301 may have
    // removed the stored password.
    if (!visible && hasValidAutoLoginCredentials() && retryAutoLoginMaxRetries != 0)
        autoLoginRetryTimer->start(TestingSettings::instance()->retryAutoLoginSeconds() * 1000);
    // The attempt is over: the page is as it was before it.
    showLoginHeader();
    // Comes after the message, so the page stays disabled while it is open; runAnswerMessage()
    // leaves the focus to this call.
    endBusy();
}

void MainWindow::slotEndLoginCorporate(const ServerInterface::ControlData& data)
{
    // As in slotEndLogin(), a success keeps the flag until the contents have come. The
    // password-less settings are not touched here.
    if (data.errCode != ServerInterface::NoError)
        ServerInterface::instance()->setLoginInProcess(false);
    Settings* settings = Settings::instance();
    if (data.errCode == ServerInterface::NoError) {
        if (settings->isFirstLogin())
            settings->setFirstLoginTime(QDateTime::currentDateTime());
        Updater::instance()->wakeAfterLogin();
        // Only logged: the log-in continues and the contents are requested all the same.
        if (!settings->isCorporate())
            AppLog::instance()->system()->warn("Login Corporate without Corporate Credentials!?");
        contentsReplyHandled = false;
        waitForLoginContents(ServerInterface::instance()->getContents(settings->language(), false));
        return;
    }
    // Just two outcomes are told apart: a lost connection, and everything else, which gets the
    // corporate message.
    const bool connection = data.errCode == ServerInterface::ConnectionError;
    queueEvent(connection ? "Server.Login.ConnErr" : "Server.Login.PlatErr");
    if (isVisible())
        runAnswerMessage(connection ? MessageWindow::ErrorConnexion : MessageWindow::ErrorInitSessionCorporate);
    else if (hasValidAutoLoginCredentials() && retryAutoLoginMaxRetries != 0)
        autoLoginRetryTimer->start(TestingSettings::instance()->retryAutoLoginSeconds() * 1000);
    showLoginHeader();
    endBusy();
}

void MainWindow::loadAdsPage()
{
    // The advert view is filled only while page 4 or 5 is current, and not in offline mode.
    const int page = ui->stackedWidget->currentIndex();
    if (ManagerOffline::instance()->isOfflineMode() || (page != 4 && page != 5))
        return;
    ServerInterface* server = ServerInterface::instance();
    const QString language = languageCode(Settings::instance()->language());
    auto build = [&](const QString& base) {
        QUrl url(base);
        // The user's address travels only over an encrypted connection.
        const QString user = url.scheme() == QLatin1String("https")
                                 ? QString::fromLatin1(QUrl::toPercentEncoding(server->userName()))
                                 : QString();
        // Both values are percent-encoded, so a "&" or "+" in them cannot break the query: a+b@x
        // becomes a%2Bb%40x. They go into one arg() call because a second, chained one would take
        // the "%2" of "%2B" for its own place marker. Over plain http the user name is left empty.
        url.setQuery(QStringLiteral("username=%1&language=%2")
                         .arg(user, QString::fromLatin1(QUrl::toPercentEncoding(language))));
        return url;
    };
    // An address from the server that is not a web one is replaced by the default, which has to
    // pass the same test before anything is loaded.
    QUrl address = build(server->adsUrl());
    if (!isWebAddress(address))
        address = build(ServerInterface::defaultAdsUrl());
    if (isWebAddress(address) && mayLoadOutsidePage(address)) {
        // Given before load(), so that the guard is in place when the page starts to arrive.
        PageScriptGuard::give(ui->webViewAds->page(), address);
        ui->webViewAds->load(address);
    }
}

void MainWindow::slotGoToLogin() { ui->stackedWidget->setCurrentIndex(1); }

// Going through setFieldValue() also removes an error mark and with it the readable echo mode.
void MainWindow::slotClearPassword() { setFieldValue(LoginPasswordMark, QString()); }
