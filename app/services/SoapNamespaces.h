/*
 * Supplies the fixed URIs by which SOAP readers tell vocabularies apart; they are matched as exact
 * text, so the trailing slash of the first two counts.
 */
#pragma once

#include <QString>

// The namespaces of SOAP 1.1 rpc/encoded messages.
namespace SoapNamespaces {

inline QString envelope() { return QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"); }
inline QString encoding() { return QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"); }
inline QString schema() { return QStringLiteral("http://www.w3.org/2001/XMLSchema"); }
inline QString schemaInstance() { return QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"); }

}  // namespace SoapNamespaces
