/*
 * Turns stored credentials into sealed SOAP log-ins and acts on their answers. login() and
 * loginCorporate() keep the credentials, take a number and end in buildAnyLoginRequest(), which
 * asks for an installation ID first when none is known; responseInstallationIdReceived() then
 * builds the log-in under the same number. The two log-in parsers answer the caller or, when
 * m_currentRequest.replayAfterLogin is set, give the expired request to replayAfterLogin().
 * m_loginInProcess turns away a second log-in call, and m_parkedOperation holds at most one
 * request until a corporate log-in ends.
 */
#include "services/ServerInterface.h"

#include <QCryptographicHash>

#include <json/json.h>

#include "core/MessageCipher.h"
#include "core/OperationCodes.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "desktop/MachineId.h"
#include "log/AppLog.h"
#include "platform/ConnectedState.h"
#include "services/Analytics.h"
#include "services/ServiceEndpoints.h"

// The log-ins (ordinary and corporate), the installation ID every log-in
// sends, the replay of a request whose session had expired, and the
// requests a corporate installation holds while it logs itself in.

namespace {

// Handed to logError(), outcomeErrCode() and keepSealedToken() to tell which parser met the
// problem.
const QString kLoginParser = QStringLiteral("ServerInterface::responseLoginReceived");
const QString kCorporateParser = QStringLiteral("ServerInterface::responseLoginCorporateReceived");
const QString kInstallationParser = QStringLiteral("ServerInterface::responseInstallationIdReceived");

// Decides whether a parked request goes out through requestSearch() and whether its number becomes
// the last search number, so a new kind of search has to be listed here too.
bool isSearchOperation(int opCode)
{
    return opCode == ServerInterface::SearchInServicesCorporate || opCode == ServerInterface::Search
           || opCode == ServerInterface::SearchInServices || opCode == ServerInterface::SearchInSelectedServices
           || opCode == ServerInterface::SearchNoDelay;
}

QtSoapType preferencesStruct(const SearchPreferences& p)
{
    QtSoapType s = QtSoapType::structure(QStringLiteral("preferences"));
    // The strings are the element names on the wire and can differ from the field names, as
    // showimg and showImg do. A new flag needs only a row here.
    const std::pair<const char*, bool> flags[] = {
        {"giccomp", p.giccomp}, {"gicder", p.gicder}, {"gicetym", p.gicetym}, {"gicexm", p.gicexm},
        {"gicphon", p.gicphon}, {"gicobs", p.gicobs},   {"gicuse", p.gicuse},   {"giclocs", p.giclocs},
        {"gicgrm", p.gicgrm},   {"gicort", p.gicort},   {"gicphav", p.gicphav}, {"gicsin", p.gicsin},
        {"showimg", p.showImg}};
    for (const auto& flag : flags)
        s.append(QtSoapType::boolean(QLatin1String(flag.first), flag.second));
    s.append(QtSoapType::integer(QStringLiteral("textsize"), p.textSize));
    s.append(QtSoapType::string(QStringLiteral("language"), p.language));
    s.append(QtSoapType::integer(QStringLiteral("defsini"), p.defsini));
    return s;
}

}  // namespace

// One JSON string literal, quotes and escapes included.
QByteArray ServerInterface::jsonString(const QString& text)
{
    Json::StreamWriterBuilder writer;
    writer["emitUTF8"] = true;
    return QByteArray::fromStdString(Json::writeString(writer, Json::Value(text.toStdString())));
}

// {"un":...,"pwd":...} in this order, written by a JSON writer so that any
// character of a user name or password arrives as typed.
QByteArray ServerInterface::credentialsJson(const QString& user, const QString& password)
{
    // Put together by hand because a Json::Value object writes its keys sorted, which would place
    // pwd before un. User ann with password x"1 gives {"un":"ann","pwd":"x\"1"}.
    return "{\"un\":" + jsonString(user) + ",\"pwd\":" + jsonString(password) + "}";
}

QtSoapType ServerInterface::preferencesArgument(const SearchPreferences& preferences)
{
    return preferencesStruct(preferences);
}

