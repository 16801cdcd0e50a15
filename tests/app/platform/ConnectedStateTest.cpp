/*
 * Checks how the program decides whether it may use the network: from a routing table, an override
 * in the environment, the form of an address, and the three combined. The table and address checks
 * take plain text, while the later tests put a table in a temporary folder and point
 * ZELTO_ROUTE_TABLE at it. Where an answer still depends on the interfaces of the machine running
 * the test, the expectation is computed from them, so the tests hold with or without a network.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "EnvironmentValue.h"
#include "platform/ConnectedState.h"

namespace {

// The reader skips this first line, so each table below has to begin with it. Mask is the eighth
// field, the last one the check for a default route needs.
const QByteArray kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ConnectedState, DefaultRouteInTheRoutingTable)
{
    // A route counts when destination and mask are both zero, the lowest flag bit is set and the
    // interface is not the loopback. Flags 0003 pass and 0002 fail with all else equal. The cut
    // line ends after the flags, so it has no mask to test and is passed over.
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
    // The value is trimmed before it is compared, so " 1\n" forces online; anything but 0 or 1
    // gives -1, which means no override.
    const struct {
        const char* value;
        int forced;
    } rows[] = {{"0", 0}, {"1", 1}, {" 1\n", 1}, {"yes", -1}, {"2", -1}, {"", -1}};
    for (const auto& row : rows) {
        qputenv("ZELTO_FORCE_ONLINE", row.value);
        EXPECT_EQ(row.forced, ConnectedState::forcedState()) << row.value;
        // With no override, isOnline() depends on the machine, so there is no fixed answer to
        // expect.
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
    // What decides is the whole last label, after the port, a trailing dot and letter case are set
    // aside: "WS.Orvantis.EXAMPLE." ends in example and matches, while "ws.example.org" and
    // "ws.notexample" do not. A blank address counts as a placeholder too.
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

// One rule for every connection the program opens: the override, the
// loopback, placeholders, then the machine's state; a name is never looked
// up to answer.
TEST(ConnectedState, MayConnectFollowsOneRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString routes = dir.filePath("route");
    const EnvironmentValue table("ZELTO_ROUTE_TABLE", QFile::encodeName(routes));
    const QByteArray withRoute = kHeader + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const QByteArray withoutRoute = kHeader + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // A route is not enough where no interface but the loopback is up.
    const bool interfaceUp = !ConnectedState::upInterfaceNames().isEmpty();
    enum Forced { Unset, Offline, Online };
    const struct {
        Forced forced;
        bool route;
        const char* host;
        bool expected;
    } rows[] = {
        // The name is one no resolver knows: answering needs no look-up.
        {Unset, false, "no-such-host.zelto.test", false},
        {Unset, false, "93.184.216.34", false},
        {Unset, false, "127.0.0.1", true},
        {Unset, false, "127.1.2.3", true},
        {Unset, false, "localhost", true},
        {Unset, false, "LocalHost.", true},
        {Unset, false, "::1", true},
        {Unset, false, "[::1]", true},
        {Unset, true, "no-such-host.zelto.test", interfaceUp},
        {Unset, true, "2001:db8::1", interfaceUp},
        {Unset, true, "ws.zelto.orvantis.example", false},
        {Unset, true, "collector.invalid.", false},
        {Unset, true, "", false},
        {Offline, true, "127.0.0.1", false},
        {Offline, true, "localhost", false},
        {Offline, true, "no-such-host.zelto.test", false},
        {Online, false, "no-such-host.zelto.test", true},
        {Online, false, "127.0.0.1", true},
        {Online, false, "ws.zelto.orvantis.example", false},
        // Not the loopback, whatever the name says.
        {Unset, false, "127.0.0.1.zelto.test", false},
        {Unset, false, "localhost.zelto.test", false},
    };
    for (const auto& row : rows) {
        // The trace prints the enum's number, not the variable's value: 0 is Unset, 1 Offline, 2
        // Online.
        SCOPED_TRACE(QString("forced %1, route %2, host \"%3\"").arg(row.forced).arg(row.route).arg(row.host)
                         .toStdString());
        QFile file(routes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.route ? withRoute : withoutRoute);
        // Closed before the checks, so that the buffered table is on disk when it is read back by
        // path.
        file.close();
        // For Unset the "0" must not reach the environment, or the loopback rows would come out as
        // refused; the last argument keeps it out.
        const EnvironmentValue forced("ZELTO_FORCE_ONLINE", row.forced == Online ? "1" : "0", row.forced != Unset);
        EXPECT_EQ(row.expected, ConnectedState::mayConnect(QString::fromLatin1(row.host)));
        // The machine's own state ignores both override and host: an Offline row with a route
        // still expects interfaceUp here.
        EXPECT_EQ(row.route && interfaceUp, ConnectedState::machineConnected());
    }
}

// The program's offline answer reads the same table.
TEST(ConnectedState, IsOnlineReadsTheRoutingTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString routes = dir.filePath("route");
    QFile file(routes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A table with a header and no routes gives false whatever interfaces are up, so the answer is
    // the same on each machine.
    file.write(kHeader);
    file.close();
    const EnvironmentValue table("ZELTO_ROUTE_TABLE", QFile::encodeName(routes));
    const EnvironmentValue forced("ZELTO_FORCE_ONLINE", QByteArray(), false);
    EXPECT_FALSE(isOnline());
}

}  // namespace
