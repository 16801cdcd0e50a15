/*
 * Turns the account operations into SOAP requests and their answers into ControlData responses. A
 * public call takes a sequence number, lets a builder seal the tokens and fill the message, and
 * returns the number, under which the answer is later emitted. If sealing fails, the builder makes
 * a local PlatformError reply instead of a request. Answers that carry only an outcome code meet
 * in responseCodeReceived; ping and account data have handlers of their own. The session token and
 * the password are shared members, so the order in which log-out and password change touch them
 * matters.
 */
#include "services/ServerInterface.h"

#include "core/Language.h"
#include "core/MessageCipher.h"
#include "core/OperationCodes.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/ServiceEndpoints.h"

// The account operations besides the log-ins: log-out, password reminder,
// new account, profile upgrade, password change, account data and ping.

namespace {

// The log-out is reported by the client itself, whatever the service says.
const int kLogoutReplyDelayMs = 200;
// Delay before a reply that TestingSettings supplies in place of the service's own.
const int kFakeReplyDelayMs = 1000;
// The service takes at most six languages in a profile upgrade.
const int kMaxUpgradeLanguages = 6;

// Encrypts plain with sealMessage and widens the resulting bytes one to one into a string that
// fits a SOAP argument. On failure sealed is left as it was, and the builders then answer with
// PlatformError before a message exists.
bool seal(const QByteArray& plain, QString& sealed)
{
    QByteArray bytes;
    if (!sealMessage(plain, bytes))
        return false;
    sealed = QString::fromLatin1(bytes);
    return true;
}

QtSoapType text(const char* name, const QString& value)
{
    return QtSoapType::string(QLatin1String(name), value);
}

}  // namespace

// --- Public calls ---

int ServerInterface::ping()
{
    // The number is drawn first because it ties the later response to the value the caller gets
    // back. The two last arguments of a builder are the try count, 1 for a first attempt, and
    // whether the request goes to the front.
    const int seqNum = nextSeqNum();
    addPublicRequest(buildPingRequest(seqNum, 1, false));
    return seqNum;
}

int ServerInterface::logout()
{
    // Cleared before the check for a fake reply, so a simulated log-out ends a log-in in process
    // as well.
    m_loginInProcess = false;
    const int seqNum = nextSeqNum();
    const TestingSettings* testing = TestingSettings::instance();
    // A simulated log-out returns here, before the credentials and the session token are cleared,
    // so both outlive it.
    if (testing->hasFakeResponse(Logout)) {
        scheduleFakeReply(seqNum, Logout, testing->getControlData(Logout).errCode, kFakeReplyDelayMs);
        return seqNum;
    }
    // Only the credentials go here. The session token is still needed, because buildLogoutRequest
    // has to seal it into the message; that method clears it afterwards.
    m_userName.clear();
    m_password.clear();
    m_loggedOutAt = seqNum;
    // The returned record is not passed to addPublicRequest, unlike in the other calls. The
    // caller's answer is the scheduled reply below, which doesn't wait for the service.
    buildLogoutRequest(seqNum, 1, false);
    scheduleFakeReply(seqNum, Logout, NoError, kLogoutReplyDelayMs);
    return seqNum;
}

int ServerInterface::sendPassword(const QString& email, int language)
{
    const int seqNum = nextSeqNum();
    const TestingSettings* testing = TestingSettings::instance();
    // With a fake response configured, no request is built: the configured error code comes back
    // after kFakeReplyDelayMs under the same number.
    if (testing->hasFakeResponse(SendPassword)) {
        scheduleFakeReply(seqNum, SendPassword, testing->getControlData(SendPassword).errCode, kFakeReplyDelayMs);
        return seqNum;
    }
    addPublicRequest(buildSendPasswordRequest(seqNum, email, language, 1, false));
    return seqNum;
}