// Returns the number the answer will carry, or -1 when another log-in is running; after -1 nothing
// is sent and no answer follows for this call.
int ServerInterface::login(const QString& user, const QString& password, const SearchPreferences& preferences,
                           const QString& campaignId)
{
    if (m_loginInProcess) {
        AppLog::instance()->system()->warn(QStringLiteral("Ignore login request as another login is in process"));
        return -1;
    }
    m_loginInProcess = true;
    const int seqNum = nextSeqNum();
    const TestingSettings* testing = TestingSettings::instance();
    // A faked log-in answers after 1000 ms and leaves before the credentials are stored, so the
    // stored user, password and preferences stay as they were.
    if (testing->hasFakeResponse(Login)) {
        scheduleFakeReply(seqNum, Login, testing->getControlData(Login).errCode, 1000);
        return seqNum;
    }
    m_userName = user;
    m_password = password;
    m_preferences = preferences;
    m_loginCampaignId = campaignId;
    if (isOnline())
        requestXsls();
    // The builder has already queued the request, perhaps even started it. Its answer arrives
    // through the event loop, so the public record is in the list by the time a parser looks for
    // it.
    addPublicRequest(buildLoginRequest(seqNum, preferences, campaignId, 1, false, false));
    return seqNum;
}

// Shares m_loginInProcess with login(), so either kind of log-in blocks the other. Unlike login()
// it has no faked reply and requests the style sheets without asking isOnline().
int ServerInterface::loginCorporate(const QString& user, const QString& password,
                                    const SearchPreferences& preferences, const QString& campaignId)
{
    if (m_loginInProcess) {
        AppLog::instance()->system()->warn(
            QStringLiteral("Ignore login request as another login (corporate) is in process"));
        return -1;
    }
    m_loginInProcess = true;
    ping();
    const int seqNum = nextSeqNum();
    m_userName = user;
    m_password = password;
    m_preferences = preferences;
    m_loginCampaignId = campaignId;
    requestXsls();
    addPublicRequest(buildLoginCorporateRequest(seqNum, preferences, campaignId, 1, false, false));
    return seqNum;
}

PendingRequest ServerInterface::buildLoginRequest(int seqNum, const SearchPreferences& preferences,
                                                  const QString& campaignId, int tryCount, bool atFront,
                                                  bool replayAfterLogin)
{
    return buildAnyLoginRequest(Login, seqNum, preferences, campaignId, tryCount, atFront, replayAfterLogin);
}

PendingRequest ServerInterface::buildLoginCorporateRequest(int seqNum, const SearchPreferences& preferences,
                                                           const QString& campaignId, int tryCount, bool atFront,
                                                           bool replayAfterLogin)
{
    return buildAnyLoginRequest(LoginCorporate, seqNum, preferences, campaignId, tryCount, atFront,
                                replayAfterLogin);
}

// Queues the log-in and returns its record. The caller adds that record to the public list for a
// new log-in and drops it when the number is already listed, as after an ID request or for an
// expired session.
PendingRequest ServerInterface::buildAnyLoginRequest(int opCode, int seqNum, const SearchPreferences& preferences,
                                                     const QString& campaignId, int tryCount, bool atFront,
                                                     bool replayAfterLogin)
{
    if (m_installationId.isEmpty()) {
        // The log-in is built when the service has issued the ID.
        m_pendingLoginOperation = opCode;
        // The queued request keeps the code GetInstallationId; only the returned copy is
        // relabelled. The public list therefore shows the log-in, which its parser later finds by
        // number and code, and the answer to the ID request does not remove it.
        PendingRequest record = buildGetInstallationIdRequest(seqNum, 1, false);
        record.opCode = opCode;
        return record;
    }
    if (opCode == Login)
        AppLog::instance()->system()->info("Going to request login with username %1", m_userName);
    QByteArray authentication;
    QByteArray installation;
    // Both texts are sealed before a message is made, so a failure queues nothing. The error is
    // delivered by a 10 ms timer, which leaves the caller time to list the returned record.
    if (!sealMessage(credentialsJson(m_userName, m_password), authentication)
        || !sealMessage(m_installationId.toLatin1(), installation))
        return makeLocalErrorReply(seqNum, opCode, PlatformError);

    QtSoapMessage message = makeMessage(opCode);
    message.addMethodArgument(
        QtSoapType::string(QStringLiteral("authenticationToken"), QString::fromLatin1(authentication)));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("machineIDToken"), QString::fromLatin1(installation)));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("version"), QStringLiteral("1.0")));
    message.addMethodArgument(preferencesStruct(preferences));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("campaignId"), campaignId));
    return addSoapRequest(seqNum, opCode, message, ServiceEndpoints::path(opCode), tryCount, atFront,
                          replayAfterLogin);
}

