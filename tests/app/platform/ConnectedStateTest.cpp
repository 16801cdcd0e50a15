#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/ConnectedState.h"

namespace {

const QByteArray kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ConnectedState, DefaultRouteInTheRoutingTable)
{
    const struct {
        const char* name;
        QByteArray lines;
        bool expected;
    } rows[] = {
        {"default route", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", true},
        {"after a local route",
         "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
         "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         true},
        {"local routes only", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", false},
        {"default route down", "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", false},
        {"default route on the loopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"zero destination with a mask", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t000000FF\t0\t0\t0\n", false},
        {"cut line", "eth0\t00000000\t0102A8C0\t0003\n", false},
        {"unreadable flags", "eth0\t00000000\t0102A8C0\tzz\t0\t0\t100\t00000000\t0\t0\t0\n", false},
        {"empty table", "", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, ConnectedState::hasDefaultRoute(kHeader + row.lines)) << row.name;
    // Without the header line the first route is taken for it.
    EXPECT_FALSE(ConnectedState::hasDefaultRoute("eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\n"));
}

TEST(ConnectedState, TheOverrideDecides)
{
    const struct {
        const char* value;
        int forced;
    } rows[] = {{"0", 0}, {"1", 1}, {" 1\n", 1}, {"yes", -1}, {"2", -1}, {"", -1}};
    for (const auto& row : rows) {
        qputenv("ZELTO_FORCE_ONLINE", row.value);
        EXPECT_EQ(row.forced, ConnectedState::forcedState()) << row.value;
        if (row.forced != -1) {
            EXPECT_EQ(row.forced == 1, isOnline()) << row.value;
        }
    }
    qunsetenv("ZELTO_FORCE_ONLINE");
    EXPECT_EQ(-1, ConnectedState::forcedState());
    // Whatever the machine's state, the loopback never counts.
    EXPECT_FALSE(ConnectedState::upInterfaceNames().split(',').contains("lo"));
}

TEST(ConnectedState, PlaceholderAddressesCanNeverAnswer)
{
    const struct {
        const char* address;
        bool placeholder;
    } rows[] = {
        {"ws.zelto.orvantis.example", true},
        {"ws.zelto.orvantis.example:8080", true},
        {"WS.Orvantis.EXAMPLE.", true},
        {"example", true},
        {"service.invalid:443", true},
        {"", true},
        {"  ", true},
        {"127.0.0.1:18080", false},
        {"localhost", false},
        {"[::1]:8080", false},
        {"ws.example.org", false},
        {"example.com:80", false},
        {"ws.notexample", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.placeholder, ConnectedState::isPlaceholderAddress(row.address)) << row.address;
}

}  // namespace
