#include "mainwindow/XslTransform.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTextCodec>

#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "mainwindow/XslSheetCache.h"

namespace {

// Every document the style sheet asks for (document(), xsl:import,
// xsl:include) is refused: result pages are built from the two texts alone.
xmlDocPtr refuseDocument(const xmlChar*, xmlDictPtr, int, void*, xsltLoadType)
{
    return nullptr;
}

// Whether the program is ending, and on which thread: from then on the
// libraries' own state is torn down.
std::atomic_int ending(0);   // 0 running, 1 being marked, 2 marked
std::thread::id endingThread;

void markProgramEnding()
{
    int running = 0;
    if (!ending.compare_exchange_strong(running, 1))
        return;
    endingThread = std::this_thread::get_id();
    ending.store(2, std::memory_order_release);
}

// A transformation left running on a thread of its own when the program
// ends goes no further: stopping it would free its trees through the
// libraries' state that the end tears down. The thread sleeps until the
// process is gone.
[[noreturn]] void stayUntilTheEnd()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

bool programEnding()
{
    return ending.load(std::memory_order_acquire) == 2;
}

// XPath work one instruction may do. An expression cannot be stopped
// halfway, so this is what keeps a single expression (nested axes over a
// large document) from running long past the time limit.
constexpr unsigned long xpathOpsPerStep = 1000 * 1000;

// What one transformation may spend. The library's debugger hook sees
// every instruction and template the transformation runs; the expression
// functions that make strings, the variable look-ups that copy them and
// the creation of every node are counted too. Once the time or the limits
// are spent, or the caller gives up, the transformation is stopped.
struct Budget {
    enum Reason { None, Time, Strings, Tree, Cancelled };

    Budget(const XslLimits& limits, const std::atomic_bool* cancelled)
        : limits(limits), cancelled(cancelled)
    {
        deadline.setRemainingTime(limits.timeMsecs);
    }

    // True while the transformation may go on; stops it otherwise.
    bool check()
    {
        if (programEnding()) {
            if (std::this_thread::get_id() != endingThread)
                stayUntilTheEnd();
            stop(Cancelled);
        }
        if (reason == None) {
            if (cancelled && cancelled->load(std::memory_order_relaxed))
                stop(Cancelled);
            else if (deadline.hasExpired())
                stop(Time);
        }
        return reason == None;
    }
    bool addString(qint64 bytes)
    {
        stringBytes += bytes;
        if (stringBytes > limits.stringBytes)
            stop(Strings);
        return check();
    }
    void addNode(qint64 bytes)
    {
        treeBytes += bytes;
        if (++treeNodes > limits.treeNodes || treeBytes > limits.treeBytes)
            stop(Tree);
        // Copying a large tree is one instruction: the clock is read
        // between its nodes too.
        else if ((treeNodes & 0xFF) == 0)
            check();
    }
    void stop(Reason why)
    {
        if (reason == None)
            reason = why;
        if (ctxt)
            ctxt->state = XSLT_STATE_STOPPED;
    }

    const XslLimits limits;
    const std::atomic_bool* const cancelled;
    QDeadlineTimer deadline;
    xsltTransformContextPtr ctxt = nullptr;
    xmlXPathVariableLookupFunc lookup = nullptr;
    void* lookupData = nullptr;
    qint64 stringBytes = 0;
    qint64 treeNodes = 0;
    qint64 treeBytes = 0;
    Reason reason = None;
};

// The budget of the transformation running on this thread.
thread_local Budget* runningBudget = nullptr;

void countStep(xmlNodePtr, xmlNodePtr, xsltTemplatePtr, xsltTransformContextPtr ctxt)
{
    auto* budget = ctxt ? static_cast<Budget*>(ctxt->_private) : nullptr;
    if (!budget || !budget->check())
        return;
    // Text written next to the last text node grows that node in place,
    // where no node is created.
    if (budget->treeBytes + ctxt->lasttuse > budget->limits.treeBytes)
        budget->stop(Budget::Tree);
    if (ctxt->xpathCtxt)
        ctxt->xpathCtxt->opCount = 0;
}

void countNode(xmlNodePtr node)
{
    Budget* budget = runningBudget;
    if (!budget || !node)
        return;
    const bool hasText = node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE
                         || node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
    budget->addNode(hasText && node->content ? xmlStrlen(node->content) : 0);
}

// The string on top of the expression's stack counts against the budget.
void countResult(xmlXPathParserContextPtr ctxt)
{
    Budget* budget = runningBudget;
    if (!budget || !ctxt || ctxt->error != XPATH_EXPRESSION_OK)
        return;
    const xmlXPathObjectPtr top = ctxt->value;
    if (top && top->type == XPATH_STRING && top->stringval && !budget->addString(xmlStrlen(top->stringval)))
        xmlXPathErr(ctxt, XPATH_MEMORY_ERROR);
}

template <xmlXPathFunction Original>
void countedFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    Original(ctxt, nargs);
    countResult(ctxt);
}

