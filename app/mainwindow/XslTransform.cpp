#include "mainwindow/XslTransform.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QTextCodec>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Every document the style sheet asks for (document(), xsl:import,
// xsl:include) is refused: result pages are built from the two texts alone.
xmlDocPtr refuseDocument(const xmlChar*, xmlDictPtr, int, void*, xsltLoadType)
{
    return nullptr;
}

// What one transformation may spend. The library's debugger hook sees
// every instruction and template the transformation runs; it stops the
// transformation once the time is up.
struct Budget {
    QDeadlineTimer deadline;
    unsigned long steps = 0;
    bool exceeded = false;
};

void countStep(xmlNodePtr, xmlNodePtr, xsltTemplatePtr, xsltTransformContextPtr ctxt)
{
    auto* budget = ctxt ? static_cast<Budget*>(ctxt->_private) : nullptr;
    if (!budget)
        return;
    // Reading the clock every few steps keeps the hook cheap.
    if ((++budget->steps & 0x3F) == 0 && budget->deadline.hasExpired()) {
        budget->exceeded = true;
        ctxt->state = XSLT_STATE_STOPPED;
    }
}

// The layout libxslt expects for its three debugger callbacks.
struct DebuggerCallbacks {
    xsltHandleDebuggerCallback handler;
    xsltAddCallCallback add;
    xsltDropCallCallback drop;
};

bool initialiseOnce()
{
    static std::once_flag once;
    static bool hooked = false;
    std::call_once(once, [] {
        xmlInitParser();
        xsltSetLoaderFunc(refuseDocument);
        static DebuggerCallbacks callbacks = { countStep, nullptr, nullptr };
        hooked = xsltSetDebuggerCallbacks(3, &callbacks) == 0;
    });
    return hooked;
}

// Collects the messages of libxml2 and libxslt during one transformation.
struct Messages {
    QString text;
    void add(const QString& line)
    {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || text.size() > 2000)
            return;
        if (!text.isEmpty())
            text += "; ";
        text += trimmed;
    }
};

void structuredError(void* context, xmlErrorPtr error)
{
    if (context && error && error->message) {
        QString line = QString::fromUtf8(error->message);
        if (error->line > 0)
            line = QString("line %1: %2").arg(error->line).arg(line.trimmed());
        static_cast<Messages*>(context)->add(line);
    }
}

void genericError(void* context, const char* format, ...)
{
    if (!context || !format)
        return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    static_cast<Messages*>(context)->add(QString::fromUtf8(buffer));
}

// Routes the libraries' messages to `messages` for the lifetime of the
// object, then back to their defaults.
class MessageCapture
{
public:
    explicit MessageCapture(Messages* messages)
    {
        xmlSetStructuredErrorFunc(messages, structuredError);
        xmlSetGenericErrorFunc(messages, genericError);
        xsltSetGenericErrorFunc(messages, genericError);
    }
    ~MessageCapture()
    {
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
};

struct DocFree { void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); } };
struct StyleFree { void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); } };
struct PrefsFree { void operator()(xsltSecurityPrefsPtr prefs) const { xsltFreeSecurityPrefs(prefs); } };
struct ContextFree { void operator()(xsltTransformContextPtr ctxt) const { xsltFreeTransformContext(ctxt); } };
using Doc = std::unique_ptr<xmlDoc, DocFree>;
using Style = std::unique_ptr<xsltStylesheet, StyleFree>;
using Prefs = std::unique_ptr<xsltSecurityPrefs, PrefsFree>;
using Context = std::unique_ptr<xsltTransformContext, ContextFree>;

// The texts are Unicode already, so any encoding the document declares is
// overridden; no network, no DTD loading, no entity substitution.
constexpr int parseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

Doc parseText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return Doc(xmlReadMemory(utf8.constData(), utf8.size(), nullptr, "UTF-8", parseOptions));
}

bool fail(QString* why, const QString& reason, const Messages& messages)
{
    if (why)
        *why = messages.text.isEmpty() ? reason : reason + ": " + messages.text;
    return false;
}

} // namespace

bool transformXslt(const QString& source, const QString& xsl, QString& output, QString* why, int timeLimitMsecs)
{
    const bool hooked = initialiseOnce();
    output.clear();
    Messages messages;
    if (source.size() > maxXslInputChars)
        return fail(why, "result text too large", messages);
    if (xsl.size() > maxXslInputChars)
        return fail(why, "style sheet too large", messages);
    if (xsl.trimmed().isEmpty())
        return fail(why, "no style sheet", messages);

    MessageCapture capture(&messages);

    // Every page of a session comes through the same style sheet: the last
    // one compiled is kept for the next page of this thread.
    thread_local QString keptXsl;
    thread_local Style kept;
    if (!kept || keptXsl != xsl) {
        kept.reset();
        keptXsl.clear();
        Doc styleDoc = parseText(xsl);
        if (!styleDoc)
            return fail(why, "style sheet is not XML", messages);
        // The style sheet takes ownership of its document once parsed.
        Style style(xsltParseStylesheetDoc(styleDoc.get()));
        if (!style)
            return fail(why, "style sheet is not XSLT", messages);
        styleDoc.release();
        if (style->errors > 0)
            return fail(why, "style sheet has errors", messages);
        kept = std::move(style);
        keptXsl = xsl;
    }
    xsltStylesheet* const style = kept.get();

    Doc sourceDoc = parseText(source);
    if (!sourceDoc)
        return fail(why, "result text is not XML", messages);

    Prefs prefs(xsltNewSecurityPrefs());
    Context ctxt(xsltNewTransformContext(style, sourceDoc.get()));
    if (!prefs || !ctxt)
        return fail(why, "out of memory", messages);
    const xsltSecurityOption forbidden[] = {
        XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
        XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK };
    for (xsltSecurityOption option : forbidden)
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    if (xsltSetCtxtSecurityPrefs(prefs.get(), ctxt.get()) != 0)
        return fail(why, "unable to restrict the transformation", messages);
    if (!hooked)
        return fail(why, "unable to limit the transformation's time", messages);
    // Only this context reports its steps: the library's own switch stays off
    // for every other user of it in the process.
    Budget budget;
    budget.deadline.setRemainingTime(timeLimitMsecs);
    ctxt->_private = &budget;
    ctxt->debugStatus = XSLT_DEBUG_RUN;

    Doc result(xsltApplyStylesheetUser(style, sourceDoc.get(), nullptr, nullptr, nullptr, ctxt.get()));
    ctxt->_private = nullptr;
    if (budget.exceeded)
        return fail(why, QString("transformation stopped after %1 ms").arg(timeLimitMsecs), messages);
    if (!result || ctxt->state != XSLT_STATE_OK)
        return fail(why, "transformation failed", messages);

    xmlChar* buffer = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&buffer, &length, result.get(), style) != 0)
        return fail(why, "unable to write the transformation's output", messages);
    const QByteArray bytes(reinterpret_cast<const char*>(buffer), length);
    xmlFree(buffer);

    const xmlChar* encoding = nullptr;
    XSLT_GET_IMPORT_PTR(encoding, style, encoding);
    QTextCodec* codec = encoding ? QTextCodec::codecForName(reinterpret_cast<const char*>(encoding)) : nullptr;
    output = codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
    return true;
}
