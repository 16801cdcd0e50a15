#include "services/ServerInterface.h"

#include <QTimer>

#include "log/AppLog.h"

// Replies the client makes up itself: local errors, faked replies and the
// answers of operations this build does not send.

namespace {

QTimer* replyTimer(int seqNum, int opCode, int errCode, int delayMs)
{
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(delayMs);
    timer->setProperty("seqNum", seqNum);
    timer->setProperty("opCode", opCode);
    timer->setProperty("errCode", errCode);
    return timer;
}

ServerInterface::ControlData recordOf(const QObject* timer)
{
    ServerInterface::ControlData data(timer->property("opCode").toInt());
    data.seqNum = timer->property("seqNum").toInt();
    data.errCode = timer->property("errCode").toInt();
    return data;
}

}  // namespace

void ServerInterface::scheduleLocalReply(int seqNum, int opCode, int errCode, int delayMs)
{
    if ((opCode == Login || opCode == LoginCorporate) && errCode != NoError)
        m_loginInProcess = false;
    if (delayMs <= 0) {
        ControlData data(opCode);
        data.seqNum = seqNum;
        data.errCode = errCode;
        emitResponse(data);
        return;
    }
    QTimer* timer = replyTimer(seqNum, opCode, errCode, delayMs);
    connect(timer, &QTimer::timeout, this, &ServerInterface::slotDelayedReplyFinished);
    timer->start();
}

void ServerInterface::slotDelayedReplyFinished()
{
    QObject* timer = sender();
    if (!timer)
        return;
    const ControlData data = recordOf(timer);
    emitResponse(data);
    if (m_publicRequests.isEmpty())
        popPublicRequest();  // logs the empty list
    m_publicRequests.clear();
    // What waited for a corporate log-in that failed waits no longer.
    if (data.opCode == LoginCorporate && data.errCode != NoError)
        failParkedRequest(PlatformError);
    timer->deleteLater();
}

PendingRequest ServerInterface::makeLocalErrorReply(int seqNum, int opCode, int errCode)
{
    scheduleLocalReply(seqNum, opCode, errCode, 10);
    PendingRequest record;
    record.seqNum = seqNum;
    record.opCode = opCode;
    return record;
}

void ServerInterface::emitLocalError(int opCode, int seqNum)
{
    ControlData data(opCode);
    data.seqNum = seqNum;
    data.errCode = PlatformError;
    emitResponse(data);
}

void ServerInterface::scheduleFakeReply(int seqNum, int opCode, int errCode, int delayMs)
{
    QTimer* timer = replyTimer(seqNum, opCode, errCode, delayMs);
    connect(timer, &QTimer::timeout, this, &ServerInterface::slotFakeReplyFinished);
    timer->start();
}

void ServerInterface::slotFakeReplyFinished()
{
    QObject* timer = sender();
    if (!timer)
        return;
    emitResponse(recordOf(timer));
    timer->deleteLater();
}

// Operations whose requests belong to a later build answer the way a
// request answers when the service cannot be reached, a little later.
int ServerInterface::unavailableRequest(int opCode, const char* operationName)
{
    const int seqNum = nextSeqNum();
    AppLog::instance()->network()->warn(
        QStringLiteral("%1 (seq %2): not sent by this build; answering with a connection error")
            .arg(QLatin1String(operationName))
            .arg(seqNum));
    scheduleFakeReply(seqNum, opCode, ConnectionError, 10);
    return seqNum;
}
