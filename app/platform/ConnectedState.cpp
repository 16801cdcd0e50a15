/*
 * Decides whether the program may use the network, from three sources in falling priority: a
 * forced state in the environment, the address of the web service, and the machine's own routes
 * and interfaces. isOnline() answers for the program as a whole and logs why it is offline;
 * mayConnect() answers for a single host and logs nothing. No connection is tried: "online" means
 * an up interface and a default route, not that a server answers. Nothing is cached, so each call
 * sees the present state.
 */
#include "platform/ConnectedState.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>

#include "log/AppLog.h"
#include "platform/TestHooks.h"

namespace {

const char kRouteTable[] = "/proc/net/route";
const unsigned kRouteUp = 0x1;  // RTF_UP

// Null until a source is set; isOnline() then skips the address check.
std::atomic<ConnectedState::AddressSource> g_addressSource { nullptr };

// A name under the reserved top-level domains "example" and "invalid".
bool isPlaceholderName(const QString& host)
{
    // A fully qualified name may end with a dot.
    const QString name = host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host;
    for (const char* reserved : { "example", "invalid" }) {
        // The dot is part of the comparison: "api.example" matches, while "myexample" and
        // "example.com" do not.
        const QString domain = QLatin1String(reserved);
        if (name == domain || name.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

// A file named by the test hook takes the place of the kernel's table. A table that cannot be
// opened counts as having no default route.
bool defaultRouteNow()
{
    const QString hooked = TestHooks::routeTableFile();
    QFile routes(hooked.isEmpty() ? QString::fromLatin1(kRouteTable) : hooked);
    return routes.open(QIODevice::ReadOnly) && ConnectedState::hasDefaultRoute(routes.readAll());
}

}  // namespace

namespace ConnectedState {

// Returns 0 or 1 for a forced state and -1 for none; a value other than "0" or "1", such as "yes",
// counts as none.
int forcedState()
{
    const QByteArray forced = qgetenv("ZELTO_FORCE_ONLINE").trimmed();
    if (forced == "0")
        return 0;
    if (forced == "1")
        return 1;
    return -1;
}

bool hasDefaultRoute(const QByteArray& routeTable)
{
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask ...;
    // the first line names them.
    const QList<QByteArray> lines = routeTable.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        // The table pads its columns with tabs and spaces; simplified() reduces each gap to one
        // space so that the split gives one field per column.
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool flagsOk = false;
        const unsigned flags = fields.at(3).toUInt(&flagsOk, 16);
        // A default route has both destination and mask zero. The flags are hexadecimal: "0003"
        // has the lowest bit set, so that route is up, while "0002" would not count.
        if (fields.at(0) != "lo" && fields.at(1) == "00000000" && fields.at(7) == "00000000" && flagsOk &&
            (flags & kRouteUp))
            return true;
    }
    return false;
}

QString upInterfaceNames()
{
    QStringList names;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if ((flags & QNetworkInterface::IsUp) && !(flags & QNetworkInterface::IsLoopBack))
            names << interface.name();
    }
    return names.join(QLatin1Char(','));
}

bool isPlaceholderAddress(const QString& address)
{
    // The scheme is put in front so that QUrl can find the host, so the address must come without
    // one: "api.example:8080/x" gives "api.example", a placeholder. An empty address gives an
    // empty host and counts as a placeholder too.
    const QString host = QUrl(QStringLiteral("http://") + address.trimmed()).host().toLower();
    return host.isEmpty() || isPlaceholderName(host);
}

bool machineConnected()
{
    // The routing table first: it is one small file, the interfaces a
    // round trip to the kernel each.
    return defaultRouteNow() && !upInterfaceNames().isEmpty();
}

bool mayUseNetwork()
{
    const int forced = forcedState();
    // A forced 1 or 0 settles it without touching the routing table; only -1 asks the machine.
    return forced == 1 || (forced != 0 && machineConnected());
}

// The order of the checks matters. A forced offline state refuses even this machine itself;
// otherwise loopback is allowed without any network, and placeholder names are refused even when
// online is forced. Names are not resolved here.
bool mayConnect(const QString& host)
{
    if (forcedState() == 0)
        return false;
    const QString name = host.trimmed().toLower();
    if (name.isEmpty())
        return false;
    // An IPv6 address in URL form loses its brackets first: "[::1]" becomes "::1", which is then
    // recognised as loopback.
    const QHostAddress address(name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))
                                   ? name.mid(1, name.size() - 2)
                                   : name);
    if (address.isNull()) {
        if (name == QLatin1String("localhost") || name == QLatin1String("localhost."))
            return true;
        if (isPlaceholderName(name))
            return false;
    } else if (address.isLoopback()) {
        return true;
    }
    return mayUseNetwork();
}

void setServiceAddressSource(AddressSource source)
{
    g_addressSource = source;
}

}  // namespace ConnectedState

// Working offline is a state of the program, not a fault: it is logged as
// information.
bool isOnline()
{
    AppLogger* log = AppLog::instance()->system();
    const int forced = ConnectedState::forcedState();
    if (forced == 1)
        return true;
    if (forced == 0) {
        log->info(QStringLiteral("Offline: connected state Return=FALSE (ZELTO_FORCE_ONLINE=0)"));
        return false;
    }

    // Copied once, so that the pointer tested is the pointer called even if another thread sets a
    // new source in between.
    const ConnectedState::AddressSource source = g_addressSource;
    if (source) {
        const QString address = source();
        if (ConnectedState::isPlaceholderAddress(address)) {
            log->info(QStringLiteral("Offline: connected state Return=FALSE (web service address %1 is a placeholder)")
                          .arg(address));
            return false;
        }
    }

    // Both facts are gathered before either is tested, unlike in machineConnected(), because the
    // log line below names both.
    const QString interfaces = ConnectedState::upInterfaceNames();
    const bool defaultRoute = defaultRouteNow();
    if (!interfaces.isEmpty() && defaultRoute)
        return true;
    log->info(QStringLiteral("Offline: connected state Return=FALSE Interfaces=%1 DefaultRoute=%2")
                  .arg(interfaces.isEmpty() ? QStringLiteral("none") : interfaces,
                       defaultRoute ? QStringLiteral("yes") : QStringLiteral("no")));
    return false;
}