// concat() is the one that grows: its string is refused before it is made.
void countedConcat(xmlXPathParserContextPtr ctxt, int nargs)
{
    Budget* budget = runningBudget;
    if (budget && ctxt && nargs > 0 && ctxt->valueNr >= nargs) {
        qint64 bytes = 0;
        for (int i = ctxt->valueNr - nargs; i < ctxt->valueNr; ++i) {
            const xmlXPathObjectPtr arg = ctxt->valueTab[i];
            if (arg && arg->type == XPATH_STRING && arg->stringval)
                bytes += xmlStrlen(arg->stringval);
        }
        if (!budget->addString(bytes)) {
            xmlXPathErr(ctxt, XPATH_MEMORY_ERROR);
            return;
        }
    }
    xmlXPathConcatFunction(ctxt, nargs);
}

// The expression functions that answer a new string.
void countStringFunctions(xmlXPathContextPtr xpath)
{
    const struct { const char* name; xmlXPathFunction function; } counted[] = {
        { "concat", countedConcat },
        { "string", countedFunction<xmlXPathStringFunction> },
        { "substring", countedFunction<xmlXPathSubstringFunction> },
        { "substring-before", countedFunction<xmlXPathSubstringBeforeFunction> },
        { "substring-after", countedFunction<xmlXPathSubstringAfterFunction> },
        { "normalize-space", countedFunction<xmlXPathNormalizeFunction> },
        { "translate", countedFunction<xmlXPathTranslateFunction> },
    };
    for (const auto& row : counted) {
        const auto* name = reinterpret_cast<const xmlChar*>(row.name);
        xmlXPathRegisterFunc(xpath, name, nullptr);
        xmlXPathRegisterFunc(xpath, name, row.function);
    }
}

// Every reference to a variable copies its value: a long string passed on
// through deep recursion is as costly as one built anew.
xmlXPathObjectPtr countedLookup(void* data, const xmlChar* name, const xmlChar* uri)
{
    auto* budget = static_cast<Budget*>(data);
    xmlXPathObjectPtr value = budget->lookup(budget->lookupData, name, uri);
    if (value && value->type == XPATH_STRING && value->stringval
        && !budget->addString(xmlStrlen(value->stringval))) {
        xmlXPathFreeObject(value);
        return nullptr;
    }
    return value;
}

// Counts the nodes created on this thread while it lives.
class NodeCounting
{
public:
    explicit NodeCounting(Budget* budget)
    {
        runningBudget = budget;
        previous = xmlRegisterNodeDefault(countNode);
    }
    ~NodeCounting()
    {
        xmlRegisterNodeDefault(previous);
        runningBudget = nullptr;
    }

private:
    xmlRegisterNodeFunc previous = nullptr;
};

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

void addFormatted(Messages* messages, const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    messages->add(QString::fromUtf8(buffer));
}

void genericError(void* context, const char* format, ...)
{
    if (!context || !format)
        return;
    va_list args;
    va_start(args, format);
    addFormatted(static_cast<Messages*>(context), format, args);
    va_end(args);
}

