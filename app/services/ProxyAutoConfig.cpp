#include "services/ProxyAutoConfig.h"

#include "log/AppLog.h"

#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegExp>
#include <QDeadlineTimer>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptEngineAgent>
#include <QTimer>

namespace {

// How often a running script lets the event loop (and the watchdog) run.
constexpr int kProcessEventsIntervalMs = 50;

// A proxy list names a few proxies of at most some 270 characters each
// ("PROXY ", a host name of up to 253, a port): a hundred of them fit here.
constexpr int kMaxAnswerLength = 32768;

// No text or list a PAC script has reason to build comes near this: it
// works on one address and host name. A built-in function runs as one
// step, which the time limit cannot cut short, and its time and memory
// grow with its text or list: above this it is refused.
constexpr int kMaxBuiltinInput = 1024 * 1024;

// Puts a check in front of every built-in function that reads a whole text
// or walks a whole list (every index up to its length, holes too), before
// any script runs: one whose text, list or outcome would be longer than
// `limit` throws a RangeError instead of running. A text's length is known
// without reading it, however it was put together. The replacements are
// what the originals were to the script (same names, same attributes), and
// the originals are out of its reach.
const char kBuiltinChecksProgram[] =
    "(function (global, limit) {\n"
    "    var apply = Function.prototype.apply;\n"
    "    Object.defineProperty(apply, 'applyOwn', { value: apply });\n"
    "    function invoke(fn, self, args) { return apply.applyOwn(fn, [self, args]); }\n"
    "    function refuse() { throw new RangeError('text or list longer than ' + limit + ' refused'); }\n"
    "    function isText(value) { return typeof value === 'string' || value instanceof String; }\n"
    "    function textLength(value) { return isText(value) ? value.length : 0; }\n"
    "    function checkTexts(self, args) {\n"
    "        if (textLength(self) > limit) refuse();\n"
    "        for (var i = 0; i < args.length; i++) if (textLength(args[i]) > limit) refuse();\n"
    "    }\n"
    "    function listLength(list) {\n"
    "        var length = list === null || list === undefined ? 0 : list.length >>> 0;\n"
    "        if (length > limit) refuse();\n"
    "        return length;\n"
    "    }\n"
    "    function checkList(self, args) { listLength(self); checkTexts(null, args); }\n"
    "    function replace(owner, name, make) {\n"
    "        var original = owner[name];\n"
    "        if (typeof original !== 'function') return;\n"
    "        var was = Object.getOwnPropertyDescriptor(owner, name);\n"
    "        Object.defineProperty(owner, name, { value: make(original), writable: was.writable,\n"
    "                                             configurable: was.configurable, enumerable: was.enumerable });\n"
    "    }\n"
    "    function guard(owner, name, check) {\n"
    "        replace(owner, name, function (original) {\n"
    "            return function () { check(this, arguments); return invoke(original, this, arguments); };\n"
    "        });\n"
    "    }\n"
    "    // Each element made a text once, as the original does, and summed.\n"
    "    function joined(list, separator) {\n"
    "        var length = listLength(list);\n"
    "        var total = 0, parts = [];\n"
    "        for (var i = 0; i < length; i++) {\n"
    "            var item = list[i];\n"
    "            parts[i] = item === undefined || item === null ? '' : String(item);\n"
    "            total += parts[i].length + (i > 0 ? separator.length : 0);\n"
    "            if (total > limit) refuse();\n"
    "        }\n"
    "        return parts;\n"
    "    }\n"
    "    replace(Array.prototype, 'join', function (original) {\n"
    "        return function (separator) {\n"
    "            var text = separator === undefined ? ',' : String(separator);\n"
    "            return invoke(original, joined(Object(this), text), [text]);\n"
    "        };\n"
    "    });\n"
    "    replace(Array.prototype, 'toString', function (original) {\n"
    "        return function () {\n"
    "            if (!(this instanceof Array)) return invoke(original, this, arguments);\n"
    "            return invoke(original, joined(this, ','), []);\n"
    "        };\n"
    "    });\n"
    "    replace(Array.prototype, 'toLocaleString', function (original) {\n"
    "        return function () { listLength(this); return invoke(original, this, arguments); };\n"
    "    });\n"
    "    ['concat', 'every', 'filter', 'forEach', 'indexOf', 'lastIndexOf', 'map', 'pop', 'push', 'reduce',\n"
    "     'reduceRight', 'reverse', 'shift', 'slice', 'some', 'sort', 'splice', 'unshift'].forEach(function (name) {\n"
    "        guard(Array.prototype, name, checkList);\n"
    "    });\n"
    "    replace(Array.prototype, 'concat', function (original) {\n"
    "        return function () {\n"
    "            var total = listLength(this);\n"
    "            for (var i = 0; i < arguments.length; i++) {\n"
    "                total += arguments[i] instanceof Array ? listLength(arguments[i]) : 1;\n"
    "                if (total > limit) refuse();\n"
    "            }\n"
    "            return invoke(original, this, arguments);\n"
    "        };\n"
    "    });\n"
    "    replace(Function.prototype, 'apply', function (original) {\n"
    "        return function (self, args) { listLength(args); return invoke(this, self, args); };\n"
    "    });\n"
    "    Object.getOwnPropertyNames(String.prototype).forEach(function (name) {\n"
    "        if (name !== 'constructor' && name !== 'toString' && name !== 'valueOf')\n"
    "            guard(String.prototype, name, checkTexts);\n"
    "    });\n"
    "    replace(String.prototype, 'concat', function (original) {\n"
    "        return function () {\n"
    "            checkTexts(this, arguments);\n"
    "            var total = textLength(this);\n"
    "            for (var i = 0; i < arguments.length; i++) {\n"
    "                total += textLength(arguments[i]);\n"
    "                if (total > limit) refuse();\n"
    "            }\n"
    "            return invoke(original, this, arguments);\n"
    "        };\n"
    "    });\n"
    "    // A replacement may repeat the whole text ($', $`, $&) at every match.\n"
    "    replace(String.prototype, 'replace', function (original) {\n"
    "        return function (pattern, replacement) {\n"
    "            checkTexts(this, arguments);\n"
    "            var length = textLength(this);\n"
    "            var matches = pattern instanceof RegExp && pattern.global ? length + 1 : 1;\n"
    "            var args = [pattern, replacement];\n"
    "            if (typeof replacement === 'function') {\n"
    "                var total = length;\n"
    "                args[1] = function () {\n"
    "                    var text = String(invoke(replacement, this, arguments));\n"
    "                    total += text.length;\n"
    "                    if (total > limit) refuse();\n"
    "                    return text;\n"
    "                };\n"
    "            } else {\n"
    "                var text = String(replacement);\n"
    "                args[1] = text;\n"
    "                var each = text.length * (text.indexOf('$') >= 0 ? length + 1 : 1);\n"
    "                if (length + matches * each > limit) refuse();\n"
    "            }\n"
    "            return invoke(original, this, args);\n"
    "        };\n"
    "    });\n"
    "    ['exec', 'test', 'compile'].forEach(function (name) { guard(RegExp.prototype, name, checkTexts); });\n"
    "    ['escape', 'unescape', 'encodeURI', 'encodeURIComponent', 'decodeURI', 'decodeURIComponent', 'parseInt',\n"
    "     'parseFloat', 'isNaN', 'isFinite', 'debug', 'isInNet', 'shExpMatch', 'dnsResolve'].forEach(function (name) {\n"
    "        guard(global, name, checkTexts);\n"
    "    });\n"
    "    ['keys', 'getOwnPropertyNames'].forEach(function (name) { guard(Object, name, checkTexts); });\n"
    "    guard(JSON, 'parse', checkTexts);\n"
    "})(this, %1)";

// Looks up, calls and converts within one evaluation, so that whatever
// script code these steps run (a getter, a toString of the answer or of a
// thrown value) is under the time limit. null: no function to call; false:
// an answer longer than any proxy list, which is never copied out of the
// engine.
const char kFindProxyProgram[] =
    "(function (global) {\n"
    "    var find;\n"
    "    try { find = global.FindProxyForURL; } catch (e) { return null; }\n"
    "    if (typeof find !== 'function') return null;\n"
    "    var answer;\n"
    "    try { answer = find.call(global, url, host); } catch (e) { answer = e; }\n"
    "    var text;\n"
    "    try { text = String(answer); } catch (e) { return ''; }\n"
    "    return text.length > maxLength ? false : text;\n"
    "})(this)";

QScriptValue pacDebug(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("Debug takes one argument"));
    qDebug() << context->argument(0).toString();
    return QScriptValue();
}