int ServerInterface::createAccount(const QString& email, const QString& password, const QString& name,
                                   bool wantInfo, int language, const QString& campaignId)
{
    const int seqNum = nextSeqNum();
    const TestingSettings* testing = TestingSettings::instance();
    if (testing->hasFakeResponse(CreateAccount)) {
        scheduleFakeReply(seqNum, CreateAccount, testing->getControlData(CreateAccount).errCode,
                          kFakeReplyDelayMs);
        return seqNum;
    }
    addPublicRequest(buildCreateAccountRequest(seqNum, email, password, name, wantInfo, language, campaignId, 1,
                                               false));
    return seqNum;
}

// The address is ignored and no message is built here; the result is whatever number
// unavailableRequest gives for this operation.
int ServerInterface::userExists(const QString&)
{
    return unavailableRequest(UserExists, "UserExists");
}

// The list may be null, which sends an empty array. A list that isn't null must hold at least one
// entry, since the builder reads the first one even when count is 0.
int ServerInterface::upgradeToZeltoDesktopProfile(const QString ids[], int count)
{
    const int seqNum = nextSeqNum();
    addPublicRequest(buildUpgradeToZeltoDesktopProfileRequest(seqNum, ids, count, 1, false));
    return seqNum;
}

int ServerInterface::changePassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    const int seqNum = nextSeqNum();
    addPublicRequest(buildChangePasswordRequest(seqNum, user, oldPassword, newPassword, 1, false));
    return seqNum;
}

int ServerInterface::getAccountInfo()
{
    const int seqNum = nextSeqNum();
    addPublicRequest(buildGetAccountInfoRequest(seqNum, 1, false));
    return seqNum;
}

int ServerInterface::saveAccountInfo(const AccountInfo& info)
{
    const int seqNum = nextSeqNum();
    addPublicRequest(buildSaveAccountInfoRequest(seqNum, info, 1, false));
    return seqNum;
}

void ServerInterface::trace(const QString&)
{
}

QString ServerInterface::defaultAdsUrl()
{
    return buildServiceUrl(QStringLiteral("/zd2/html/iframeOpenx.php"));
}

// --- Requests ---

PendingRequest ServerInterface::buildPingRequest(int seqNum, int tryCount, bool atFront)
{
    // A ping has no arguments and needs no session token, so unlike the other builders this one
    // has no sealing step that could fail.
    return addSoapRequest(seqNum, Ping, makeMessage(Ping), ServiceEndpoints::path(Ping), tryCount, atFront, false);
}

PendingRequest ServerInterface::buildLogoutRequest(int seqNum, int tryCount, bool atFront)
{
    QString token;
    if (!sealSessionToken(token))
        return makeLocalErrorReply(seqNum, Logout, PlatformError);
    QtSoapMessage message = makeMessage(Logout);
    message.addMethodArgument(text("sessionToken", token));
    const PendingRequest record =
        addSoapRequest(seqNum, Logout, message, ServiceEndpoints::path(Logout), tryCount, atFront, false);
    // Cleared only now that the message holds its sealed copy; done any earlier, there would be no
    // session left for the service to close.
    m_sessionToken.clear();
    return record;
}

PendingRequest ServerInterface::buildSendPasswordRequest(int seqNum, const QString& user, int language,
                                                         int tryCount, bool atFront)
{
    QString authentication;
    // A reminder has no password to send, so the filler text from Settings takes its place in the
    // same credentials structure that the other operations use.
    if (!seal(credentialsJson(user, Settings::instance()->reminderFiller()), authentication))
        return makeLocalErrorReply(seqNum, SendPassword, PlatformError);
    QtSoapMessage message = makeMessage(SendPassword);
    message.addMethodArgument(text("authenticationToken", authentication));
    // The plain int is cast without a range check, so callers must pass a value of
    // Language::LangEnum.
    message.addMethodArgument(text("language", languageCode(static_cast<Language::LangEnum>(language))));
    return addSoapRequest(seqNum, SendPassword, message, ServiceEndpoints::path(SendPassword), tryCount, atFront,
                          false);
}

