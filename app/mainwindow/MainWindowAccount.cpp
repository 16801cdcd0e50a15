// Account creation, password reminder and account validation pages, and the
// moves between them and the log-in page.
#include "mainwindow/MainWindow.h"

#include "core/GuiUtils.h"
#include "core/OperationCodes.h"
#include "core/Settings.h"
#include "core/TextUtils.h"
#include "dialogs/GlobalText.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/TermsConditionsWindow.h"
#include "services/Analytics.h"
#include "ui_MainWindow.h"

namespace {

// Moves the user between the log-in, account creation, password reminder and validation pages,
// carrying the e-mail address along and recording an analytics event for most moves. Creation and
// reminder run in two halves: one slot checks the input, calls beginBusy and sends the request
// through ServerInterface; another receives the ControlData answer, sorts it by errCode and calls
// endBusy. Creation writes the new credentials to Settings without waiting for the outcome, so its
// failure branches blank the password again.
void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

// The stored password of a failed creation is forgotten again.
void forgetStoredPassword()
{
    // The user name that startCreateAccount stored stays in the settings; only the password is
    // blanked.
    Settings::instance()->setPassword(QString());
    Settings::instance()->save();
}

} // namespace

void MainWindow::slotClearCreateAccountS1()
{
    ui->lineEditCreateAccountS1Email->clear();
    // Ticked is the default, so a choice made on an earlier visit does not survive the reset.
    ui->checkBoxCreateAccountS1ReceiveInfo->setChecked(true);
}

void MainWindow::slotLoginGoToCreateAccount()
{
    queueEvent("UI.Login.CreateAccount");
    // The reset comes before the address is copied in; the other way round it would wipe the
    // copied address.
    slotClearCreateAccountS1();
    // An error message is never copied as text; its mark goes.
    setFieldValue(CreateAccountEmailMark, fieldValue(LoginEmailMark).trimmed());
    if (isFieldMarked(LoginEmailMark))
        removeFieldMark(LoginEmailMark);
    // Pages are addressed by their position in the stack: 2 is the creation page and 3 the
    // reminder. A page inserted before them would send these moves to the wrong place.
    ui->stackedWidget->setCurrentIndex(2);
}

void MainWindow::slotCreateAccountS1GoToLogin()
{
    // Values only: a mark's message is never copied as text.
    const QString remembered = fieldValue(LoginEmailMark);
    const QString typed = fieldValue(CreateAccountEmailMark).trimmed();
    // The marks are read before the removal below, because the choice of the log-in address
    // depends on them. A mark left on the log-in field counts too.
    const bool marked = isFieldMarked(CreateAccountEmailMark) || isFieldMarked(LoginEmailMark);
    const bool userExists = fieldMarkIndex(CreateAccountEmailMark) == 39;
    if (isFieldMarked(CreateAccountEmailMark))
        removeFieldMark(CreateAccountEmailMark);
    // With no mark the typed address goes over. With mark 39 the log-in field keeps the address it
    // held before. With another mark it is emptied, so a rejected address is not offered for
    // logging in.
    setFieldValue(LoginEmailMark, !marked ? typed : userExists ? remembered : QString());
    // Choosing to log in answers the account question just as sending a creation does, so both
    // paths set and save this flag.
    Settings::instance()->setHasUserAnsweredAccount(true);
    Settings::instance()->save();
    queueEvent("UI.CreateAccount.Login");
    slotGoToLogin();
}

void MainWindow::slotCreateAccountS1NextStep()
{
    // No password is read from a field here: the default one from the settings is sent, and
    // startCreateAccount stores that same one for the log-in that follows.
    startCreateAccount(fieldValue(CreateAccountEmailMark).trimmed(),
                       Settings::instance()->defaultAccountPassword(),
                       ui->checkBoxCreateAccountS1ReceiveInfo->checkState() == Qt::Checked);
}

void MainWindow::startCreateAccount(const QString& email, const QString& password, bool wantInfo)
{
    // Bad input returns before the settings are touched or the window goes busy. Message 3 stands
    // for an empty address and 46 for a malformed one, as on the other pages. Each rejection
    // records a specific event and then the general one.
    if (email.isEmpty() || !isValidEmail(email)) {
        if (email.isEmpty()) {
            showCreateAccountEmailError(3);
            queueEvent("UI.CreateAccount.InvalidInput.EmailEmpty");
        } else {
            showCreateAccountEmailError(46);
            queueEvent("UI.CreateAccount.InvalidInput.EmailInvalid");
        }
        queueEvent("UI.CreateAccount.InvalidInput");
        return;
    }
    Settings* settings = Settings::instance();
    settings->setHasUserAnsweredAccount(true);
    settings->save();
    queueEvent("UI.CreateAccount.NextStep");
    beginBusy();
    newAccountEmail = email;
    ServerInterface::instance()->createAccount(email, password, QString(), wantInfo, settings->language(),
                                               settings->campaignId());
    fillUpdateSettingsCombos();
    retranslateLanguageCombos();
    // Stored without looking at the outcome, so that the log-in after a successful creation has
    // its credentials ready; slotEndCreateAccount forgets the password on failure.
    settings->setUsername(email);
    settings->setPassword(settings->defaultAccountPassword());
    settings->save();
    fillLoginForm();
    // Set after fillLoginForm, so the new address is what the field ends up with, whatever the
    // form was filled with.
    setFieldValue(LoginEmailMark, email);
}

