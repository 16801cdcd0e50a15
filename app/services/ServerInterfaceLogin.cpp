#include "services/ServerInterface.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/AppLog.h"
#include "core/MessageCipher.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "platform/ConnectedState.h"
#include "services/OperationCodes.h"
#include "services/ServiceEndpoints.h"

// The log-in as far as searches need it: the public call, the request and
// its answer, and the replay of a request whose session had expired. The
// installation ID is sent as the settings hold it.

namespace {

const QString kParser = QStringLiteral("ServerInterface::responseLoginReceived");

// One JSON string literal, quotes and escapes included.
QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QtSoapType preferencesStruct(const SearchPreferences& p)
{
    QtSoapType s = QtSoapType::structure(QStringLiteral("preferences"));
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
    if (testing->hasFakeResponse(Login)) {
        scheduleFakeReply(seqNum, Login, testing->getControlData(Login).errCode, 1000);
        return seqNum;
    }
    m_userName = user;
    m_password = password;
    m_preferences = preferences;
    if (isOnline())
        requestXsls();
    addPublicRequest(buildLoginRequest(seqNum, preferences, campaignId, 1, false, false));
    return seqNum;
}

PendingRequest ServerInterface::buildLoginRequest(int seqNum, const SearchPreferences& preferences,
                                                  const QString& campaignId, int tryCount, bool atFront,
                                                  bool replayAfterLogin)
{
    AppLog::instance()->system()->info("Going to request login with username %1", m_userName);
    // A JSON writer quotes the texts, so any character of a password works.
    const QByteArray credentials = "{\"un\":" + jsonString(m_userName) + ",\"pwd\":" + jsonString(m_password) + "}";
    QByteArray authentication;
    QByteArray installation;
    if (!sealMessage(credentials, authentication) || !sealMessage(m_installationId.toLatin1(), installation))
        return makeLocalErrorReply(seqNum, Login, PlatformError);

    QtSoapMessage message = makeMessage(Login);
    message.addMethodArgument(
        QtSoapType::string(QStringLiteral("authenticationToken"), QString::fromLatin1(authentication)));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("machineIDToken"), QString::fromLatin1(installation)));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("version"), QStringLiteral("1.0")));
    message.addMethodArgument(preferencesStruct(preferences));
    message.addMethodArgument(QtSoapType::string(QStringLiteral("campaignId"), campaignId));
    return addSoapRequest(seqNum, Login, message, ServiceEndpoints::path(Login), tryCount, atFront,
                          replayAfterLogin);
}

void ServerInterface::responseLoginReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    if (errCode != NoError)
        m_loginInProcess = false;
    const PendingRequest head = frontPublicRequest();
    if (head.opCode == Login)
        popPublicRequest();
    const bool replay = m_currentRequest.replayAfterLogin;

    QString css;
    bool upgradeProfile = false;
    if (errCode == NoError) {
        const QtSoapType& answer = message.returnValue();
        const QtSoapType& standard = answer[QStringLiteral("standardResponse")];
        const QtSoapType& sessionToken = standard[QStringLiteral("sessionToken")];
        const QtSoapType& outputCode = standard[QStringLiteral("outputCode")];
        const QtSoapType& errorMsg = standard[QStringLiteral("errorMsg")];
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
        if (missing) {
            logError(kParser, 0, QLatin1String(missing));
            emitLocalError(head.opCode, head.seqNum);
            return;
        }
        bool warning = false;
        errCode = mapOutputCode(code, warning);
        if (errCode != NoError) {
            logError(kParser, code, errorMsg.toString());
        } else {
            QString token;
            if (!openToken(sessionToken.toString(), token)) {
                logError(kParser, 0, QStringLiteral("Error decrypting sessionToken"));
                errCode = PlatformError;
            } else {
                m_sessionToken = token;
                const QtSoapType& cssItem = answer[QStringLiteral("css")];
                const QtSoapType& upgrade = answer[QStringLiteral("upgradeProfile")];
                const QtSoapType& ads = answer[QStringLiteral("ads")];
                if (cssItem.isValid()) {
                    m_css = css = cssItem.toString();
                    emit cssChanged(m_css);
                }
                missing = !cssItem.isValid() ? "css is not valid"
                          : !upgrade.toBool(upgradeProfile) ? "mustUpgradeProfile is not valid"
                          : !ads.isValid() ? "adsType is not valid" : nullptr;
                if (missing) {
                    logError(kParser, 0, QLatin1String(missing));
                    emitLocalError(head.opCode, head.seqNum);
                    return;
                }
                bool showAds = false;
                ads[QStringLiteral("showAds")].toBool(showAds);
                m_showAds = showAds;
                m_adsUrl = ads[QStringLiteral("adsURL")].toString();
            }
        }
    }
    if (errCode != NoError) {
        m_userName.clear();
        m_password.clear();
    }

    if (replay) {
        QString sealed;
        PendingRequest again = head;
        if (errCode != NoError || !sealSessionToken(sealed)) {
            scheduleLocalReply(head.seqNum, head.opCode, PlatformError, 10);
            return;
        }
        again.message.setArgumentValue(QStringLiteral("sessionToken"), sealed);
        addSoapRequest(again.seqNum, again.opCode, again.message, again.path, 1, true, false);
        return;
    }
    ControlData data(Login);
    data.seqNum = seqNum;
    data.errCode = errCode;
    data.css = errCode == NoError ? css : QString();
    data.upgradeProfile = errCode == NoError && upgradeProfile;
    emitResponse(data);
}
