/*
 * Numbers requests, sends them one at a time and brings each answer to its parser.
 * addSoapRequest() and addHttpRequest() fill m_requestQueue; performNextRequest() takes the first
 * entry when m_busy is clear and ties reply and timer together through properties. The finished
 * reply reaches one of the two slotResponseReceived() methods, which retries or dispatches it,
 * then clears m_busy and starts the next. m_publicRequests runs beside the queue and keeps what
 * callers asked for, so that an expired request can be sent again under its own number.
 */
#include "services/ServerInterface.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/Analytics.h"
#include "services/ProxyManager.h"
#include "services/ReplyBodyReader.h"
#include "services/ResponseTimeBucket.h"

// The request life cycle: numbering, the queue that keeps one request on
// the wire, time-outs, the one retry, superseded answers, dispatch to the
// parsers and the renewal of an expired session.

namespace {

// A threshold for warnings only: from 11 entries on each addition is logged, but nothing is
// refused.
const int kQueueWarningSize = 10;
// A style sheet larger than this is not a style sheet.
const qint64 kMaxHttpBodyBytes = 16 * 1024 * 1024;

AppLogger* networkLog()
{
    return AppLog::instance()->network();
}

// Picks the answers whose response time is measured. The log-in code has a function of its own
// with the same five codes, so a new kind of search belongs in both.
bool isSearchOperation(int opCode)
{
    return opCode == ServerInterface::SearchInServicesCorporate || opCode == ServerInterface::Search
           || opCode == ServerInterface::SearchInServices || opCode == ServerInterface::SearchInSelectedServices
           || opCode == ServerInterface::SearchNoDelay;
}

// Gives null for a null object and also for a property that is missing or holds no object, so
// callers need only one test.
QObject* objectProperty(const QObject* object, const char* name)
{
    return object ? object->property(name).value<QObject*>() : nullptr;
}

}  // namespace

// m_counter is the next unused number. discardPendingRequests() relies on this when it takes the
// counter as its limit.
int ServerInterface::nextSeqNum()
{
    return m_counter++;
}

PendingRequest ServerInterface::addSoapRequest(int seqNum, int opCode, const QtSoapMessage& message,
                                               const QString& path, int tryCount, bool putFirst,
                                               bool replayAfterLogin)
{
    PendingRequest record;
    record.kind = PendingRequest::Soap;
    record.message = message;
    record.seqNum = seqNum;
    record.opCode = opCode;
    record.path = path;
    record.tryCount = tryCount;
    record.replayAfterLogin = replayAfterLogin;
    if (putFirst)
        m_requestQueue.prepend(record);
    else
        m_requestQueue.append(record);
    if (m_requestQueue.size() > kQueueWarningSize)
        AppLog::instance()->system()->warn("The B-queue is filling up, size=%1", m_requestQueue.size());
    // Sends the request at once if the line is free. While an answer is being parsed m_busy is
    // still set, so whatever a parser adds is only queued.
    performNextRequest();
    return record;
}

PendingRequest ServerInterface::addHttpRequest(int seqNum, int opCode, const QNetworkRequest& request,
                                               int tryCount, bool putFirst, int kind)
{
    PendingRequest record;
    record.kind = kind;
    record.seqNum = seqNum;
    record.opCode = opCode;
    record.tryCount = tryCount;
    record.request = request;
    if (putFirst)
        m_requestQueue.prepend(record);
    else
        m_requestQueue.append(record);
    if (m_requestQueue.size() > kQueueWarningSize)
        AppLog::instance()->system()->warn("The C-queue is filling up, size=%1", m_requestQueue.size());
    performNextRequest();
    return record;
}

void ServerInterface::addPublicRequest(const PendingRequest& record)
{
    m_publicRequests.append(record);
    if (m_publicRequests.size() > kQueueWarningSize)
        AppLog::instance()->system()->warn("The A-queue is filling up, size=%1", m_publicRequests.size());
}