PendingRequest ServerInterface::buildCreateAccountRequest(int seqNum, const QString& user, const QString& password,
                                                          const QString& name, bool wantInfo, int language,
                                                          const QString& campaignId, int tryCount, bool atFront)
{
    QString interface;
    QString authentication;
    // Both tokens are sealed before the message is started, and a failure of the first skips the
    // second, so a request never leaves with only one of them. The interface text passes through
    // Latin-1 and must not contain characters outside it.
    if (!seal(Settings::instance()->interfaceText().toLatin1(), interface)
        || !seal(credentialsJson(user, password), authentication))
        return makeLocalErrorReply(seqNum, CreateAccount, PlatformError);
    QtSoapMessage message = makeMessage(CreateAccount);
    message.addMethodArgument(text("interfaceToken", interface));
    message.addMethodArgument(text("authenticationToken", authentication));
    message.addMethodArgument(text("name", name));
    message.addMethodArgument(QtSoapType::boolean(QStringLiteral("wantInfo"), wantInfo));
    message.addMethodArgument(text("language", languageCode(static_cast<Language::LangEnum>(language))));
    message.addMethodArgument(text("campaignId", campaignId));
    return addSoapRequest(seqNum, CreateAccount, message, ServiceEndpoints::path(CreateAccount), tryCount, atFront,
                          false);
}

PendingRequest ServerInterface::buildUpgradeToZeltoDesktopProfileRequest(int seqNum, const QString languages[],
                                                                         int count, int tryCount, bool atFront)
{
    QString token;
    if (!sealSessionToken(token))
        return makeLocalErrorReply(seqNum, UpgradeToZeltoDesktop, PlatformError);
    QtSoapMessage message = makeMessage(UpgradeToZeltoDesktop);
    message.addMethodArgument(text("sessionToken", token));
    QtSoapType array = QtSoapType::array(QStringLiteral("languages"), QStringLiteral("string"));
    // The first language always goes; a null list sends none.
    const int sent = languages ? qBound(1, count, kMaxUpgradeLanguages) : 0;
    // For a list that isn't null, count is forced into 1 to 6: a count of 0 sends one language, 4
    // sends four and 9 sends the first six. Each entry uses the language text both as its name and
    // as its value.
    for (int i = 0; i < sent; ++i)
        array.append(QtSoapType::string(languages[i], languages[i]));
    message.addMethodArgument(array);
    return addSoapRequest(seqNum, UpgradeToZeltoDesktop, message, ServiceEndpoints::path(UpgradeToZeltoDesktop),
                          tryCount, atFront, false);
}

// The old password proves who is asking, inside the sealed credentials, while the new one travels
// in a token of its own.
PendingRequest ServerInterface::buildChangePasswordRequest(int seqNum, const QString& user,
                                                           const QString& oldPassword, const QString& newPassword,
                                                           int tryCount, bool atFront)
{
    QString authentication;
    if (!seal(credentialsJson(user, oldPassword), authentication))
        return makeLocalErrorReply(seqNum, ChangePassword, PlatformError);
    // Held back until the answer arrives: responseCodeReceived copies it to m_password only on
    // NoError, so a refused change leaves the working password in use. The member holds one value,
    // that of the change built last.
    m_pendingNewPassword = newPassword;
    QString newToken;
    // UTF-8 keeps every character of the new password, where Latin-1 would lose some.
    if (!seal(newPassword.toUtf8(), newToken))
        return makeLocalErrorReply(seqNum, ChangePassword, PlatformError);
    QtSoapMessage message = makeMessage(ChangePassword);
    message.addMethodArgument(text("authenticationToken", authentication));
    message.addMethodArgument(text("newPasswordToken", newToken));
    return addSoapRequest(seqNum, ChangePassword, message, ServiceEndpoints::path(ChangePassword), tryCount,
                          atFront, false);
}