void MainWindow::slotEndCreateAccount(const ServerInterface::ControlData& data)
{
    switch (data.errCode) {
    case ServerInterface::NoError:
        queueEvent("Server.CreateForVerification.Ok");
        // Success ends the busy state before the log-in begins, and returns so that the shared
        // endBusy at the bottom does not run a second time.
        endBusy();
        slotGoToLogin();
        setPasswordRowVisible(false);
        slotBeginLogin();
        return;
    case 303:
        queueEvent("Server.CreateForVerification.UserExists");
        forgetStoredPassword();
        // This error belongs to the address, so it is shown at the field; the other failures open
        // a message window.
        showCreateAccountEmailError(errorMessageIndex(303));
        break;
    case 310:
        queueEvent("Server.CreateForVerification.SendErr");
        forgetStoredPassword();
        runAnswerMessage(MessageWindow::ErrorSendingPwd);
        break;
    case ServerInterface::ConnectionError:
        queueEvent("Server.CreateForVerification.ConnErr");
        forgetStoredPassword();
        runAnswerMessage(MessageWindow::ErrorConnexion);
        break;
    default:
        queueEvent("Server.CreateForVerification.PlatErr");
        forgetStoredPassword();
        runAnswerMessage(MessageWindow::ErrorPlatform);
        break;
    }
    endBusy();
}

void MainWindow::slotCreateAccountS1TermsAndConditions()
{
    queueEvent("UI.CreateAccount.TermsConditions");
    TermsConditionsWindow terms(this);
    terms.exec();
}

void MainWindow::slotCreateAccountS2PrevStep()
{
    queueEvent("UI.CreateAccount.PrevStep");
    // Nothing is cleared here, unlike in slotGoToCreateAccount, so the creation page comes back as
    // it was left.
    ui->stackedWidget->setCurrentIndex(2);
}

void MainWindow::slotGoToCreateAccount()
{
    slotClearCreateAccountS1();
    ui->stackedWidget->setCurrentIndex(2);
}

void MainWindow::slotLoginGoToRememberPassword()
{
    queueEvent("UI.Login.RememberPassword");
    setFieldValue(RememberPasswordEmailMark, fieldValue(LoginEmailMark).trimmed());
    ui->stackedWidget->setCurrentIndex(3);
}

void MainWindow::slotInvalidLoginGoToRememberPassword()
{
    queueEvent("UI.InvalidLogin.RememberPassword");
    setFieldValue(RememberPasswordEmailMark, fieldValue(LoginEmailMark).trimmed());
    ui->stackedWidget->setCurrentIndex(3);
}

void MainWindow::slotInvalidLoginGoToCreateAccount()
{
    queueEvent("UI.InvalidLogin.CreateAccount");
    // Here the log-in address is not carried over as it is in slotLoginGoToCreateAccount: creation
    // starts with an empty field.
    slotClearCreateAccountS1();
    ui->stackedWidget->setCurrentIndex(2);
}

void MainWindow::slotRememberPasswordGoToLogin()
{
    queueEvent("UI.RememberPassword.Back");
    slotGoToLogin();
}

void MainWindow::slotRememberPasswordGoToCreateAccount()
{
    queueEvent("UI.RememberPassword.CreateAccount");
    slotClearCreateAccountS1();
    ui->stackedWidget->setCurrentIndex(2);
}

void MainWindow::slotRememberPasswordSend()
{
    const QString email = fieldValue(RememberPasswordEmailMark).trimmed();
    // Checked before beginBusy, since a rejected address sends no request and so gets no answer
    // that would end the busy state.
    if (email.isEmpty() || !isValidEmail(email)) {
        showRememberPasswordEmailError(email.isEmpty() ? 3 : 46);
        queueEvent("UI.RememberPassword.InvalidInput");
        return;
    }
    queueEvent("UI.RememberPassword.Send");
    beginBusy();
    ServerInterface::instance()->sendPassword(email, Settings::instance()->language());
}