// Does not remove the record. An empty list is logged and gives a default record, so callers
// always have something to read.
PendingRequest ServerInterface::frontPublicRequest()
{
    if (m_publicRequests.isEmpty()) {
        networkLog()->error(
            QStringLiteral("Error accessing a public request when there are no more public requests..."));
        return PendingRequest();
    }
    return m_publicRequests.first();
}

void ServerInterface::popPublicRequest()
{
    if (m_publicRequests.isEmpty()) {
        networkLog()->error(
            QStringLiteral("Error clearing a public request when there are no more public requests..."));
        return;
    }
    m_publicRequests.removeFirst();
}

// Looks for the number, with NoOperation matching any code. If nothing matches, the oldest record
// is returned, so the result can carry another number than the one asked for.
PendingRequest ServerInterface::publicRequestOf(int seqNum, int opCode)
{
    for (const PendingRequest& record : m_publicRequests) {
        if (record.seqNum == seqNum && (opCode == NoOperation || record.opCode == opCode))
            return record;
    }
    return frontPublicRequest();
}

// Unlike publicRequestOf() it needs number and code to match and never falls back on another
// record. With 7 listed as a search, taking 7 as Login removes nothing, which keeps an expired
// request listed while its log-in is answered.
bool ServerInterface::takePublicRequest(int seqNum, int opCode)
{
    for (int i = 0; i < m_publicRequests.size(); ++i) {
        if (m_publicRequests.at(i).seqNum == seqNum && m_publicRequests.at(i).opCode == opCode) {
            m_publicRequests.removeAt(i);
            return true;
        }
    }
    return false;
}

void ServerInterface::discardPendingRequests()
{
    // With the counter at 12, answers to requests up to 11 become Superseded, while the next
    // request gets 12 and counts as current. A request already on the wire is not aborted; its
    // answer is marked when it comes.
    m_watermark = m_counter;
    m_requestQueue.clear();
}

bool ServerInterface::holdsRequest(int seqNum) const
{
    // Every request made by a public operation keeps its record in the
    // public list until its answer has been handed to a parser.
    for (const PendingRequest& record : m_publicRequests) {
        if (record.seqNum == seqNum)
            return true;
    }
    return false;
}

void ServerInterface::performNextRequest()
{
    // The only place that puts a request on the wire. It does nothing while one is there, so it
    // may be called after every change to the queue.
    if (m_busy || m_requestQueue.isEmpty())
        return;
    PendingRequest record = m_requestQueue.takeFirst();
    if (record.opCode == CreateAccount)
        record.tryCount = 2;  // never retried
    // Creating an account gets twice the configured time: a setting of 20000 ms becomes 40000 ms.
    int interval = TestingSettings::instance()->timeoutMsecs();
    if (record.opCode == CreateAccount)
        interval *= 2;

    QNetworkReply* reply = nullptr;
    QTimer* timer = nullptr;
    if (record.kind == PendingRequest::Soap) {
        const QUrl base(buildServiceUrl(QString()));
        const bool secure = base.scheme() == QLatin1String("https");
        // port(0) gives 0 when the service URL names no port.
        m_transport.setHost(base.host(), secure, base.port(0));
        m_transport.setAction(QString());
        m_transport.submitRequest(record.message, record.path);
        reply = m_transport.networkReply();
        m_soapTime.restart();
        timer = new QTimer(this);
    } else if (record.kind == PendingRequest::HttpGet) {
        // Downloads are read whole: refuse what no style sheet needs.
        reply = ReplyBodyReader::get(m_httpManager, record.request, kMaxHttpBodyBytes);
        timer = new QTimer;
    } else {
        networkLog()->info("%1: Unknown request type.", QStringLiteral("ServerInterface::performNextRequest"));
        return;
    }

    // The answer is matched by these properties: the slots read number, try and code from the
    // reply, not from the queue.
    reply->setProperty("seqNum", record.seqNum);
    reply->setProperty("tryCount", record.tryCount);
    reply->setProperty("opCode", record.opCode);
    reply->setProperty("timer", QVariant::fromValue<QObject*>(timer));
    timer->setSingleShot(true);
    timer->setInterval(interval);
    timer->setProperty("opCode", record.opCode);
    // Reply and timer point to each other: the slot stops the timer of its reply, and timeout()
    // checks that its reply is still the one on the wire.
    timer->setProperty("reply", QVariant::fromValue<QObject*>(reply));
    connect(timer, &QTimer::timeout, this, &ServerInterface::timeout);
    timer->start();

    if (record.kind == PendingRequest::Soap) {
        networkLog()->info(QStringLiteral("SOAP REQUEST:%1 WS:%2 METHOD:%3")
                               .arg(QStringLiteral("ServerInterface::performNextRequest"),
                                    reply->url().toString(), record.message.methodName()));
    } else {
        networkLog()->info("%1 HTTP REQUEST URL: %2", QStringLiteral("ServerInterface::performNextRequest"),
                           reply->url().toString());
    }
    m_busy = true;
    // Kept until the answer has been handled, since a retry, an automatic log-in and the log-in
    // parsers all read it.
    m_currentRequest = record;
    m_currentReply = reply;
}