QScriptValue pacMyIpAddress(QScriptContext* context, QScriptEngine*, void* source)
{
    if (context->argumentCount() != 0)
        return context->throwError(QStringLiteral("myIpAddress takes no arguments"));
    // PAC scripts compare addresses with isInNet, which knows only IPv4.
    const QHostAddress localHost(QHostAddress::LocalHost);
    for (const QHostAddress& address : (*static_cast<const ProxyAutoConfig::AddressSource*>(source))()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != localHost)
            return QScriptValue(address.toString());
    }
    return QScriptValue(QScriptValue::UndefinedValue);
}

// An IPv4 address literal; anything else counts as 0.
quint32 ipv4(const QString& text)
{
    bool ok = false;
    const quint32 value = QHostAddress(text).toIPv4Address(&ok);
    return ok ? value : 0;
}

QScriptValue pacIsInNet(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 3)
        return context->throwError(QStringLiteral("isInNet takes three arguments"));
    const quint32 host = ipv4(context->argument(0).toString());
    const quint32 pattern = ipv4(context->argument(1).toString());
    const quint32 mask = ipv4(context->argument(2).toString());
    return QScriptValue((pattern & mask) == (host & mask));
}

QScriptValue pacShExpMatch(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 2)
        return context->throwError(QStringLiteral("shExpMatch takes two arguments"));
    const QRegExp pattern(context->argument(1).toString(), Qt::CaseSensitive, QRegExp::Wildcard);
    return QScriptValue(pattern.exactMatch(context->argument(0).toString()));
}

