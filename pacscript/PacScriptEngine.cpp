/*
 * Runs a PAC script in a QScriptEngine and reports what its FindProxyForURL answers for a URL and
 * host. The constructor registers five native functions and then wraps the built-ins in length
 * checks, so both are in place before evaluate() runs a script; findProxyForUrl() calls the
 * function that script defined. The native functions reach the object's address source, name
 * lookup and debug budget through pointers to its members, so a replaced source is used from the
 * next call on. Exceptions are cleared after each step, so that none carries over into the next
 * one.
 */
#include "PacScriptEngine.h"

#include <cstdio>

#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegExp>
#include <QScriptContext>
#include <QScriptEngine>

namespace {

// No text or list a PAC script has reason to build comes near this: it
// works on one address and host name. A built-in function runs as one
// step, which nothing in the engine can cut short, and its time and memory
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

// Looks up, calls and converts within one evaluation. null: no function
// to call; false: an answer longer than any proxy list, which is never
// copied out of the engine.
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

// debug() writes to standard error, at most PacReply::MaxDebugBytes in
// all (`left` counts down); the first call past that says so once and the
// rest write nothing.
QScriptValue pacDebug(QScriptContext* context, QScriptEngine*, void* left)
{
    // The error is thrown inside the script, which may catch it; nothing is written and the budget
    // stays as it is.
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("Debug takes one argument"));
    // `left` points to m_debugBytesLeft, so the calls made on one PacScriptEngine share one
    // budget, which neither evaluate() nor findProxyForUrl() renews.
    int& budget = *static_cast<int*>(left);
    if (budget <= 0)
        return QScriptValue(QScriptValue::UndefinedValue);
    static const QByteArray cut = "[debug output cut]\n";
    // An object is made a text by its own toString, which is script code and runs during this
    // line.
    QByteArray line = context->argument(0).toString().toUtf8() + '\n';
    // Room for the 19 bytes of the mark is held back from each line. With 100 bytes left, a line
    // of 81 goes out whole and leaves 19, just enough for the mark alone; a line of 82 is cut to
    // 81 and the mark makes it exactly 100.
    if (line.size() > budget - cut.size())
        line = line.left(qMax(0, budget - cut.size())) + cut;
    // A line that ends with the mark sets the budget to 0, which makes later calls return before
    // they convert their argument.
    budget = line.endsWith(cut) ? 0 : budget - line.size();
    // Written by its length, not as a terminated string, since a script's text may contain null
    // characters.
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    fflush(stderr);
    return QScriptValue(QScriptValue::UndefinedValue);
}

QScriptValue pacMyIpAddress(QScriptContext* context, QScriptEngine*, void* source)
{
    if (context->argumentCount() != 0)
        return context->throwError(QStringLiteral("myIpAddress takes no arguments"));
    // PAC scripts compare addresses with isInNet, which knows only IPv4.
    const QHostAddress localHost(QHostAddress::LocalHost);
    for (const QHostAddress& address : (*static_cast<const PacScriptEngine::AddressSource*>(source))()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != localHost)
            return QScriptValue(address.toString());
    }
    // With no address to give, the script gets undefined; handed on to isInNet, that becomes the
    // text "undefined" and counts as address 0.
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
    // Host names are not looked up: a name counts as 0 and so matches only where the masked
    // pattern is 0 too. A script that has a name passes it through dnsResolve first.
    const quint32 host = ipv4(context->argument(0).toString());
    const quint32 pattern = ipv4(context->argument(1).toString());
    const quint32 mask = ipv4(context->argument(2).toString());
    return QScriptValue((pattern & mask) == (host & mask));
}

QScriptValue pacShExpMatch(QScriptContext* context, QScriptEngine*)
{
    if (context->argumentCount() != 2)
        return context->throwError(QStringLiteral("shExpMatch takes two arguments"));
    // The text comes first and the pattern second. exactMatch wants the whole text covered:
    // "*.local" takes "printer.local" but not "printer.local.net". Case counts, so "Printer.LOCAL"
    // does not match either.
    const QRegExp pattern(context->argument(1).toString(), Qt::CaseSensitive, QRegExp::Wildcard);
    return QScriptValue(pattern.exactMatch(context->argument(0).toString()));
}

QScriptValue pacDnsResolve(QScriptContext* context, QScriptEngine*, void* lookup)
{
    if (context->argumentCount() != 1)
        return context->throwError(QStringLiteral("dnsResolve takes one arguments"));
    // `lookup` points to m_nameLookup. The default one uses QHostInfo::fromName, which blocks
    // until the resolver has answered, and the script stands still for that time.
    const auto& addressesOf = *static_cast<const PacScriptEngine::NameLookup*>(lookup);
    // The first IPv4 address in the order of the lookup is taken; IPv6 addresses are passed over,
    // as isInNet could not compare them.
    for (const QHostAddress& address : addressesOf(context->argument(0).toString())) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return QScriptValue(address.toString());
    }
    // A name without addresses and a name with IPv6 addresses only look the same to the script:
    // null, which isInNet reads as the text "null" and so as 0.
    return QScriptValue(QScriptValue::NullValue);
}

} // namespace