void ServerInterface::timeout()
{
    QObject* timer = sender();
    if (!timer)
        return;
    networkLog()->warn(QStringLiteral("TIMEOUT!"));
    if (timer->property("opCode").toInt() == Login)
        m_loginInProcess = false;
    // Only the reply on the wire can time out; its handler deletes the timer.
    auto* reply = qobject_cast<QNetworkReply*>(m_currentReply.data());
    // abort() makes Qt finish the reply with an error, so a time-out arrives in the ordinary slot
    // as ConnectionError and gets the same single retry as a lost connection.
    if (reply && objectProperty(timer, "reply") == reply)
        reply->abort();
}

// Sorts failures by whether a retry can help: ConnectionError is sent again, PlatformError is not.
// The transport is judged before the message, as a fault can be read only from an answer that
// arrived.
int ServerInterface::soapErrorCode(const QtSoapMessage& message, QNetworkReply* reply) const
{
    if (reply) {
        // Ended before all it announced had come: the connection was lost.
        if (reply->property(QtSoapHttpTransport::CutShortProperty).toBool())
            return ConnectionError;
        // Refused for its size while it arrived: a bad answer, not a lost one.
        if (reply->property(QtSoapHttpTransport::TooLargeProperty).toBool())
            return PlatformError;
        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::ProtocolFailure)
            return PlatformError;
        // HTTP error statuses end here too, because Qt reports them through error().
        if (error != QNetworkReply::NoError)
            return ConnectionError;
    }
    return message.isFault() ? PlatformError : NoError;
}