void MainWindow::slotEndSendPassword(const ServerInterface::ControlData& data)
{
    switch (data.errCode) {
    case ServerInterface::NoError:
        queueEvent("Server.RememberPassword.Ok");
        execMessageWindow(globalText(52), globalText(7), this);
        setFieldValue(LoginEmailMark, fieldValue(RememberPasswordEmailMark).trimmed());
        // The address is carried over but the password is emptied, and the focus set below invites
        // the user to type one.
        setFieldValue(LoginPasswordMark, QString());
        slotGoToLogin();
        // The page is enabled again before the field can take the focus.
        endBusy();
        ui->lineEditLoginPassword->setFocus();
        return;
    case 305:
        queueEvent("Server.RememberPassword.UserDoesNotExist");
        runAnswerMessage(MessageWindow::ErrorUserDoesNotExist);
        break;
    case 310:
        queueEvent("Server.RememberPassword.SendErr");
        runAnswerMessage(MessageWindow::ErrorSendingPwd);
        break;
    case ServerInterface::ConnectionError:
        queueEvent("Server.RememberPassword.ConnErr");
        runAnswerMessage(MessageWindow::ErrorConnexion);
        break;
    default:
        queueEvent("Server.RememberPassword.PlatErr");
        runAnswerMessage(MessageWindow::ErrorPlatform);
        break;
    }
    endBusy();
}

void MainWindow::slotGoToMailHasBeenSent()
{
    ui->stackedWidget->setCurrentIndex(0);
}

void MainWindow::slotGoToLoginFromAccountValidation()
{
    slotClearCreateAccountS1();
    slotGoToLogin();
    slotBeginLogin();
}

void MainWindow::slotGoBackFromAccountValidation()
{
    ui->stackedWidget->setCurrentIndex(2);
}

void MainWindow::slotPushButtonNonActivatedAccountBackClicked()
{
    slotGoToLogin();
}

void MainWindow::slotPushButtonNonActivatedAccountSendAgainClicked()
{
    const QString email = fieldValue(NonActivatedEmailMark).trimmed();
    // Spaces at the ends do not count towards the minimum of six characters: " abc12 " has five
    // after trimming and is refused. The trimmed form is also what is sent and stored.
    const QString password = fieldValue(LoginPasswordMark).trimmed();
    // Both fields are checked before returning, so an empty address together with a short password
    // records both events, followed by one general event.
    bool invalid = false;
    if (email.isEmpty()) {
        showNonActivatedEmailError(3);
        queueEvent("UI.SendValidateEmailAgain.InvalidInput.EmailEmpty");
        invalid = true;
    } else if (!isValidEmail(email)) {
        showNonActivatedEmailError(46);
        queueEvent("UI.SendValidateEmailAgain.InvalidInput.EmailInvalid");
        invalid = true;
    }
    if (password.isEmpty()) {
        queueEvent("UI.SendValidateEmailAgain.InvalidInput.PasswordEmpty");
        invalid = true;
    } else if (password.size() < 6) {
        queueEvent("UI.SendValidateEmailAgain.InvalidInput.PasswordTooShort");
        invalid = true;
    }
    if (invalid) {
        queueEvent("UI.SendValidateEmailAgain.InvalidInput");
        return;
    }
    queueEvent("UI.SendValidateEmailAgain.NextStep");
    beginBusy();
    newAccountEmail = email;
    Settings* settings = Settings::instance();
    // Sending again repeats the creation request, this time with the password typed in the log-in
    // form instead of the default one.
    ServerInterface::instance()->createAccount(email, password, QString(), true, settings->language(),
                                               settings->campaignId());
    fillUpdateSettingsCombos();
    retranslateLanguageCombos();
    settings->setUsername(email);
    settings->setPassword(password);
    settings->save();
    fillLoginForm();
}

void MainWindow::slotUserExistsReceived(const ServerInterface::ControlData& data)
{
    if (data.errCode == ServerInterface::NoError) {
        queueEvent("Server.UserExists.Ok");
        if (data.exists) {
            queueEvent("Server.UserExists.UserExists");
            accountCreatedGoToLogin();
            endBusy();
        } else {
            queueEvent("Server.UserExists.UserDoesntExist");
        }
        return;
    }
    // Two kinds of failure are told apart: ConnectionError, and everything else as a platform
    // error.
    const bool connection = data.errCode == ServerInterface::ConnectionError;
    queueEvent(connection ? "Server.UserExists.ConnErr" : "Server.UserExists.PlatErr");
    runAnswerMessage(connection ? MessageWindow::ErrorConnexion : MessageWindow::ErrorPlatform);
    endBusy();
}

void MainWindow::accountCreatedGoToLogin()
{
    execMessageWindow(globalText(4), globalText(6), this);
    slotClearPassword();
    // Copied before slotClearCreateAccountS1 below empties the field it comes from.
    setFieldValue(LoginEmailMark, fieldValue(CreateAccountEmailMark).trimmed());
    ui->lineEditLoginPassword->setFocus();
    slotClearCreateAccountS1();
    slotGoToLogin();
}
