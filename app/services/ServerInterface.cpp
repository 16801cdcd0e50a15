#include "services/ServerInterface.h"

#include <QTimer>

#include "core/AppLog.h"
#include "services/Stopwatch.h"

void ServerInterface::Contents::replace(int index, const Content& content)
{
    if (index >= 0 && index < size())
        QList<Content>::replace(index, content);
}

void ServerInterface::Contents::removeAt(int index)
{
    if (index >= 0 && index < size())
        QList<Content>::removeAt(index);
}

ServerInterface* ServerInterface::instance()
{
    static ServerInterface client;
    return &client;
}

ServerInterface::ServerInterface()
{
    initialize();
}

void ServerInterface::initialize()
{
    qRegisterMetaType<ServerInterface::ControlData>("ServerInterface::ControlData");
    qRegisterMetaType<ServerInterface::Contents>("ServerInterface::Contents");
    qRegisterMetaType<Language::LangEnum>("Language::LangEnum");
}

void ServerInterface::cleanup()
{
}

int ServerInterface::nextSeqNum()
{
    return ++m_seqNum;
}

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
        getContentsStopwatch.stop();
        AppLog::instance()->system()->info("\n\tTime <getContents> = %1 s.",
                                           QString::number(getContentsStopwatch.seconds()));
        emit getContentsReceived(data);
        break;
    case Ping:
        emit pingReceived(data);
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
}

void ServerInterface::scheduleLocalReply(int seqNum, int opCode, int errCode, int delayMs)
{
    if (opCode == Login && errCode != NoError)
        m_loginInProcess = false;
    ControlData data(opCode);
    data.seqNum = seqNum;
    data.errCode = errCode;
    if (delayMs <= 0) {
        emitResponse(data);
        return;
    }
    QTimer::singleShot(delayMs, this, [this, data] { emitResponse(data); });
}
