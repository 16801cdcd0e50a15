/*
 * Wires the client to its transports and holds the helpers that requests and answers share:
 * addresses, messages, session tokens, log lines and the final emission. Replies enter through the
 * slots connected in the constructor, and a finished record leaves through emitResponse(). The
 * token stored by keepSessionToken() is the one sealSessionToken() seals, until clearSession()
 * empties it. Host and scheme are asked of the testing settings at each call, so no address is
 * cached here.
 */
#include "services/ServerInterface.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include "core/MessageCipher.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/NetworkAccess.h"
#include "services/ServiceEndpoints.h"
#include "services/Stopwatch.h"

ServerInterface* ServerInterface::instance()
{
    static ServerInterface client;
    return &client;
}

ServerInterface::ServerInterface(QObject* parent)
    : QObject(parent),
      m_httpManager(new NetworkAccess(this)),
      m_coverManager(new NetworkAccess(this))
{
    connect(&m_transport, qOverload<const QtSoapMessage&>(&QtSoapHttpTransport::responseReady), this,
            qOverload<const QtSoapMessage&>(&ServerInterface::slotResponseReceived));
    connect(m_httpManager, &QNetworkAccessManager::finished, this,
            qOverload<QNetworkReply*>(&ServerInterface::slotResponseReceived));
    // Covers have a separate manager because finished() fires for every reply of a manager; with a
    // shared one, images would reach the answer parsers too.
    connect(m_coverManager, &QNetworkAccessManager::finished, this, &ServerInterface::slotImageReceived);
    m_soapTime.start();
    initialize();
}

ServerInterface::~ServerInterface() = default;

// The constructor already runs this, so a call at start-up is a repeat; registering a type again
// just yields its existing id. Registration lets these types travel as arguments of queued
// signals.
void ServerInterface::initialize()
{
    qRegisterMetaType<ServerInterface::ControlData>("ServerInterface::ControlData");
    qRegisterMetaType<ServerInterface::Contents>("ServerInterface::Contents");
    qRegisterMetaType<Language::LangEnum>("Language::LangEnum");
    m_installationId = Settings::instance()->installationId();
    ServiceEndpoints::applyOverrides();
}

void ServerInterface::cleanup()
{
}

QString ServerInterface::host()
{
    return TestingSettings::instance()->serverUrl();
}

QString ServerInterface::scheme()
{
    return TestingSettings::instance()->serverScheme();
}

QString ServerInterface::buildServiceUrl(const QString& path)
{
    // The three-argument arg() fills all places in one pass, so a "%" followed by digits in the
    // host or path is left alone.
    return QStringLiteral("%1://%2%3").arg(scheme(), host(), path);
}

void ServerInterface::logWarning(const QString& function, int outputCode, const QString& errorMsg)
{
    // The service's text goes in last: inserted earlier, a "%3" inside it would be taken for a
    // place to fill.
    AppLog::instance()->network()->warn(
        QStringLiteral("%1 WARNING outputCode(%2) errorMsg(%3)").arg(function).arg(outputCode).arg(errorMsg));
}

void ServerInterface::logError(const QString& function, int outputCode, const QString& errorMsg)
{
    AppLog::instance()->network()->error(
        QStringLiteral("%1 ERROR outputCode(%2) errorMsg(%3)").arg(function).arg(outputCode).arg(errorMsg));
}

QtSoapMessage ServerInterface::makeMessage(int opCode)
{
    QtSoapMessage message;
    message.setMethod(ServiceEndpoints::method(opCode), buildServiceUrl(ServiceEndpoints::path(opCode)));
    return message;
}

// `sealed` is written only on success, so after false the caller still has its old value. Latin-1
// maps each byte to one character, which keeps the sealed bytes intact as a string.
bool ServerInterface::sealSessionToken(QString& sealed) const
{
    QByteArray bytes;
    if (!sealMessage(m_sessionToken.toLatin1(), bytes))
        return false;
    sealed = QString::fromLatin1(bytes);
    return true;
}

bool ServerInterface::openToken(const QString& sealed, QString& plain)
{
    QByteArray bytes;
    if (!openMessage(sealed.toLatin1(), bytes))
        return false;
    plain = QString::fromLatin1(bytes);
    return true;
}

void ServerInterface::keepSessionToken(int seqNum, const QString& token)
{
    // With m_loggedOutAt at 8, a late answer to request 7 leaves the token alone, while 8 and
    // later replace it. The initial 0 lets every number through, as numbering starts at 1.
    if (seqNum >= m_loggedOutAt)
        m_sessionToken = token;
}

void ServerInterface::clearSession()
{
    m_sessionToken.clear();
}

// `data` is read again after the operation's signal, so it must stay alive and unchanged while
// directly connected slots run.
void ServerInterface::emitResponse(const ControlData& data)
{
    AppLog::instance()->network()->info("emitResponse with seqNum: %1", data.seqNum);
    switch (data.opCode) {
    case Login:
        emit loginReceived(data);
        break;
    case LoginCorporate:
        emit loginCorporateReceived(data);
        break;
    case Logout:
        emit logoutReceived(data);
        break;
    case SendPassword:
        emit sendPasswordReceived(data);
        break;
    case CreateAccount:
        emit createAccountReceived(data);
        break;
    case UpgradeToZeltoDesktop:
        emit upgradeToZeltoDesktopProfileReceived(data);
        break;
    case SearchInServicesCorporate:
    case Search:
    case SearchInServices:
    case SearchInSelectedServices:
    case SearchNoDelay:
        emit searchReceived(data);
        break;
    case GetContents:
        // Stopped before the signal, so the time receivers spend on the list is not counted.
        getContentsStopwatch.stop();
        AppLog::instance()->system()->info("\n\tTime <getContents> = %1 s.",
                                           QString::number(getContentsStopwatch.seconds()));
        emit getContentsReceived(data);
        break;
    case Ping:
        emit pingReceived(data);
        break;
    case UpdateContents:
        emit updateContentsReceived(data);
        break;
    case ChangePassword:
        emit changePasswordReceived(data);
        break;
    case ComputeStyle:
        emit computeStyleReceived(data);
        break;
    case GetAccountInfo:
        emit getAccountInfoReceived(data);
        break;
    case SaveAccountInfo:
        emit saveAccountInfoReceived(data);
        break;
    case UserExists:
        emit userExistsReceived(data);
        break;
    default:
        AppLog::instance()->network()->error(
            QStringLiteral("emitResponse with an invalid operation code was found: op %1 seq %2 err %3")
                .arg(data.opCode)
                .arg(data.seqNum)
                .arg(data.errCode));
        break;
    }
    // Log-ins are left out, as are operations such as Ping, SendPassword and UserExists: a refusal
    // there ends with the operation's own signal. A new operation that relies on the stored
    // account must be added to this list too.
    if (data.errCode == LoginRefused) {
        switch (data.opCode) {
        case SearchInServicesCorporate:
        case Search:
        case SearchInServices:
        case SearchInSelectedServices:
        case SearchNoDelay:
        case GetContents:
        case UpdateContents:
        case ChangePassword:
        case ComputeStyle:
        case GetAccountInfo:
        case SaveAccountInfo:
        case UpgradeToZeltoDesktop:
            emit storedPasswordRefused();
            break;
        default:
            break;
        }
    }
}