PendingRequest ServerInterface::buildGetInstallationIdRequest(int seqNum, int tryCount, bool atFront)
{
    QByteArray sealed;
    // The machine's own ID travels sealed, like the credentials. If sealing fails, the error is
    // reported under the log-in's code, because the caller asked for a log-in and knows nothing of
    // the ID request.
    if (!sealMessage(MachineId().id().toLatin1(), sealed)) {
        // The log-in that asked for the ID is the one that fails.
        return makeLocalErrorReply(seqNum, m_pendingLoginOperation ? m_pendingLoginOperation : int(Login),
                                   PlatformError);
    }
    QtSoapMessage message = makeMessage(GetInstallationId);
    message.addMethodArgument(QtSoapType::string(QStringLiteral("installationToken"), QString::fromLatin1(sealed)));
    return addSoapRequest(seqNum, GetInstallationId, message, ServiceEndpoints::path(GetInstallationId), tryCount,
                          atFront, false);
}

void ServerInterface::responseInstallationIdReceived(int errCode, int seqNum, int tryCount, const QtSoapMessage& message)
{
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        int code = 0;
        QString errorMsg;
        if (!answer.isValid() || !readOutcome(answer[QStringLiteral("standardResponse")], code, errorMsg)) {
            // The waiting log-in fails through its own answer below.
            errCode = PlatformError;
        } else {
            errCode = outcomeErrCode(kInstallationParser, code, errorMsg);
            if (errCode == NoError) {
                const QtSoapType& token = answer[QStringLiteral("machineIDToken")];
                QString id;
                if (!token.isValid() || token.kind() != QtSoapType::Simple) {
                    // An empty ID is refused because buildAnyLoginRequest() takes an empty
                    // m_installationId to mean that none has been issued, and would ask for one
                    // again.
                    errCode = PlatformError;
                } else if (!openToken(token.toString(), id) || id.isEmpty()) {
                    // The sealed text stays out of the log.
                    logError(kInstallationParser, 0, QStringLiteral("Error decrypting machineIDToken"));
                    errCode = PlatformError;
                } else {
                    // Kept in memory for the log-in built below and saved in the settings as well.
                    m_installationId = id;
                    Settings::instance()->setInstallationId(id);
                    Settings::instance()->save();
                }
            }
        }
    }

    // Says which kind of log-in asked for the ID and so which parser or builder goes on with the
    // number. Without one of the two there is nothing to continue.
    const int loginOperation = m_pendingLoginOperation;
    if (loginOperation != Login && loginOperation != LoginCorporate)
        return;
    // The request went under the waiting log-in's number, which goes on
    // with it. The oldest waiting request is normally that log-in, but not
    // when an earlier request was left unanswered (its automatic log-in
    // failed): its number would then answer the log-in's caller.
    if (errCode != NoError) {
        // The empty message is enough here: the log-in parsers read the message only when errCode
        // is NoError.
        if (loginOperation == Login)
            responseLoginReceived(errCode, seqNum, tryCount, QtSoapMessage());
        else
            responseLoginCorporateReceived(errCode, seqNum, tryCount, QtSoapMessage());
        return;
    }
    // The records returned by the builders below are dropped on purpose, since the log-in has been
    // in the public list under this number from the start. Listing it again would leave a record
    // behind.
    requestXsls();
    // The campaign the log-in was asked with, not lost on the way.
    if (loginOperation == Login)
        buildLoginRequest(seqNum, m_preferences, m_loginCampaignId, 1, false, false);
    else
        buildLoginCorporateRequest(seqNum, m_preferences, m_loginCampaignId, 1, false, false);
}