// The messages of the transformation running on this thread. The XSLT
// library has one message hook for the whole process: it is set once to
// this thread's collector, while libxml2 keeps its hooks per thread.
thread_local Messages* runningMessages = nullptr;

void xsltMessage(void*, const char* format, ...)
{
    if (!runningMessages || !format)
        return;
    va_list args;
    va_start(args, format);
    addFormatted(runningMessages, format, args);
    va_end(args);
}

// Routes the libraries' messages to `messages` for the lifetime of the
// object, then back to their defaults.
class MessageCapture
{
public:
    explicit MessageCapture(Messages* messages)
    {
        runningMessages = messages;
        xmlSetStructuredErrorFunc(messages, structuredError);
        xmlSetGenericErrorFunc(messages, genericError);
    }
    ~MessageCapture()
    {
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        runningMessages = nullptr;
    }
};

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
        xsltInit();
        xsltSetLoaderFunc(refuseDocument);
        xsltSetGenericErrorFunc(nullptr, xsltMessage);
        static DebuggerCallbacks callbacks = { countStep, nullptr, nullptr };
        hooked = xsltSetDebuggerCallbacks(3, &callbacks) == 0;
        // Before the libraries' own clean-up, which runs later at exit.
        qAddPostRoutine(markProgramEnding);
        std::atexit(markProgramEnding);
    });
    return hooked;
}

const char* reasonText(Budget::Reason reason)
{
    switch (reason) {
    case Budget::Strings: return "transformation stopped: its strings outgrew their limit";
    case Budget::Tree: return "transformation stopped: its page outgrew its limit";
    case Budget::Cancelled: return "transformation abandoned";
    default: return "";
    }
}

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

QString withMessages(const QString& reason, const Messages& messages)
{
    return messages.text.isEmpty() ? reason : reason + ": " + messages.text;
}

bool fail(QString* why, const QString& reason, const Messages& messages)
{
    if (why)
        *why = withMessages(reason, messages);
    return false;
}

// How deep entities may refer to entities in a value being measured; the
// parser refuses loops, this keeps the count from following one.
constexpr int maxEntityNesting = 64;

// Characters of a value as the compiler reads it: its text with the
// entities it refers to expanded. Every reference counts one more, so that
// references to empty entities are counted too. Stops once past `cap`.
qint64 valueChars(xmlDocPtr doc, xmlNodePtr node, qint64 cap, int nesting = 0)
{
    qint64 chars = 0;
    for (; node && chars <= cap; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            chars += node->content ? xmlStrlen(node->content) : 0;
        } else if (node->type == XML_ENTITY_REF_NODE) {
            ++chars;
            const xmlEntityPtr entity = xmlGetDocEntity(doc, node->name);
            if (!entity)
                continue;
            if (nesting >= maxEntityNesting)
                return cap + 1;
            chars += entity->children ? valueChars(doc, entity->children, cap - chars, nesting + 1)
                                      : (entity->content ? xmlStrlen(entity->content) : 0);
        }
    }
    return chars;
}

// Why compiling the sheet would cost more than the limits allow; empty
// when it would not.
QString beyondSheetLimits(xmlDocPtr doc, const XslLimits& limits)
{
    qint64 elements = 0;
    qint64 total = 0;
    for (xmlNodePtr node = doc->children; node;) {
        if (node->type == XML_ELEMENT_NODE) {
            if (++elements > limits.sheetElements)
                return QString("more than %1 elements").arg(limits.sheetElements);
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                const qint64 chars = valueChars(doc, attribute->children, limits.sheetAttributeChars);
                if (chars > limits.sheetAttributeChars)
                    return QString("an attribute longer than %1 characters").arg(limits.sheetAttributeChars);
                total += chars;
                if (total > limits.sheetTotalAttributeChars)
                    return QString("attributes of more than %1 characters in all").arg(limits.sheetTotalAttributeChars);
            }
            // Only elements are entered: an entity reference's children are
            // its declaration.
            if (node->children) {
                node = node->children;
                continue;
            }
        }
        while (node && !node->next)
            node = node->parent && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
        if (node)
            node = node->next;
    }
    return QString();
}

