#pragma once

#include <QList>

class QSslCertificate;
class QSslConfiguration;

// The build tree's program only (see TestHooks.h): ZELTO_DEVELOPER_CA names
// a PEM file whose certificates are trusted in addition to the system's, so
// that clients can reach the stand-in servers over HTTPS with every
// certificate check on. The installed program trusts the system's authorities alone.
namespace DeveloperCa {

// The certificates of the override; empty when it is not set, or when the
// file cannot be read or holds none (a warning on "Network" says which).
QList<QSslCertificate> certificates();

// Adds them to a configuration's authorities; nothing else changes.
void apply(QSslConfiguration& configuration);

} // namespace DeveloperCa