// Handles both a log-in the user asked for and one sent to renew a session. The first ends in a
// Login answer, the second in a replay of the expired request or an error under that request's
// number.
void ServerInterface::responseLoginReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    if (errCode != NoError)
        m_loginInProcess = false;
    // m_currentRequest still describes the log-in at this point, because slotResponseReceived()
    // clears it only after the parser has returned.
    const bool replay = m_currentRequest.replayAfterLogin;
    // An automatic log-in carries the number of the request that expired.
    const PendingRequest head = publicRequestOf(seqNum, replay ? NoOperation : Login);
    // For an automatic log-in the record under this number is the expired request itself. It stays
    // listed, as its replay still needs it.
    if (!replay)
        takePublicRequest(seqNum, Login);

    QString css;
    bool upgradeProfile = false;
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        const QtSoapType& standard = answer[QStringLiteral("standardResponse")];
        const QtSoapType& sessionToken = standard[QStringLiteral("sessionToken")];
        const QtSoapType& outputCode = standard[QStringLiteral("outputCode")];
        const QtSoapType& errorMsg = standard[QStringLiteral("errorMsg")];
        // The checks run in order and the first that fails names the reason for the log. toInt()
        // also fills code on the way, so the code is set once the chain passes.
        const char* missing = nullptr;
        int code = 0;
        if (!answer.isValid())
            missing = "loginResponse is not valid";
        else if (!answer[QStringLiteral("hasLastVersion")].isValid())
            missing = "hasLastVersion is not valid";
        else if (!standard.isValid())
            missing = "standardVersion is not valid";
        else if (!sessionToken.isValid())
            missing = "sessionToken is not valid";
        else if (!outputCode.toInt(code))
            missing = "outputCode is not valid";
        else if (!errorMsg.isValid())
            missing = "errorMsg is not valid";
        // In a replay head is the expired request, so its caller gets the error and not a Login
        // answer it never asked for.
        if (missing) {
            logError(kLoginParser, 0, QLatin1String(missing));
            emitLocalError(head.opCode, head.seqNum);
            return;
        }
        errCode = outcomeErrCode(kLoginParser, code, errorMsg.toString());
        if (errCode == NoError) {
            if (!keepSealedToken(kLoginParser, seqNum, sessionToken.toString())) {
                errCode = PlatformError;
            } else {
                const QtSoapType& cssItem = answer[QStringLiteral("css")];
                const QtSoapType& upgrade = answer[QStringLiteral("upgradeProfile")];
                const QtSoapType& ads = answer[QStringLiteral("ads")];
                if (cssItem.isValid()) {
                    m_css = css = cssItem.toString();
                    emit cssChanged(m_css);
                }
                // toBool() fills upgradeProfile while the chain is tested, so the value is set
                // whenever missing ends up null.
                missing = !cssItem.isValid() ? "css is not valid"
                          : !upgrade.toBool(upgradeProfile) ? "mustUpgradeProfile is not valid"
                          : !ads.isValid() ? "adsType is not valid" : nullptr;
                if (missing) {
                    logError(kLoginParser, 0, QLatin1String(missing));
                    emitLocalError(head.opCode, head.seqNum);
                    return;
                }
                // Starts as false, so an answer whose showAds cannot be read shows no
                // advertisements.
                bool showAds = false;
                ads[QStringLiteral("showAds")].toBool(showAds);
                m_showAds = showAds;
                m_adsUrl = ads[QStringLiteral("adsURL")].toString();
            }
        }
    }
    // Any failure forgets the credentials, a lost connection as much as a refusal. With the user
    // name empty, renewExpiredSession() starts no further automatic log-ins.
    if (errCode != NoError) {
        m_userName.clear();
        m_password.clear();
    }

    // The caller of the expired request never sees the log-in: no Login answer is emitted, only
    // the outcome of the request.
    if (replay) {
        replayAfterLogin(head, head.opCode, errCode, 1);
        return;
    }
    ControlData data(Login);
    data.seqNum = seqNum;
    data.errCode = errCode;
    data.css = errCode == NoError ? css : QString();
    data.upgradeProfile = errCode == NoError && upgradeProfile;
    emitResponse(data);
}

