// The developer overrides' web-service address decides, with the machine's
// connected state, whether the program works online.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/TestingSettings.h"
#include "platform/ConnectedState.h"

namespace {

// The machine's own answer, as isOnline() reads it.
bool machineConnected()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    const bool defaultRoute = routes.open(QIODevice::ReadOnly) && ConnectedState::hasDefaultRoute(routes.readAll());
    return defaultRoute && !ConnectedState::upInterfaceNames().isEmpty();
}

// Connected or not, the shipped web-service address makes the program work
// offline; a configured service leaves the choice to the machine's state,
// and the override still decides over both.
TEST(ServiceAddress, TheShippedAddressWorksOffline)
{
    const QByteArray forced = qgetenv("ZELTO_FORCE_ONLINE");
    qunsetenv("ZELTO_FORCE_ONLINE");
    TestingSettings* testing = TestingSettings::instance();
    const QString previous = testing->serverUrl();

    testing->setServerUrl(TestingSettings::defaultServerUrl());
    EXPECT_FALSE(isOnline());
    testing->setServerUrl(QStringLiteral("127.0.0.1:18080"));
    EXPECT_EQ(machineConnected(), isOnline());
    testing->setServerUrl(TestingSettings::defaultServerUrl());
    qputenv("ZELTO_FORCE_ONLINE", "1");
    EXPECT_TRUE(isOnline());

    testing->setServerUrl(previous);
    if (forced.isNull())
        qunsetenv("ZELTO_FORCE_ONLINE");
    else
        qputenv("ZELTO_FORCE_ONLINE", forced);
}

}  // namespace
