#include "services/ServerInterface.h"

#include <QTimer>

#include "services/ServiceEndpoints.h"

// Account operations: the ping that tells whether the service answers, and
// the log-out. The other account requests are not carried on the wire yet:
// they are answered like a request that cannot reach the service (see
// unavailableRequest).

namespace {

// The log-out is reported by the client itself, whatever the service says.
const int kLogoutReplyDelayMs = 200;

}  // namespace

int ServerInterface::ping()
{
    const int seqNum = nextSeqNum();
    addPublicRequest(addSoapRequest(seqNum, Ping, makeMessage(Ping), ServiceEndpoints::path(Ping), 1, false, false));
    return seqNum;
}

void ServerInterface::responsePingReceived(int errCode, int seqNum, int, const QtSoapMessage& message)
{
    if (errCode != NoError) {
        discardPendingRequests();
    } else if (!message.returnValue().isValid()) {
        emitLocalError(Ping, seqNum);
        return;
    }
    ControlData data(Ping);
    data.seqNum = seqNum;
    data.errCode = errCode;
    emitResponse(data);
}

int ServerInterface::logout()
{
    m_loginInProcess = false;
    m_userName.clear();
    m_password.clear();
    const int seqNum = nextSeqNum();
    ControlData data(Logout);
    data.seqNum = seqNum;
    QTimer::singleShot(kLogoutReplyDelayMs, this, [this, data] { emitResponse(data); });
    return seqNum;
}

int ServerInterface::createAccount(const QString&, const QString&, const QString&, bool, int, const QString&)
{
    return unavailableRequest(CreateAccount, "CreateAccount");
}

int ServerInterface::sendPassword(const QString&, int)
{
    return unavailableRequest(SendPassword, "SendPassword");
}

int ServerInterface::userExists(const QString&)
{
    return unavailableRequest(UserExists, "UserExists");
}

int ServerInterface::upgradeToZeltoDesktopProfile(const QString[], int)
{
    return unavailableRequest(UpgradeToZeltoDesktop, "UpgradeToZeltoDesktopProfile");
}

void ServerInterface::trace(const QString&)
{
}

QString ServerInterface::defaultAdsUrl()
{
    return buildServiceUrl(QStringLiteral("/zd2/html/desktopAds.html"));
}