// Sends the expired request once more with the new session, or answers it with an error when there
// is no session to use. Only LoginRefused is passed on as it is; other errors become
// PlatformError.
void ServerInterface::replayAfterLogin(const PendingRequest& head, int opCode, int errCode, int tryCount)
{
    QString sealed;
    if (errCode != NoError || !sealSessionToken(sealed)) {
        // Refused credentials are told as such: the stored password no longer holds.
        scheduleLocalReply(head.seqNum, opCode, errCode == LoginRefused ? LoginRefused : PlatformError, 10);
        return;
    }
    PendingRequest again = head;
    // The stored message still holds the token that expired. Only this argument changes; the rest
    // goes out as first asked.
    again.message.setArgumentValue(QStringLiteral("sessionToken"), sealed);
    // Marks the number as renewed once, so that a second expiry of the same request makes
    // renewExpiredSession() return false instead of logging in round and round.
    m_renewedSeqNum = again.seqNum;
    // Goes to the front of the queue, ahead of requests made later, and with replayAfterLogin off,
    // since it is an ordinary request again.
    addSoapRequest(again.seqNum, again.opCode, again.message, again.path, tryCount, true, false);
}

void ServerInterface::reportCorporateUser()
{
    // Analytics gets a digest of 32 hex digits instead of the name. Trimming makes " ann " and
    // "ann" the same user; upper and lower case still count as different.
    const QByteArray digest =
        QCryptographicHash::hash(m_userName.trimmed().toLatin1(), QCryptographicHash::Md5).toHex();
    Analytics::instance()->setUser(QString::fromLatin1(digest));
}

void ServerInterface::failParkedRequest(int errCode)
{
    if (m_parkedOperation == NoOperation)
        return;
    // The slot is emptied before the answer is emitted, so that a request parked in response to it
    // is not wiped out.
    const int opCode = m_parkedOperation;
    m_parkedOperation = NoOperation;
    ControlData data(opCode);
    data.seqNum = m_parkedSeqNum;
    data.errCode = errCode;
    emitResponse(data);
}

// Serves three cases: a log-in asked for directly, one started by holdForCorporateLogin() with a
// request parked behind it, and one that renews an expired session. The first two answer as
// LoginCorporate; the third answers or replays the expired request.
void ServerInterface::responseLoginCorporateReceived(int errCode, int seqNum, int tryCount,
                                                     const QtSoapMessage& message)
{
    if (errCode != NoError)
        m_loginInProcess = false;
    const bool replay = m_currentRequest.replayAfterLogin;
    const PendingRequest head = publicRequestOf(seqNum, replay ? NoOperation : LoginCorporate);
    if (!replay)
        takePublicRequest(seqNum, LoginCorporate);
    if (replay) {
        // The expired request waits in the head's place.
        m_parkedOperation = head.opCode;
        // Only code and number are borrowed, not the arguments. A replay uses the message in head,
        // while sendParkedRequest() builds a new one.
        m_parkedSeqNum = head.seqNum;
    }

    // A corporate log-in that cannot be read fails what waited for it.
    const auto failureReport = [&](bool withAnalytics) {
        m_loginInProcess = false;
        if (m_parkedOperation != NoOperation) {
            if (withAnalytics) {
                reportCorporateUser();
                Analytics::instance()->event(QStringLiteral("Server.CorporateLogin.PlatErr"));
            }
            failParkedRequest(PlatformError);
        }
        // In a replay the parked entry was the expired request, which has just been answered.
        // Otherwise the log-in has a caller of its own, who needs an answer besides the one for
        // the parked request.
        if (!replay)
            emitLocalError(LoginCorporate, seqNum);
    };

    QString css;
    bool showAds = false;
    QString adsUrl;
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        const QtSoapType& standard = answer[QStringLiteral("standardResponse")];
        const QtSoapType& sessionToken = standard[QStringLiteral("sessionToken")];
        const QtSoapType& errorMsg = standard[QStringLiteral("errorMsg")];
        int code = 0;
        if (!answer.isValid() || !answer[QStringLiteral("hasLastVersion")].isValid() || !standard.isValid()
            || !sessionToken.isValid() || !standard[QStringLiteral("outputCode")].toInt(code)) {
            failureReport(true);
            return;
        }
        if (!errorMsg.isValid()) {
            failureReport(false);
            return;
        }
        errCode = outcomeErrCode(kCorporateParser, code, errorMsg.toString());
        if (errCode != NoError) {
            // Empties the slot at once, so the checks for a parked request further down find
            // nothing and it is not answered twice.
            failParkedRequest(PlatformError);
        } else {
            if (!keepSealedToken(kCorporateParser, seqNum, sessionToken.toString())) {
                errCode = PlatformError;
            } else {
                const QtSoapType& cssItem = answer[QStringLiteral("css")];
                if (cssItem.isValid()) {
                    m_css = css = cssItem.toString();
                    emit cssChanged(m_css);
                }
                if (!cssItem.isValid() || !answer[QStringLiteral("showAds")].toBool(showAds)
                    || !answer[QStringLiteral("adsUrl")].isValid()) {
                    failureReport(true);
                    return;
                }
                adsUrl = answer[QStringLiteral("adsUrl")].toString();
            }
        }
    }

    if (replay) {
        if (errCode != NoError) {
            // Reached with a request still parked when the connection failed or the session token
            // could not be kept; a refusal by the service has emptied the slot already.
            if (m_parkedOperation != NoOperation) {
                reportCorporateUser();
                Analytics::instance()->event(QStringLiteral("Server.CorporateLogin.PlatErr"));
                scheduleLocalReply(head.seqNum, m_parkedOperation, PlatformError, 10);
            }
            // Cleared without an answer, because the timer started above delivers it.
            m_parkedOperation = NoOperation;
            return;
        }
        m_parkedOperation = NoOperation;
        // The replay counts as a further try: after a log-in on try 1 it goes out as try 2, and
        // slotResponseReceived() repeats only tries below 2.
        replayAfterLogin(head, head.opCode, NoError, tryCount + 1);
        return;
    }

    m_showAds = errCode == NoError && showAds;
    m_adsUrl = errCode == NoError ? adsUrl : QString();
    ControlData data(LoginCorporate);
    data.seqNum = seqNum;
    data.errCode = errCode;
    data.css = errCode == NoError ? css : QString();
    emitResponse(data);
    reportCorporateUser();
    if (errCode == NoError) {
        // From here on mustHoldForCorporateLogin() is false and new requests are no longer parked.
        // It is set before the parked request is sent.
        m_corporateSession = true;
        Analytics::instance()->event(QStringLiteral("Server.CorporateLogin.Ok"));
    } else {
        m_loginInProcess = false;
        Analytics::instance()->event(errCode == ConnectionError ? QStringLiteral("Server.CorporateLogin.ConnErr")
                                                                : QStringLiteral("Server.CorporateLogin.PlatErr"));
    }
    if (m_parkedOperation == NoOperation)
        return;
    // The log-in's own caller is told of a ConnectionError, but the parked request, which was
    // never sent, gets PlatformError for it. Other codes pass unchanged.
    if (errCode == NoError)
        sendParkedRequest();
    else
        failParkedRequest(errCode == ConnectionError ? PlatformError : errCode);
}