QScriptValue pacDnsResolve(QScriptContext* context, QScriptEngine*, void* lookup)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("dnsResolve takes one arguments"));
    const auto& addressesOf = *static_cast<const ProxyAutoConfig::NameLookup*>(lookup);
    for (const QHostAddress& address : addressesOf(context->argument(0).toString())) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return QScriptValue(address.toString());
    }
    return QScriptValue(QScriptValue::NullValue);
}

} // namespace

// The engine checks its watchdog at intervals it learns from how fast the
// script ran so far: a script whose steps grow slow (memory-hungry ones)
// would be checked only seconds late. This agent looks at the deadline at
// every statement and function call as well.
class ProxyAutoConfig::DeadlineAgent : public QScriptEngineAgent
{
public:
    explicit DeadlineAgent(QScriptEngine* engine) : QScriptEngineAgent(engine) {}

    void start(int limitMs)
    {
        m_deadline.setRemainingTime(limitMs);
        m_expired = false;
    }
    void stop() { m_deadline = QDeadlineTimer(QDeadlineTimer::Forever); }
    bool expired() const { return m_expired; }

    void positionChange(qint64, int, int) override { check(); }
    void functionEntry(qint64) override { check(); }

private:
    void check()
    {
        if (m_deadline.hasExpired() && engine()->isEvaluating()) {
            m_expired = true;
            engine()->abortEvaluation();
        }
    }

    QDeadlineTimer m_deadline{ QDeadlineTimer::Forever };
    bool m_expired = false;
};

