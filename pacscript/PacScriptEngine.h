#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include "PacReply.h"

class QHostAddress;
class QScriptEngine;

// A script engine that offers the usual PAC functions (debug, myIpAddress,
// isInNet, shExpMatch, dnsResolve; debug writes PacReply::MaxDebugBytes at
// most) and asks a script's FindProxyForURL
// which proxy to use. It has no time or memory limit of its own: it runs
// in the PAC program, which the application ends past its limits.
// A built-in function's call is one step that nothing inside the engine
// can cut short: those that read a whole text or walk a whole list throw
// a RangeError when it is longer than any PAC script needs.
class PacScriptEngine
{
public:
    PacScriptEngine();
    ~PacScriptEngine();

    // Where myIpAddress and dnsResolve get their addresses: by default the
    // machine's interfaces and a blocking host look-up.
    using AddressSource = std::function<QList<QHostAddress>()>;
    using NameLookup = std::function<QList<QHostAddress>(const QString& name)>;
    void setInterfaceAddresses(AddressSource source);
    void setNameLookup(NameLookup lookup);

    // Evaluates the script text; its result and errors are ignored.
    void evaluate(const QString& script);
    // The script's answer: the text of what FindProxyForURL returns or
    // throws; no answer without such a function or when the text is longer
    // than any proxy list could be.
    PacReply findProxyForUrl(const QString& url, const QString& host);

private:
    std::unique_ptr<QScriptEngine> m_engine;
    AddressSource m_interfaceAddresses;
    NameLookup m_nameLookup;
    int m_debugBytesLeft = PacReply::MaxDebugBytes;
};