bool ServerInterface::mustHoldForCorporateLogin() const
{
    return Settings::instance()->isCorporate() && !m_corporateSession;
}

// Parks one request and starts the log-in it needs. If a log-in is already running,
// loginCorporate() returns -1, which is ignored here: the request simply waits for the running
// one.
int ServerInterface::holdForCorporateLogin(int opCode, const SearchArguments& arguments)
{
    Settings* settings = Settings::instance();
    loginCorporate(settings->installUserLogin(), settings->installUserPassword(), settings->searchPreferences(),
                   settings->campaignId());
    // Only one request waits; an older one is superseded by the new one.
    failParkedRequest(Superseded);
    // Stored only after failParkedRequest(), which empties the slot and reads the old number for
    // the superseded answer.
    m_parkedOperation = opCode;
    m_parkedArguments = arguments;
    // The number is taken now, so that the answer carries it whatever else
    // is sent before the log-in ends.
    m_parkedSeqNum = nextSeqNum();
    // A parked search counts as the latest search from now on, not only once it is sent.
    if (isSearchOperation(opCode))
        m_lastSearchSeqNum = m_parkedSeqNum;
    return m_parkedSeqNum;
}

void ServerInterface::sendParkedRequest()
{
    const int opCode = m_parkedOperation;
    const SearchArguments a = m_parkedArguments;
    // Emptied before sending, with code and arguments already copied, so the slot is free during
    // the calls below. The number taken when the request was parked is passed on, as its caller
    // waits for it.
    m_parkedOperation = NoOperation;
    if (opCode == GetContents)
        requestGetContents(a.language, m_parkedSeqNum);
    else if (isSearchOperation(opCode))
        requestSearch(opCode, a.word, a.context, a.definition, a.translation, a.action, a.interfaceLanguage,
                      a.services, m_parkedSeqNum);
}