PacScriptEngine::PacScriptEngine()
    : m_engine(new QScriptEngine)
    , m_interfaceAddresses([] { return QNetworkInterface::allAddresses(); })
    , m_nameLookup([](const QString& name) { return QHostInfo::fromName(name).addresses(); })
{
    // Three of the functions are given the address of a member, so this object must stay at its
    // place in memory for as long as scripts can run. All are registered before the checks program
    // is evaluated, because that program wraps debug, isInNet, shExpMatch and dnsResolve as well
    // and skips a name that is not yet a function.
    QScriptValue global = m_engine->globalObject();
    global.setProperty(QStringLiteral("debug"), m_engine->newFunction(pacDebug, &m_debugBytesLeft));
    global.setProperty(QStringLiteral("myIpAddress"), m_engine->newFunction(pacMyIpAddress, &m_interfaceAddresses));
    global.setProperty(QStringLiteral("isInNet"), m_engine->newFunction(pacIsInNet));
    global.setProperty(QStringLiteral("shExpMatch"), m_engine->newFunction(pacShExpMatch));
    global.setProperty(QStringLiteral("dnsResolve"), m_engine->newFunction(pacDnsResolve, &m_nameLookup));
    // arg() puts 1048576 in place of the %1 at the end of the program, where it becomes `limit`.
    // Another percent sign followed by a digit in that text would be taken for a place marker too.
    m_engine->evaluate(QString::fromLatin1(kBuiltinChecksProgram).arg(kMaxBuiltinInput));
    // A failure is only logged: the object stays usable, with the replacements made up to that
    // point.
    if (m_engine->hasUncaughtException())
        qWarning("PAC built-in checks not installed: %s", qPrintable(m_engine->uncaughtException().toString()));
    m_engine->clearExceptions();
}

PacScriptEngine::~PacScriptEngine() = default;

void PacScriptEngine::setInterfaceAddresses(AddressSource source)
{
    // Assigned into the same member, so the pointer registered with myIpAddress stays valid and
    // its next call uses the new source.
    m_interfaceAddresses = std::move(source);
}

void PacScriptEngine::setNameLookup(NameLookup lookup)
{
    // As with the address source, the member keeps its address and dnsResolve uses the new lookup
    // from its next call.
    m_nameLookup = std::move(lookup);
}

void PacScriptEngine::evaluate(const QString& script)
{
    m_engine->evaluate(script, QString(), 1);
    // An error in the script is not reported here. What the script defined before it threw
    // remains, and if FindProxyForURL is missing, findProxyForUrl() answers NoFunction.
    m_engine->clearExceptions();
}

PacReply PacScriptEngine::findProxyForUrl(const QString& url, const QString& host)
{
    // The arguments live in a context of their own.
    QScriptContext* context = m_engine->pushContext();
    // The program passes its `this` on as the global object, and looks for FindProxyForURL there.
    context->setThisObject(m_engine->globalObject());
    // As variables of the pushed context the values never become part of the program's source, so
    // quotes or backslashes in a URL need no escaping. They go away with the context and leave the
    // script's own globals named url or host alone.
    context->activationObject().setProperty(QStringLiteral("url"), QScriptValue(url));
    context->activationObject().setProperty(QStringLiteral("host"), QScriptValue(host));
    // Compared inside the engine, so an overlong text is never copied into a QString. The length
    // counts UTF-16 units, as the check in PacReply::fromBytes does.
    context->activationObject().setProperty(QStringLiteral("maxLength"), QScriptValue(PacReply::MaxAnswerLength));
    const QScriptValue answer = m_engine->evaluate(QLatin1String(kFindProxyProgram));
    // Only a text is read: converting anything else could run script code.
    PacReply reply;
    // An empty text is an answer too; the program returns one when the result cannot be made a
    // text. Null, or an error from the evaluation itself, matches neither branch and leaves the
    // reply at its default, NoFunction.
    if (answer.isString()) {
        reply.kind = PacReply::Answer;
        reply.text = answer.toString();
    } else if (answer.isBool()) {
        // A boolean can only be the program's own mark for an overlong answer: if the script's
        // function returns false, String() has already made it the text "false".
        reply.kind = PacReply::TooLong;
    }
    // Pairs with pushContext() above; without it, later evaluations would run in this context and
    // see its url and host. The reply has been filled by now, so nothing is needed from the
    // context any more.
    m_engine->popContext();
    m_engine->clearExceptions();
    return reply;
}