PendingRequest ServerInterface::buildGetAccountInfoRequest(int seqNum, int tryCount, bool atFront)
{
    QString token;
    if (!sealSessionToken(token))
        return makeLocalErrorReply(seqNum, GetAccountInfo, PlatformError);
    QtSoapMessage message = makeMessage(GetAccountInfo);
    message.addMethodArgument(text("sessionToken", token));
    return addSoapRequest(seqNum, GetAccountInfo, message, ServiceEndpoints::path(GetAccountInfo), tryCount,
                          atFront, false);
}

PendingRequest ServerInterface::buildSaveAccountInfoRequest(int seqNum, const AccountInfo& info, int tryCount,
                                                            bool atFront)
{
    QString token;
    if (!sealSessionToken(token))
        return makeLocalErrorReply(seqNum, SaveAccountInfo, PlatformError);
    QtSoapMessage message = makeMessage(SaveAccountInfo);
    message.addMethodArgument(text("sessionToken", token));
    // The account fields travel as one nested structure, not as separate arguments beside the
    // token.
    QtSoapType account = QtSoapType::structure(QStringLiteral("accountInfo"));
    account.append(text("name", info.name));
    account.append(text("email", info.email));
    account.append(QtSoapType::integer(QStringLiteral("birthyear"), info.birthYear));
    // AccountInfo keeps this flag as an int. Any value other than 0 is sent as true, and
    // responseGetAccountInfoReceived turns it back into 1 or 0.
    account.append(QtSoapType::boolean(QStringLiteral("checkedDisccountsAndPromotions"),
                                       info.checkedDisccountsAndPromotions != 0));
    account.append(text("date", info.date));
    message.addMethodArgument(account);
    return addSoapRequest(seqNum, SaveAccountInfo, message, ServiceEndpoints::path(SaveAccountInfo), tryCount,
                          atFront, false);
}

// --- Answers ---

void ServerInterface::responseLogoutReceived(int, int, int, const QtSoapMessage&)
{
    // The log-out was reported when it was asked for.
    m_corporateSession = false;
}

// A failed ping also drops the pending requests and fails a corporate log-in waiting behind it.
// The ping's own response is emitted last, after that of the log-in.
void ServerInterface::responsePingReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    if (errCode != NoError) {
        discardPendingRequests();
        // A corporate log-in queued behind the ping is gone with the queue:
        // it fails now rather than never.
        for (int i = 0; i < m_publicRequests.size(); ++i) {
            // Copied, not referenced, because the entry is removed from the list while its number
            // is still needed.
            const PendingRequest record = m_publicRequests.at(i);
            // Only a log-in numbered at or after the ping counts as queued behind it. When ping 12
            // fails, log-in 11 is passed over and log-in 13 is failed.
            if (record.opCode != LoginCorporate || record.seqNum < seqNum)
                continue;
            // The log-in leaves the list and its flag is reset before the response is emitted, so
            // whoever handles the response finds no log-in still under way.
            m_publicRequests.removeAt(i);
            m_loginInProcess = false;
            ControlData login(LoginCorporate);
            login.seqNum = record.seqNum;
            login.errCode = errCode;
            emitResponse(login);
            // The log-in reports the ping's error code, whereas the request parked for it gets
            // PlatformError.
            failParkedRequest(PlatformError);
            break;
        }
    } else if (!message.returnValue().isValid()) {
        // A reply without a return value counts as a local error. Returning here keeps the ping
        // from being answered twice.
        emitLocalError(Ping, seqNum);
        return;
    }
    ControlData data(Ping);
    data.seqNum = seqNum;
    data.errCode = errCode;
    emitResponse(data);
}