// The sheet compiled of `xsl`, measured first; null with the reason in
// `why` when it is beyond the limits or no XSLT.
XslSheetCache::Sheet compileSheet(const QString& xsl, const XslLimits& limits, const Messages& messages,
                                  QString& why)
{
    Doc styleDoc = parseText(xsl);
    if (!styleDoc) {
        why = withMessages("style sheet is not XML", messages);
        return nullptr;
    }
    const QString beyond = beyondSheetLimits(styleDoc.get(), limits);
    if (!beyond.isEmpty()) {
        why = "style sheet refused: " + beyond;
        return nullptr;
    }
    // The style sheet takes ownership of its document once parsed.
    Style style(xsltParseStylesheetDoc(styleDoc.get()));
    if (!style) {
        why = withMessages("style sheet is not XSLT", messages);
        return nullptr;
    }
    styleDoc.release();
    if (style->errors > 0) {
        why = withMessages("style sheet has errors", messages);
        return nullptr;
    }
    return XslSheetCache::Sheet(style.release(), StyleFree());
}

QString stoppedAfter(const XslLimits& limits)
{
    return QString("transformation stopped after %1 ms").arg(limits.timeMsecs);
}

} // namespace

void prepareXsltTransforms()
{
    initialiseOnce();
}

bool transformXslt(const QString& source, const QString& xsl, QString& output, QString* why, int timeLimitMsecs)
{
    XslLimits limits;
    limits.timeMsecs = timeLimitMsecs;
    return transformXslt(source, xsl, output, why, limits);
}

bool transformXslt(const QString& source, const QString& xsl, QString& output, QString* why,
                   const XslLimits& limits, const std::atomic_bool* cancelled)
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
    Doc sourceDoc = parseText(source);
    if (!sourceDoc)
        return fail(why, "result text is not XML", messages);

    // The compile is part of the page's time.
    Budget budget(limits, cancelled);
    const auto stopped = [&] {
        const QString reason = budget.reason == Budget::Time ? stoppedAfter(limits) : reasonText(budget.reason);
        return fail(why, reason, messages);
    };

    QString compileWhy;
    const XslSheetCache::Sheet kept = XslSheetCache::shared().sheet(
        xsl, limits,
        [&](QString& reason) {
            // The reason is kept with the sheet: nothing of this page's text.
            messages.text.clear();
            return compileSheet(xsl, limits, messages, reason);
        },
        [&budget] { return budget.check(); }, compileWhy);
    // Given up while it waited for another thread's compile.
    if (budget.reason != Budget::None)
        return stopped();
    if (!kept) {
        if (why)
            *why = compileWhy;
        return false;
    }
    // Its compile, or the wait for another thread's, may have been what ran
    // past the time. A page given up meanwhile stops at its first step.
    if (budget.deadline.hasExpired()) {
        budget.stop(Budget::Time);
        return stopped();
    }
    xsltStylesheet* const style = kept.get();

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
    budget.ctxt = ctxt.get();
    ctxt->_private = &budget;
    ctxt->debugStatus = XSLT_DEBUG_RUN;
    xsltSetTransformErrorFunc(ctxt.get(), &messages, genericError);
    xmlXPathContextPtr xpath = ctxt->xpathCtxt;
    if (!xpath || !xpath->varLookupFunc)
        return fail(why, "unable to limit the transformation's strings", messages);
    countStringFunctions(xpath);
    budget.lookup = xpath->varLookupFunc;
    budget.lookupData = xpath->varLookupData;
    xmlXPathRegisterVariableLookup(xpath, countedLookup, &budget);
    xpath->opLimit = xpathOpsPerStep;
    xpath->opCount = 0;

    Doc result;
    {
        NodeCounting counting(&budget);
        result.reset(xsltApplyStylesheetUser(style, sourceDoc.get(), nullptr, nullptr, nullptr, ctxt.get()));
    }
    // Its last step may have been the one that ran past the time.
    budget.check();
    ctxt->_private = nullptr;
    if (budget.reason != Budget::None)
        return stopped();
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