void ServerInterface::slotResponseReceived(const QtSoapMessage& message)
{
    QNetworkReply* reply = m_transport.networkReply();
    // An answer that does not belong to the current request is only logged. m_busy stays as it is,
    // so the request really on the wire is not disturbed.
    if (!reply || reply != m_currentReply) {
        networkLog()->error(QStringLiteral("SOAP answer without a request on the wire"));
        return;
    }
    const int seqNum = reply->property("seqNum").toInt();
    const int tryCount = reply->property("tryCount").toInt();
    const int opCode = reply->property("opCode").toInt();
    if (auto* timer = qobject_cast<QTimer*>(objectProperty(reply, "timer"))) {
        timer->stop();
        timer->deleteLater();
    }
    // From here timeout() finds no reply to abort, even if the timer's signal is still to come.
    m_currentReply = nullptr;

    if (isSearchOperation(opCode)) {
        m_serverResponseTime.add(static_cast<int>(m_soapTime.elapsed()));
        Analytics::instance()->deviceData(QStringLiteral("Global.ResponseTime.ServerRequest"),
                                          responseTimeBucket(m_serverResponseTime.average()));
    }
    networkLog()->info(QStringLiteral("SOAP REPLY:%1 WS:%2 METHOD:%3")
                           .arg(QStringLiteral("ServerInterface::slotResponseReceived"), reply->url().toString(),
                                message.methodName()));

    // The number is tested first, so an answer to a discarded request is Superseded whether it
    // failed or not, and is never retried.
    int errCode = seqNum < m_watermark ? Superseded : soapErrorCode(message, reply);
    bool dispatched = false;
    // Only try 1 is repeated, at the front of the queue and under the same number. dispatched
    // stays false, so the public record is kept for the second answer.
    if (errCode == ConnectionError && tryCount < 2) {
        if (!Settings::instance()->hasInstallationProxy())
            ProxyManager::refreshProxySettings();
        // The retry of an automatic log-in is still one.
        addSoapRequest(seqNum, opCode, m_currentRequest.message, m_currentRequest.path, tryCount + 1, true,
                       m_currentRequest.replayAfterLogin);
    } else {
        if ((errCode == NoError || errCode == PlatformError) && tryCount > 2)
            errCode = PlatformError;
        dispatched = dispatchSoapAnswer(opCode, errCode, seqNum, tryCount, message);
    }

    // The parser set this flag through renewExpiredSession(). The expired request is still in
    // m_currentRequest and must stay there for queueAutomaticLogin(); its public record is kept
    // for the replay.
    if (m_newLoginRequired) {
        m_newLoginRequired = false;
        queueAutomaticLogin();
    } else {
        m_currentRequest = PendingRequest();
        if (dispatched)
            takePublicRequest(seqNum, opCode);
    }
    // Cleared only after parsing and queueing, so that a retry or an automatic log-in placed at
    // the front is really the next to go.
    m_busy = false;
    performNextRequest();
    if (opCode == GetContents)
        emit signalEndGetContentsAfterLogin();
}

// Returns true when a parser has taken the answer, which tells the caller to remove the public
// record. A new operation needs a case here, or its answer is logged as unknown and its record
// stays listed.
bool ServerInterface::dispatchSoapAnswer(int opCode, int errCode, int seqNum, int tryCount,
                                         const QtSoapMessage& message)
{
    switch (opCode) {
    case Login:
        responseLoginReceived(errCode, seqNum, tryCount, message);
        return true;
    case Logout:
        responseLogoutReceived(errCode, seqNum, tryCount, message);
        return true;
    case SendPassword:
        responseSendPasswordReceived(errCode, seqNum, tryCount, message);
        return true;
    case CreateAccount:
        responseCreateAccountReceived(errCode, seqNum, tryCount, message);
        return true;
    case UpgradeToZeltoDesktop:
        responseUpgradeToZeltoDesktopProfileReceived(errCode, seqNum, tryCount, message);
        return true;
    case SearchInServicesCorporate:
    case Search:
    case SearchInServices:
    case SearchInSelectedServices:
    case SearchNoDelay:
        responseSearchReceived(errCode, seqNum, tryCount, message);
        return true;
    case GetInstallationId:
        responseInstallationIdReceived(errCode, seqNum, tryCount, message);
        return true;
    case GetContents:
        responseGetContentsReceived(errCode, seqNum, tryCount, message);
        return true;
    case UpdateContents:
        responseUpdateContentsReceived(errCode, seqNum, tryCount, message);
        return true;
    case ChangePassword:
        responseChangePasswordReceived(errCode, seqNum, tryCount, message);
        return true;
    case ComputeStyle:
        responseComputeStyleReceived(errCode, seqNum, tryCount, message);
        return true;
    case GetAccountInfo:
        responseGetAccountInfoReceived(errCode, seqNum, tryCount, message);
        return true;
    case SaveAccountInfo:
        responseSaveAccountInfoReceived(errCode, seqNum, tryCount, message);
        return true;
    case LoginCorporate:
        responseLoginCorporateReceived(errCode, seqNum, tryCount, message);
        return true;
    case Ping:
        responsePingReceived(errCode, seqNum, tryCount, message);
        return true;
    default:
        networkLog()->error("Unknown opCode: %1 received at %2", QStringLiteral("ServerInterface::slotResponseReceived"),
                            opCode);
        return false;
    }
}

