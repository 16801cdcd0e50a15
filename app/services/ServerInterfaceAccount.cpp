#include "services/ServerInterface.h"

#include <QTimer>

#include "core/AppLog.h"
#include "core/TestingSettings.h"
#include "platform/ConnectedState.h"

// Account operations. Until the SOAP transport carries them, every request
// except the log-out is answered like a request that cannot reach the
// service (see ServerInterfaceRequests.cpp).

namespace {

// The log-out is reported by the client itself, whatever the service says.
const int kLogoutReplyDelayMs = 200;

}  // namespace

int ServerInterface::ping()
{
    return unavailableRequest(Ping, "Ping");
}

int ServerInterface::login(const QString& user, const QString& password, const SearchPreferences& preferences,
                           const QString&)
{
    if (m_loginInProcess) {
        AppLog::instance()->system()->warn(QStringLiteral("Ignore login request as another login is in process"));
        return -1;
    }
    m_loginInProcess = true;
    m_userName = user;
    m_password = password;
    m_preferences = preferences;
    if (isOnline())
        requestXsls();
    return unavailableRequest(Login, "Login");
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

QString ServerInterface::buildServiceUrl(const QString& path)
{
    return QStringLiteral("http://%1%2").arg(TestingSettings::instance()->serverUrl(), path);
}