// Shared end of the operations whose answer is just an outcome. A transport error is passed on
// without reading the message; otherwise the outcome code in the message decides. parser is the
// handler's name for the log, and inStandardResponse tells whether the outcome sits in a nested
// standardResponse or in the answer itself.
void ServerInterface::responseCodeReceived(int opCode, const char* parser, bool inStandardResponse, int errCode,
                                           int seqNum, const QtSoapMessage& message)
{
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        const QtSoapType& holder = inStandardResponse ? answer[QStringLiteral("standardResponse")] : answer;
        int code = 0;
        QString errorMsg;
        if (!answer.isValid() || !readOutcome(holder, code, errorMsg)) {
            emitLocalError(opCode, seqNum);
            return;
        }
        // Replaces the transport's NoError with the service's verdict, so the checks below see the
        // final code.
        errCode = outcomeErrCode(QLatin1String(parser), code, errorMsg);
        // Of these, only the session's own operations log in again.
        if (errCode == SessionExpired && (opCode == SaveAccountInfo || opCode == UpgradeToZeltoDesktop)
            && renewExpiredSession())
            return;
    }
    // Later uses of the stored credentials need the new password, but only once the service has
    // accepted it.
    if (opCode == ChangePassword && errCode == NoError)
        m_password = m_pendingNewPassword;
    ControlData data(opCode);
    data.seqNum = seqNum;
    data.errCode = errCode;
    emitResponse(data);
}

void ServerInterface::responseSendPasswordReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    responseCodeReceived(SendPassword, "ServerInterface::responseSendPasswordReceived", false, errCode, seqNum,
                         message);
}

void ServerInterface::responseCreateAccountReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    // Of the handlers that use responseCodeReceived, this is the one whose outcome lies in
    // standardResponse, hence the true.
    responseCodeReceived(CreateAccount, "ServerInterface::responseCreateAccountReceived", true, errCode, seqNum,
                         message);
}

void ServerInterface::responseUpgradeToZeltoDesktopProfileReceived(int errCode, int seqNum, int,
                                                                   const QtSoapMessage& message)
{
    responseCodeReceived(UpgradeToZeltoDesktop, "ServerInterface::responseUpgradeToZeltoDesktopProfileReceived",
                         false, errCode, seqNum, message);
}

void ServerInterface::responseChangePasswordReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    responseCodeReceived(ChangePassword, "ServerInterface::responseChangePasswordReceived", false, errCode, seqNum,
                         message);
}

void ServerInterface::responseSaveAccountInfoReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    // An expired session may be renewed here, in which case no response is emitted for this
    // answer.
    responseCodeReceived(SaveAccountInfo, "ServerInterface::responseSaveAccountInfoReceived", false, errCode,
                         seqNum, message);
}

// Doesn't use responseCodeReceived because a successful answer also carries the account fields.
// data.account is filled only when the outcome is NoError and every field could be read.
void ServerInterface::responseGetAccountInfoReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    ControlData data(GetAccountInfo);
    data.seqNum = seqNum;
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        int code = 0;
        QString errorMsg;
        if (!answer.isValid() || !readOutcome(answer[QStringLiteral("standardResponse")], code, errorMsg)) {
            emitLocalError(GetAccountInfo, seqNum);
            return;
        }
        errCode = outcomeErrCode(QStringLiteral("ServerInterface::responseGetAccountInfoReceived"), code, errorMsg);
        // After a successful renewal nothing is emitted for this answer; if renewal isn't
        // possible, SessionExpired goes to the caller below.
        if (errCode == SessionExpired && renewExpiredSession())
            return;
        if (errCode == NoError) {
            AccountInfo info;
            bool promotions = false;
            const QtSoapType& name = answer[QStringLiteral("name")];
            const QtSoapType& email = answer[QStringLiteral("email")];
            const QtSoapType& date = answer[QStringLiteral("date")];
            // All five fields are required. One that is missing or can't be converted discards the
            // local info and gives a local error, so no half-filled account gets out.
            if (!name.isValid() || !email.isValid() || !answer[QStringLiteral("birthYear")].toInt(info.birthYear)
                || !date.isValid() || !answer[QStringLiteral("checkedDisccountsAndPromotions")].toBool(promotions)) {
                emitLocalError(GetAccountInfo, seqNum);
                return;
            }
            info.name = name.toString();
            info.email = email.toString();
            info.date = date.toString();
            info.checkedDisccountsAndPromotions = promotions ? 1 : 0;
            data.account = info;
        }
    }
    data.errCode = errCode;
    emitResponse(data);
}