// Returns true when the current request will be sent again after a new log-in. It refuses without
// a stored user name, and for a request already replayed once, which would otherwise expire and
// log in without end.
bool ServerInterface::renewExpiredSession()
{
    if (m_userName.isEmpty() || m_currentRequest.seqNum == m_renewedSeqNum)
        return false;
    // Only a flag, because the parser is still running; the log-in is queued once it has returned.
    m_newLoginRequired = true;
    return true;
}

// Goes straight to the builders, past the m_loginInProcess test in login(). The first true puts
// the log-in ahead of the waiting requests, the second marks it so that its parser replays the
// expired request instead of answering as a log-in.
void ServerInterface::queueAutomaticLogin()
{
    // Under the expired request's number; its public record stays the oldest
    // and is sent again once the log-in has answered.
    if (Settings::instance()->isCorporate())
        buildLoginCorporateRequest(m_currentRequest.seqNum, m_preferences, Settings::instance()->campaignId(),
                                   m_currentRequest.tryCount, true, true);
    else
        buildLoginRequest(m_currentRequest.seqNum, m_preferences, Settings::instance()->campaignId(),
                          m_currentRequest.tryCount, true, true);
}

void ServerInterface::slotResponseReceived(QNetworkReply* reply)
{
    if (!reply || reply != m_currentReply) {
        networkLog()->error(QStringLiteral("HTTP answer without a request on the wire"));
        if (reply)
            reply->deleteLater();
        return;
    }
    const int seqNum = reply->property("seqNum").toInt();
    const int tryCount = reply->property("tryCount").toInt();
    const int opCode = reply->property("opCode").toInt();
    if (QObject* timer = objectProperty(reply, "timer")) {
        if (auto* qtimer = qobject_cast<QTimer*>(timer))
            qtimer->stop();
        timer->deleteLater();
    }
    m_currentReply = nullptr;
    // Deletion waits for the event loop, so the body, URL and error can still be read below.
    reply->deleteLater();
    const QByteArray body = ReplyBodyReader::takeBody(reply);
    networkLog()->info("%1: NETWORK REPLY - URL:%2", QStringLiteral("ServerInterface::slotResponseReceived"),
                       reply->url().toString());
    networkLog()->debug("NETWORK REPLY BODY:\n%1", QString::fromUtf8(body));

    // As for SOAP, the number decides before the network error. A body shorter than announced
    // counts as a lost connection even when Qt reports no error.
    const int errCode =
        seqNum < m_watermark ? Superseded
                             : (reply->error() != QNetworkReply::NoError || QtSoapHttpTransport::isCutShort(reply, body.size())
                                    ? ConnectionError
                                    : NoError);
    if (errCode == ConnectionError && tryCount < 2) {
        addHttpRequest(seqNum, opCode, m_currentRequest.request, tryCount + 1, true, m_currentRequest.kind);
    } else if (opCode == ResultStyleSheet) {
        // Also called for errors, once the second try has failed or the request was superseded, so
        // the parser must look at errCode before the body.
        responseXslReceived(errCode, seqNum, tryCount, reply, body);
        if (!m_publicRequests.isEmpty() && m_publicRequests.first().opCode == opCode)
            m_publicRequests.removeFirst();
    } else {
        networkLog()->error("Unknown opCode: %1 (Q_NETWORK_REPLY) received at %2",
                            QStringLiteral("ServerInterface::slotResponseReceived"), opCode);
    }
    // Both are reset before the next request starts, because performNextRequest() returns at once
    // while busy and fills m_currentRequest anew.
    m_busy = false;
    m_currentRequest = PendingRequest();
    performNextRequest();
    if (opCode == GetContents)
        emit signalEndGetContentsAfterLogin();
}