ProxyAutoConfig::ProxyAutoConfig(int timeLimitMs)
    : QObject(nullptr)
    , m_engine(new QScriptEngine(this))
    , m_timeLimitMs(timeLimitMs)
    , m_watchdog(new QTimer(this))
    , m_interfaceAddresses([] { return QNetworkInterface::allAddresses(); })
    , m_nameLookup([](const QString& name) { return QHostInfo::fromName(name).addresses(); })
{
    m_agent = new DeadlineAgent(m_engine);
    m_engine->setAgent(m_agent);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_engine->abortEvaluation();
    });
    m_engine->setProcessEventsInterval(kProcessEventsIntervalMs);

    QScriptValue global = m_engine->globalObject();
    global.setProperty(QStringLiteral("debug"), m_engine->newFunction(pacDebug));
    global.setProperty(QStringLiteral("myIpAddress"), m_engine->newFunction(pacMyIpAddress, &m_interfaceAddresses));
    global.setProperty(QStringLiteral("isInNet"), m_engine->newFunction(pacIsInNet));
    global.setProperty(QStringLiteral("shExpMatch"), m_engine->newFunction(pacShExpMatch));
    global.setProperty(QStringLiteral("dnsResolve"), m_engine->newFunction(pacDnsResolve, &m_nameLookup));
    m_engine->evaluate(QString::fromLatin1(kBuiltinChecksProgram).arg(kMaxBuiltinInput));
    if (m_engine->hasUncaughtException())
        AppLog::instance()->system()->error("ProxyManager: built-in checks not installed: %1",
                                            m_engine->uncaughtException().toString());
    m_engine->clearExceptions();
}

void ProxyAutoConfig::setInterfaceAddresses(AddressSource source)
{
    m_interfaceAddresses = std::move(source);
}

void ProxyAutoConfig::setNameLookup(NameLookup lookup)
{
    m_nameLookup = std::move(lookup);
}

void ProxyAutoConfig::startWatchdog()
{
    m_timedOut = false;
    m_agent->start(m_timeLimitMs);
    m_watchdog->start(m_timeLimitMs);
}

void ProxyAutoConfig::stopWatchdog()
{
    m_watchdog->stop();
    m_agent->stop();
    if (m_agent->expired())
        m_timedOut = true;
    if (m_timedOut)
        AppLog::instance()->system()->warn("ProxyManager: PAC script stopped after %1 ms", m_timeLimitMs);
}

void ProxyAutoConfig::setConfig(const QString& script)
{
    startWatchdog();
    m_engine->evaluate(script, QString(), 1);
    stopWatchdog();
    m_engine->clearExceptions();
}

QString ProxyAutoConfig::getConfig() const
{
    return QStringLiteral("UNDEFINED ProxyAutoConfig::getConfig()");
}

QString ProxyAutoConfig::findProxyForUrl(const QString& url, const QString& host)
{
    // Only an evaluation can be stopped, so every step is one; the arguments
    // live in a context of their own.
    QScriptContext* context = m_engine->pushContext();
    context->setThisObject(m_engine->globalObject());
    context->activationObject().setProperty(QStringLiteral("url"), QScriptValue(url));
    context->activationObject().setProperty(QStringLiteral("host"), QScriptValue(host));
    context->activationObject().setProperty(QStringLiteral("maxLength"), QScriptValue(kMaxAnswerLength));
    startWatchdog();
    const QScriptValue answer = m_engine->evaluate(QLatin1String(kFindProxyProgram));
    stopWatchdog();
    // Only a text is read: converting anything else could run script code.
    const bool found = answer.isString();
    const bool tooLong = answer.isBool();
    const QString text = found ? answer.toString() : QString();
    m_engine->popContext();
    m_engine->clearExceptions();
    if (tooLong && !m_timedOut)
        AppLog::instance()->system()->warn("ProxyManager: PAC answer longer than %1 characters refused",
                                           kMaxAnswerLength);
    // A script that runs out of time or answers no proxy list cannot choose
    // a proxy: go direct.
    if (m_timedOut || !found)
        return QStringLiteral("DIRECT");
    return text;
}
