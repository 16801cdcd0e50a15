#pragma once

class QByteArray;
class QString;

// Whether the program works online: the machine can reach the network (an
// interface other than the loopback is up and the IPv4 routing table has a
// default route) and the web service has a real address. While the web
// service's address is a placeholder (see isPlaceholderAddress) the program
// works offline whatever the machine's state. The variable
// ZELTO_FORCE_ONLINE ("0" or "1") decides instead, for tests and for
// working offline on a connected machine. The offline answer is logged.
bool isOnline();

namespace ConnectedState {

// The override's answer: 0 offline, 1 online, -1 when it is not set (any
// value but "0" and "1" counts as not set).
int forcedState();

// True when a routing table in the form of /proc/net/route holds a usable
// default route (destination and mask 0, route up) on an interface other
// than the loopback.
bool hasDefaultRoute(const QByteArray& routeTable);

// The names of the interfaces that are up, the loopback left out.
QString upInterfaceNames();

// True for a web-service address ("host", "host:port") that can never
// answer: empty, or a name under the reserved top-level domains "example"
// and "invalid", as the shipped addresses are.
bool isPlaceholderAddress(const QString& address);

// Whether the machine can reach the network: an interface other than the
// loopback is up and the routing table has a default route.
bool machineConnected();

// Whether the program may use the network beyond the loopback: forced
// online (ZELTO_FORCE_ONLINE=1), or not forced offline and the machine
// connected.
bool mayUseNetwork();

// Whether the program may open a connection to `host` (a name or an
// address, as QUrl::host() gives it) now. Asking resolves no name and logs
// nothing. Forced offline (ZELTO_FORCE_ONLINE=0): never. The loopback
// (localhost, 127.0.0.0/8, ::1): always, as no network is used. A
// placeholder name: never. Any other host as mayUseNetwork() says. Every
// download of the program's own asks this before the request is made.
bool mayConnect(const QString& host);

// Where isOnline() learns the web service's current address; until one is
// set, the machine's state alone decides.
using AddressSource = QString (*)();
void setServiceAddressSource(AddressSource source);

}  // namespace ConnectedState
