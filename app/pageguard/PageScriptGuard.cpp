#include "pageguard/PageScriptGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSecurityOrigin>
#include <QWebSettings>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "log/ProcessMemory.h"
#include "pageguard/OutsidePageRecord.h"
#include "platform/OutsidePageVerdict.h"
#include "platform/RunClock.h"
#include "platform/WindowWatch.h"
#include "services/PageNetworkAccess.h"

namespace {

// Own pages still loading, and when the last one ended.
QSet<QObject*> g_ownLoading;
QElapsedTimer g_sinceOwnLoad;
constexpr qint64 kOwnLoadGraceMs = 1000;
constexpr qint64 kMemoryCheckMs = 100;
constexpr qint64 kLongRunUsecs = 50000;

// Read on every thread's events; the list itself only on the window's thread.
std::atomic<int> g_guardCount { 0 };

std::function<bool(const QString&)> g_held;
std::function<void(const QStringList&)> g_hold;
// The engine's shared work is charged to more than one page or frame now:
// a stop it causes cannot be told to be that page's, and holds nothing.
bool g_sharedCharge = false;

// A frame that asked for something or put elements into its document this
// long ago is still taken to be at work.
constexpr qint64 kWorkedMs = 2000;

// The frame (or, without one, the page) whose work the engine delivers now.
QPointer<QWebFrame> g_atWorkFrame;
QPointer<QWebPage> g_atWorkPage;

// The source of what a frame shows: a frame's own address is known to the
// engine only for loads the program began, so its document's origin.
QString frameSource(QWebFrame* frame)
{
    const QWebSecurityOrigin origin = frame->securityOrigin();
    QUrl url;
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    if (origin.port() > 0)
        url.setPort(origin.port());
    QString source = OutsidePageRecord::sourceOf(url);
    if (source.isEmpty())
        source = OutsidePageRecord::sourceOf(frame->requestedUrl());
    return source.isEmpty() ? OutsidePageRecord::sourceOf(frame->url()) : source;
}

std::vector<PageScriptGuard*>& guards()
{
    static std::vector<PageScriptGuard*> list;
    return list;
}

QElapsedTimer& monotonic()
{
    static QElapsedTimer started;
    if (!started.isValid())
        started.start();
    return started;
}

// Put in each frame before its own scripts: a check of the document that
// the program calls (as the window property named by the guard's token,
// which the page can neither replace nor remove) before the engine styles
// the document, and that runs itself before the styling at the end of the
// document's parsing and load. It keeps what it uses from the page's reach (bound at once,
// so a page that replaces a prototype's methods later changes nothing). It
// walks the document only when its element count changed, or a while
// after the last walk, and takes out each element deeper than the limit
// with what it holds; it answers whether it took anything out.
// A watcher of the document's changes would cost the page a walk up its
// ancestors at every change it makes.
const char kDocumentCheck[] = R"JS((function () {
  var limit = %1, token = '%2', markText = '%3';
  if (!window.Node || !window.HTMLCollection || !window.Document) return;
  // A window kept for the frame's next page keeps its first check, which
  // follows the window's document.
  if (Object.getOwnPropertyDescriptor(window, token)) return;
  var call = Function.prototype.call.bind(Function.prototype.call);
  function getter(proto, name) {
    var described = Object.getOwnPropertyDescriptor(proto, name);
    if (described && described.get) {
      var get = described.get;
      return function (node) { return call(get, node); };
    }
    return function (node) { return node[name]; };
  }
  var parentOf = getter(Node.prototype, 'parentNode');
  var firstChildOf = getter(Node.prototype, 'firstChild');
  var nextSiblingOf = getter(Node.prototype, 'nextSibling');
  var lengthOf = getter(HTMLCollection.prototype, 'length');
  var ownerOf = getter(Node.prototype, 'ownerDocument'), viewOf = getter(Document.prototype, 'defaultView');
  var startOf = window.Range ? getter(Range.prototype, 'startContainer') : null;
  var removeChild = Node.prototype.removeChild, now = Date.now;
  var byTagName = Document.prototype.getElementsByTagName;
  // The window's document is made after this runs, and again for each
  // page the frame loads.
  var described = Object.getOwnPropertyDescriptor(window, 'document');
  var documentGet = described && described.get;
  var documentOf = documentGet ? function () { return call(documentGet, window); } : function () { return window.document; };
  var root = null, all = null, lastCount = -1, lastWalk = 0;
  // The first element on each path deeper than the limit.
  function tooDeep() {
    var found = [], count = 0, node = root, depth = 0, child;
    for (;;) {
      child = depth <= limit ? firstChildOf(node) : null;
      if (child) { node = child; ++depth; if (depth > limit) found[count++] = node; continue; }
      while (node !== root && !nextSiblingOf(node)) { node = parentOf(node); --depth; }
      if (node === root) return found;
      node = nextSiblingOf(node);
      if (depth > limit) found[count++] = node;
    }
  }
  // In pieces of at most 256 levels, deepest first: the engine tells each
  // level of a piece by recursion that it left the document.
  function takeOut(top) {
    var node = top, depth = 0, child;
    for (;;) {
      while ((child = firstChildOf(node))) { node = child; ++depth; }
      for (;;) {
        var next = node === top ? null : nextSiblingOf(node), parent = parentOf(node);
        if (depth % 256 === 0 && parent) call(removeChild, parent, node);
        if (node === top || !parent) return;
        if (next) { node = next; break; }
        node = parent;
        --depth;
      }
    }
  }
  function check(force) {
    var current = documentOf();
    if (!current) return false;
    if (current !== root) {
      root = current;
      all = call(byTagName, root, '*');
      lastCount = -1;
    }
    var count = lengthOf(all), time = call(now, Date);
    if (!force && count === lastCount && time - lastWalk < 2000) return false;
    lastCount = count;
    lastWalk = time;
    var found = tooDeep();
    for (var i = 0; i < found.length; ++i) takeOut(found[i]);
    if (found.length) lastCount = lengthOf(all);
    return found.length > 0;
  }
  // The engine styles the document as its parsing ends and as it loads,
  // right after these events.
  var tookOut = false;
  function beforeStyling() { if (check()) tookOut = true; }
  // A script run as the page is parsed may have the parser style the
  // document before its parsing ends. So a run that puts elements in has
  // the document walked as it ends (a microtask), before the parser goes
  // on; it may have moved elements without changing their count.
  var apply = Function.prototype.call.bind(Function.prototype.apply);
  var later = null, queued = false;
  if (window.Promise) {
    var settled = call(window.Promise.resolve, window.Promise), then = window.Promise.prototype.then;
    later = function (run) { call(then, settled, run); };
  }
  // Another frame's document that a run put elements into: its own check
  // sees no change of its count when they were only moved, so it is asked
  // to walk it now.
  var others = [];
  function other(target) {
    var document = null;
    try {
      document = ownerOf(target) || target;
    } catch (e) {
      try { document = ownerOf(startOf(target)); } catch (e) { return; }
    }
    if (!document || document === documentOf()) return;
    for (var i = 0; i < others.length; ++i) if (others[i] === document) return;
    others[others.length] = document;
  }
  // True when it took anything out of them.
  function walkOthers() {
    var documents = others, found = false;
    others = [];
    for (var i = 0; i < documents.length; ++i) {
      try {
        var view = viewOf(documents[i]), walk = view && view[token];
        if (typeof walk === 'function' && call(walk, view, token)) found = true;
      } catch (e) {}
    }
    return found;
  }
  function afterRun() { queued = false; if (check(true)) tookOut = true; if (walkOthers()) tookOut = true; }
  // Tells the program, at once, which frame is at work.
  var console = window.console, log = console && console.log;
  function mark() { if (log) { try { call(log, console, markText); } catch (e) {} } }
  function inserting(target) {
    if (target) other(target);
    if (!queued && later) { queued = true; mark(); later(afterRun); }
  }
  function wrap(proto, name) {
    var described = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!described) return;
    if (typeof described.value === 'function') {
      var method = described.value;
      described.value = function () { inserting(this); return apply(method, this, arguments); };
    } else if (described.set) {
      var set = described.set;
      described.set = function (value) { inserting(this); call(set, this, value); };
    } else {
      return;
    }
    try { Object.defineProperty(proto, name, described); } catch (e) {}
  }
  var element = Element.prototype, range = window.Range && Range.prototype;
  var places = [[Node.prototype, ['appendChild', 'insertBefore', 'replaceChild']],
                [element, ['insertAdjacentElement', 'insertAdjacentHTML', 'innerHTML', 'outerHTML',
                           'before', 'after', 'replaceWith', 'append', 'prepend']],
                [window.HTMLElement && HTMLElement.prototype, ['innerHTML', 'outerHTML', 'insertAdjacentHTML']],
                [window.CharacterData && CharacterData.prototype, ['before', 'after', 'replaceWith']],
                [Document.prototype, ['append', 'prepend', 'execCommand']],
                [window.DocumentFragment && DocumentFragment.prototype, ['append', 'prepend']],
                [range, ['insertNode', 'surroundContents']]];
  for (var p = 0; p < places.length; ++p)
    for (var n = 0; n < places[p][1].length; ++n) wrap(places[p][0], places[p][1][n]);
  var listen = window.addEventListener;
  call(listen, window, 'DOMContentLoaded', beforeStyling, true);
  call(listen, window, 'load', beforeStyling, true);
  Object.defineProperty(window, token, { value: function (asked) {
    // Another frame's run put elements in: that frame tells the program.
    if (asked === token) return check(true);
    // Between runs: a run cut short by the engine's watchdog may have
    // dropped its queued check.
    queued = false;
    var answer = walkOthers();
    answer = check() || tookOut || answer;
    tookOut = false;
    return answer;
  } });
})();)JS";

// What kDocumentCheck does, without a script, for a page whose scripts are
// off. An element's depth counts from the document: the root element is at 1.
bool takeOutDeepElements(QWebFrame* frame, int limit)
{
    const QWebElement root = frame->documentElement();
    if (root.isNull())
        return false;
    std::vector<QWebElement> found;
    QWebElement node = root;
    int depth = 1;
    for (;;) {
        const QWebElement child = depth <= limit ? node.firstChild() : QWebElement();
        if (!child.isNull()) {
            node = child;
            if (++depth > limit)
                found.push_back(node);
            continue;
        }
        while (node != root && node.nextSibling().isNull()) {
            node = node.parent();
            --depth;
        }
        if (node == root)
            break;
        node = node.nextSibling();
        if (depth > limit)
            found.push_back(node);
    }
    // In pieces of at most 256 levels, deepest first, as the script does:
    // the engine tells each level of a piece by recursion that it left.
    for (const QWebElement& top : found) {
        node = top;
        depth = 0;
        for (bool done = false; !done;) {
            for (QWebElement child = node.firstChild(); !child.isNull(); child = node.firstChild()) {
                node = child;
                ++depth;
            }
            for (;;) {
                const QWebElement next = node == top ? QWebElement() : node.nextSibling();
                const QWebElement parent = node.parent();
                if (depth % 256 == 0 && !parent.isNull())
                    node.removeFromDocument();
                if (node == top || parent.isNull()) {
                    done = true;
                    break;
                }
                if (!next.isNull()) {
                    node = next;
                    break;
                }
                node = parent;
                --depth;
            }
        }
    }
    return !found.empty();
}

} // namespace

// Times the engine's own work on the window's thread: its shared timer (all
// pages' script timers, layout, parsing) and its network callbacks (scripts
// that run as they arrive). Each is delivered here, after the guarded
// pages' documents are checked, and charged afterwards.
struct EngineWork {
    static bool delivering;
    static qint64 lastMemoryCheck;
    // Turns of the event loop the engine's timers still wait for.
    static int turnsOwed;

    // The engine is built without type information, so the sanitizer's
    // check of the receiver's dynamic type cannot tell its objects apart.
    static __attribute__((no_sanitize("vptr"))) bool measure(void** data)
    {
        auto* receiver = static_cast<QObject*>(data[0]);
        auto* event = static_cast<QEvent*>(data[1]);
        if (!receiver || !event)
            return false;
        const QEvent::Type type = event->type();
        const bool view = receiver->isWidgetType() && receiver->inherits("QWebView");
        if (type != QEvent::Timer && type != QEvent::MetaCall && type != QEvent::Paint && !view)
            return false;
        if (g_guardCount.load(std::memory_order_relaxed) == 0)
            return false;
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() != application->thread() || delivering)
            return false;
        // A view lays its page out as it is resized and shown and before it
        // paints it; a page's answers are parsed as its replies' events
        // arrive. The watch of the window's thread counts that work when it
        // is for a guarded page, never for a page of the program's own.
        // A reply of a page's network access, or one it wraps (whose
        // request still names the frame that asked).
        QObject* replyPage = nullptr;
        QWebFrame* replyFrame = nullptr;
        if (!view && receiver->inherits("QNetworkReply")) {
            replyFrame = qobject_cast<QWebFrame*>(static_cast<QNetworkReply*>(receiver)->request().originatingObject());
            if (receiver->parent() && receiver->parent()->inherits("PageNetworkAccess"))
                replyPage = receiver->parent()->parent();
            else if (replyFrame)
                replyPage = replyFrame->page();
        }
        const bool pageReply = replyPage && guarded(replyPage);
        std::optional<WindowWatch::Work> work;
        if (view ? shownGuarded(receiver) : pageReply)
            work.emplace();
        if ((view && type != QEvent::Paint) || pageReply) {
            if (!work)
                return false;
            const PageScriptGuard::AtWork at(pageReply ? replyFrame : nullptr, view ? receiver : nullptr);
            delivering = pageReply;
            const RunClock run;
            *static_cast<bool*>(data[2]) = application->notify(receiver, event);
            const qint64 usecs = run.usecs();
            delivering = false;
            // A page's scripts may have run as its answer was parsed: the
            // handlers of replies that arrive together are charged one by
            // one, each to its page.
            if (pageReply) {
                checkDocuments();
                chargeReply(replyPage, usecs);
                if (usecs >= kLongRunUsecs)
                    waitForTheWindow();
            }
            return true;
        }
        if (view) {
            const PageScriptGuard::AtWork at(nullptr, receiver);
            checkDocuments();
            delivering = true;
            const RunClock painting;
            *static_cast<bool*>(data[2]) = application->notify(receiver, event);
            const qint64 usecs = painting.usecs();
            delivering = false;
            chargePainting(receiver, usecs);
            return true;
        }
        if (type == QEvent::Paint)
            return false;
        if (std::strncmp(receiver->metaObject()->className(), "WebCore::", 9) != 0)
            return false;
        // Its shared timer repeats until it is delivered.
        if (type == QEvent::Timer && turnsOwed > 0) {
            *static_cast<bool*>(data[2]) = true;
            return true;
        }
        // The engine styles and lays documents out from its timer, and
        // when a load ends, for every page at once: the watch counts it
        // whatever page loads meanwhile.
        work.emplace();
        checkDocuments();
        delivering = true;
        const RunClock run;
        *static_cast<bool*>(data[2]) = application->notify(receiver, event);
        const qint64 usecs = run.usecs();
        delivering = false;
        // What the run's own checks took out is told before its time.
        checkDocuments();
        charge(usecs);
        if (usecs >= kLongRunUsecs)
            waitForTheWindow();
        return true;
    }

    // After a long run the engine's next timer, due at once, waits for a
    // whole turn of the event loop, in which the window's events that came
    // meanwhile are handled. Nothing in Qt's glib dispatcher puts them
    // first: in one turn it hands out timers before the window system's
    // events, and a posted event puts timers back to their normal priority.
    // The first call is handed out in the next turn, the second in the one
    // after it.
    static void waitForTheWindow()
    {
        if (turnsOwed > 0)
            return;
        turnsOwed = 2;
        takeTurn();
    }

    static void takeTurn()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (--turnsOwed > 0)
                    takeTurn();
            },
            Qt::QueuedConnection);
    }

    // Painting a page from outside is its own work, whoever asked for it:
    // a page that scrolls or animates what is costly to paint holds the
    // window in pieces, each too short for the watch.
    static void chargePainting(const QObject* view, qint64 usecs)
    {
        for (const QPointer<PageScriptGuard>& guard : current()) {
            if (guard && guard->m_page->view() == view && !guard->ownPage()) {
                guard->chargePainting(monotonic().elapsed(), usecs, PageScriptGuard::limits());
                return;
            }
        }
    }

    static void chargeReply(const QObject* page, qint64 usecs)
    {
        const PageScriptGuard::Limits limits = PageScriptGuard::limits();
        for (const QPointer<PageScriptGuard>& guard : current()) {
            if (!guard || guard->m_page != page || guard->stopped())
                continue;
            if (!guard->ownPage() || !guard->chargeOutsideFrames(monotonic().elapsed(), usecs, limits))
                guard->charge(monotonic().elapsed(), usecs, limits);
            return;
        }
    }

    static bool ownPageWorks()
    {
        return !g_ownLoading.isEmpty() || (g_sinceOwnLoad.isValid() && g_sinceOwnLoad.elapsed() < kOwnLoadGraceMs);
    }

    // A page under a guard (`page` is a QWebPage, or null).
    static bool guarded(const QObject* page)
    {
        for (const PageScriptGuard* guard : guards()) {
            if (guard->m_page == page)
                return true;
        }
        return false;
    }

    // A view that shows a page under a guard.
    static bool shownGuarded(const QObject* view)
    {
        for (const PageScriptGuard* guard : guards()) {
            if (guard->m_page->view() == view)
                return true;
        }
        return false;
    }

    // A page's scripts may end another page while the list is walked.
    static std::vector<QPointer<PageScriptGuard>> current()
    {
        return std::vector<QPointer<PageScriptGuard>>(guards().begin(), guards().end());
    }

    static void checkDocuments()
    {
        delivering = true;
        for (const QPointer<PageScriptGuard>& guard : current()) {
            if (guard)
                guard->checkDocuments();
        }
        delivering = false;
    }

    static void charge(qint64 usecs)
    {
        const PageScriptGuard::Limits limits = PageScriptGuard::limits();
        const qint64 now = monotonic().elapsed();
        const bool ownPageWorks = EngineWork::ownPageWorks();
        const bool checkMemory = limits.memoryMB > 0 && now - lastMemoryCheck >= kMemoryCheckMs;
        const int privateKiB = checkMemory ? processPrivateKiB() : 0;
        if (checkMemory)
            lastMemoryCheck = now;
        // A page of the program's own that runs outside scripts (a look-up)
        // bears the engine's work only while no page from outside (nor a
        // frame from outside in a page of its own) has scripts on: the work
        // may well be theirs, and a budget must stop the page that spent
        // it, never the program's own.
        bool outsideRuns = false;
        bool thirdPartyRuns = false;
        for (const QPointer<PageScriptGuard>& guard : current()) {
            if (!guard || guard->stopped())
                continue;
            outsideRuns = outsideRuns || !guard->ownPage() || !guard->outsideFrames().empty();
            thirdPartyRuns = thirdPartyRuns || (!guard->ownPage() && !guard->m_servicePage && !guard->empty())
                             || (guard->ownPage() && !guard->outsideFrames().empty());
        }
        int bearers = 0;
        for (const QPointer<PageScriptGuard>& guard : current()) {
            if (!guard || guard->stopped() || guard->empty())
                continue;
            if (guard->ownPage())
                bearers += int(guard->outsideFrames().size());
            else if (!guard->m_servicePage || !thirdPartyRuns)
                ++bearers;
        }
        g_sharedCharge = bearers > 1;
        const auto shared = qScopeGuard([] { g_sharedCharge = false; });
        for (const QPointer<PageScriptGuard>& guard : current()) {
            // A page that was never given anything (the advert's while no
            // advert is shown) runs nothing of its own.
            if (!guard || guard->stopped() || guard->empty())
                continue;
            // A page of the service bears it only while no page of a third
            // party runs scripts: the work may well be theirs.
            if (guard->m_servicePage && thirdPartyRuns) {
                guard->forgive(privateKiB);
                continue;
            }
            if (guard->ownPage()) {
                // Frames from outside in it bear their own budget, as pages
                // from outside do.
                const bool framed = !ownPageWorks && guard->chargeOutsideFrames(now, usecs, limits);
                if (outsideRuns) {
                    guard->forgive(privateKiB);
                    continue;
                }
                if (framed) {
                    if (checkMemory)
                        guard->checkMemory(privateKiB, limits);
                    continue;
                }
            }
            if (!ownPageWorks)
                guard->charge(now, usecs, limits);
            if (checkMemory && !guard->stopped())
                guard->checkMemory(privateKiB, limits);
        }
    }
};

bool EngineWork::delivering = false;
qint64 EngineWork::lastMemoryCheck = 0;
int EngineWork::turnsOwed = 0;

PageScriptGuard::Limits PageScriptGuard::limits()
{
    Limits limits;
#if defined(__SANITIZE_ADDRESS__)
    limits.memoryMB = 0;
#endif
    const TestingSettings* testing = TestingSettings::instance();
    if (testing->webBudgetMsecs() > 0)
        limits.budgetMsecs = testing->webBudgetMsecs();
    if (testing->webWindowMsecs() > 0)
        limits.windowMsecs = testing->webWindowMsecs();
    if (testing->webMemoryMB() > 0)
        limits.memoryMB = testing->webMemoryMB();
    if (testing->webDomDepth() > 0)
        limits.domDepth = testing->webDomDepth();
    return limits;
}

PageScriptGuard::PageScriptGuard(QWebPage* page)
    : QObject(page), m_page(page), m_token(QByteArray::number(QRandomGenerator::system()->generate64(), 36))
{
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        QInternal::registerCallback(QInternal::EventNotifyCallback, &EngineWork::measure);
    }
    m_token.prepend("zeltoDocumentCheck_");
    m_baselineKiB = processPrivateKiB();
    guards().push_back(this);
    ++g_guardCount;
    g_ownLoading.remove(page);
    watchFrame(page->mainFrame());
    connect(page, &QWebPage::frameCreated, this, &PageScriptGuard::watchFrame);
    connect(page, &QWebPage::loadStarted, this, [this] {
        if (!m_stopped)
            m_baselineKiB = processPrivateKiB();
    });
    if (auto* access = qobject_cast<PageNetworkAccess*>(page->networkAccessManager()))
        access->setRequestGate([guard = QPointer<PageScriptGuard>(this)](const QNetworkRequest& request) {
            return !guard || guard->admit(request);
        });
    // A page that moves itself keeps the sources it had since the program
    // gave it its address.
    connect(page->mainFrame(), &QWebFrame::loadStarted, this, [this] {
        addSource(m_page->mainFrame(), OutsidePageRecord::sourceOf(m_page->mainFrame()->requestedUrl()));
        m_loading = true;
        publishSources();
    });
    connect(page->mainFrame(), &QWebFrame::loadFinished, this, [this] {
        m_previous.clear();
        std::vector<QWebFrame*> frames { m_page->mainFrame() };
        for (size_t i = 0; i < frames.size(); ++i) {
            addSource(frames[i], frameSource(frames[i]));
            for (QWebFrame* child : frames[i]->childFrames())
                frames.push_back(child);
        }
        m_loading = false;
        publishSources();
    });
}

PageScriptGuard::~PageScriptGuard()
{
    std::vector<PageScriptGuard*>& list = guards();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == this) {
            list.erase(it);
            --g_guardCount;
            break;
        }
    }
    publishSources();
}

void PageScriptGuard::setHeldSources(std::function<bool(const QString&)> held)
{
    g_held = std::move(held);
}

void PageScriptGuard::give(QWebPage* page, const QUrl& address)
{
    auto* guard = page ? page->findChild<PageScriptGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!guard)
        return;
    // The page on screen goes on until the new one has come.
    guard->m_previous = guard->sources();
    guard->m_sources.clear();
    guard->m_worked.clear();
    guard->m_inserted.clear();
    guard->m_given = OutsidePageRecord::sourceOf(address);
    publishSources();
}

QSet<QString> PageScriptGuard::sources() const
{
    QSet<QString> all;
    if (!m_given.isEmpty())
        all.insert(m_given);
    for (const QSet<QString>& frame : m_sources)
        all.unite(frame);
    return all;
}

bool PageScriptGuard::admit(const QNetworkRequest& request)
{
    const QString source = OutsidePageRecord::sourceOf(request.url());
    if (source.isEmpty())
        return true;
    if (g_held && g_held(source))
        return false;
    auto* frame = qobject_cast<QWebFrame*>(request.originatingObject());
    if (!frame || frame->page() != m_page)
        frame = m_page->mainFrame();
    addSource(frame, source);
    worked(frame);
    return true;
}

void PageScriptGuard::addSource(QWebFrame* frame, const QString& source)
{
    if (source.isEmpty())
        return;
    if (!m_sources.contains(frame) && frame) {
        // What a frame that is gone had stays the page's.
        connect(frame, &QObject::destroyed, this, [this, frame] {
            m_sources[nullptr].unite(m_sources.take(frame));
            m_worked.remove(frame);
            m_inserted.remove(frame);
            m_frameRuns.remove(frame);
        });
    }
    QSet<QString>& sources = m_sources[frame];
    if (!sources.contains(source)) {
        sources.insert(source);
        publishSources();
    }
}

void PageScriptGuard::worked(QWebFrame* frame, bool inserted)
{
    const qint64 now = monotonic().elapsed();
    bool news = false;
    if (inserted) {
        const auto lastInserted = m_inserted.constFind(frame);
        news = lastInserted == m_inserted.constEnd() || now - *lastInserted >= kWorkedMs;
        m_inserted[frame] = now;
    }
    const auto last = m_worked.constFind(frame);
    news = news || last == m_worked.constEnd() || now - *last >= kWorkedMs;
    m_worked[frame] = now;
    if (!news)
        return;
    publishSources();
    // When the mark is old, the others are named again.
    static QTimer* expiry = [] {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { publishSources(); });
        return timer;
    }();
    expiry->start(int(kWorkedMs) + 50);
}

PageScriptGuard::AtWork::AtWork(QWebFrame* frame, QObject* view)
{
    QWebPage* page = nullptr;
    for (const PageScriptGuard* guard : guards()) {
        if (frame ? guard->m_page == frame->page() : (view && guard->m_page->view() == view))
            page = guard->m_page;
    }
    if (!page)
        return;
    active = true;
    previousFrame = g_atWorkFrame;
    previousPage = g_atWorkPage;
    g_atWorkFrame = frame;
    g_atWorkPage = page;
    publishSources();
}

PageScriptGuard::AtWork::~AtWork()
{
    if (!active)
        return;
    g_atWorkFrame = previousFrame;
    g_atWorkPage = previousPage;
    publishSources();
}

bool PageScriptGuard::consoleMark(QWebPage* page, const QString& message)
{
    auto* guard = page ? page->findChild<PageScriptGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!guard)
        return false;
    const auto mark = guard->m_marks.constFind(message);
    if (mark == guard->m_marks.constEnd())
        return false;
    if (*mark)
        guard->worked(*mark, true);
    return true;
}

void PageScriptGuard::nameFrame(QWebFrame* frame, QSet<QString>& named) const
{
    if (!m_given.isEmpty())
        named.insert(m_given);
    named.unite(m_sources.value(frame));
}

void PageScriptGuard::nameAll(QSet<QString>& named) const
{
    named.unite(sources()).unite(m_previous);
}

void PageScriptGuard::publishSources()
{
    QSet<QString> named;
    // The frame whose work the engine delivers, else the frames that worked
    // last.
    if (g_atWorkPage) {
        for (const PageScriptGuard* guard : guards()) {
            if (guard->m_page != g_atWorkPage)
                continue;
            if (g_atWorkFrame)
                guard->nameFrame(g_atWorkFrame, named);
            else
                guard->nameAll(named);
        }
    }
    // Else a frame that put elements into its document: its layout is the
    // likeliest work.
    if (named.isEmpty()) {
        const qint64 now = monotonic().elapsed();
        for (const PageScriptGuard* guard : guards()) {
            for (auto it = guard->m_inserted.constBegin(); it != guard->m_inserted.constEnd(); ++it) {
                if (now - it.value() < kWorkedMs)
                    guard->nameFrame(it.key(), named);
            }
        }
    }
    // Where the work cannot be told apart, pages of third parties (the
    // advert, what a look-up page frames) are named first; a page of the
    // service only once a start without them held the window again.
    for (const bool service : { false, true }) {
        if (!named.isEmpty())
            break;
        const qint64 now = monotonic().elapsed();
        for (const PageScriptGuard* guard : guards()) {
            if (guard->m_servicePage != service)
                continue;
            for (auto it = guard->m_worked.constBegin(); it != guard->m_worked.constEnd(); ++it) {
                if (now - it.value() < kWorkedMs)
                    guard->nameFrame(it.key(), named);
            }
        }
        // Else a page at its load is the likelier cause; without one, any may be.
        if (!named.isEmpty())
            break;
        bool anyLoading = false;
        for (const PageScriptGuard* guard : guards())
            anyLoading = anyLoading
                         || (guard->m_servicePage == service && guard->m_loading && !guard->sources().isEmpty());
        for (const PageScriptGuard* guard : guards()) {
            if (guard->m_servicePage == service && (!anyLoading || guard->m_loading))
                guard->nameAll(named);
        }
    }
    // The addresses the program handed out come first: a record kept to a
    // number of lines keeps them.
    QSet<QString> given;
    for (const PageScriptGuard* guard : guards()) {
        if (!guard->m_given.isEmpty() && named.contains(guard->m_given))
            given.insert(guard->m_given);
    }
    QStringList first(given.begin(), given.end());
    first.sort();
    QStringList rest;
    for (const QString& source : named) {
        if (!given.contains(source))
            rest << source;
    }
    rest.sort();
    QByteArray lines;
    for (const QString& source : first + rest)
        lines += source.toUtf8() + '\n';
    OutsidePageVerdict::setSources(lines);
}

QSet<QString> PageScriptGuard::sourcesBelow(QWebFrame* frame) const
{
    QSet<QString> sources { frameSource(frame) };
    std::vector<QWebFrame*> below { frame };
    for (size_t i = 0; i < below.size(); ++i) {
        sources.unite(m_sources.value(below[i]));
        for (QWebFrame* child : below[i]->childFrames())
            below.push_back(child);
    }
    sources.remove(QString());
    // Never those of the page that frames it (a look-up page's service).
    if (frame != m_page->mainFrame()) {
        sources.subtract(m_sources.value(m_page->mainFrame()));
        sources.remove(m_given);
    }
    return sources;
}

void PageScriptGuard::emptyHeld(const QStringList& held)
{
    const auto heldOf = [&held](const QSet<QString>& sources) {
        for (const QString& source : held) {
            if (sources.contains(source))
                return source;
        }
        return QString();
    };
    if (ownPage()) {
        for (QWebFrame* frame : outsideFrames()) {
            const QString source = heldOf(sourcesBelow(frame));
            if (source.isEmpty())
                continue;
            AppLog::instance()->system()->warn(QStringLiteral("The frame %1 of the page %2 is emptied: its source %3 held the window")
                                                   .arg(frame->requestedUrl().toString(QUrl::RemoveQuery),
                                                        m_page->mainFrame()->url().toString(QUrl::RemoveQuery), source));
            frame->setUrl(QUrl(QStringLiteral("about:blank")));
        }
        return;
    }
    QSet<QString> sources = this->sources();
    sources.insert(OutsidePageRecord::sourceOf(m_page->mainFrame()->requestedUrl()));
    const QString source = heldOf(sources);
    if (source.isEmpty())
        return;
    // Its style and layout may hold the window with no script at all.
    AppLog::instance()->system()->warn("The page %1 is emptied: its source %2 held the window",
                                       m_page->mainFrame()->url().toString(QUrl::RemoveQuery), source);
    stop(QStringLiteral("its source held the window"), false);
    m_page->triggerAction(QWebPage::Stop);
    m_page->mainFrame()->setUrl(QUrl(QStringLiteral("about:blank")));
}

void PageScriptGuard::setServicePage(bool service)
{
    m_servicePage = service;
    publishSources();
}

void PageScriptGuard::watchFrame(QWebFrame* frame)
{
    QPointer<QWebFrame> watched(frame);
    // What the frame's check writes to the console as the frame puts
    // elements in: a text its page cannot read.
    const QString markText = QString::fromLatin1(m_token) + QLatin1Char('_')
                             + QString::number(QRandomGenerator::system()->generate64(), 36);
    m_marks.insert(markText, watched);
    connect(frame, &QObject::destroyed, this, [this, markText] { m_marks.remove(markText); });
    connect(frame, &QWebFrame::urlChanged, this, [this, watched](const QUrl& url) {
        if (watched)
            addSource(watched, OutsidePageRecord::sourceOf(url));
    });
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, watched, markText] {
        if (!watched || m_stopped)
            return;
        watched->evaluateJavaScript(QString::fromLatin1(kDocumentCheck)
                                        .arg(limits().domDepth)
                                        .arg(QString::fromLatin1(m_token), markText));
    });
}

std::vector<QWebFrame*> PageScriptGuard::outsideFrames() const
{
    std::vector<QWebFrame*> frames { m_page->mainFrame() }, outside;
    for (size_t i = 0; i < frames.size(); ++i) {
        for (QWebFrame* child : frames[i]->childFrames()) {
            if (!frameSource(child).isEmpty())
                outside.push_back(child);
            else
                frames.push_back(child);
        }
    }
    return outside;
}

bool PageScriptGuard::chargeOutsideFrames(qint64 nowMs, qint64 usecs, const Limits& limits)
{
    const std::vector<QWebFrame*> frames = outsideFrames();
    for (QWebFrame* frame : frames) {
        Ledger& charged = m_frameRuns[frame];
        charged.add(nowMs, usecs, limits.windowMsecs);
        if (charged.usecs <= qint64(limits.budgetMsecs) * 1000)
            continue;
        AppLog::instance()->system()->warn(QStringLiteral("The frame %1 of the page %2 was emptied: %3 ms of script in %4 ms")
                                               .arg(frame->requestedUrl().toString(QUrl::RemoveQuery),
                                                    m_page->mainFrame()->url().toString(QUrl::RemoveQuery))
                                               .arg(charged.usecs / 1000)
                                               .arg(limits.windowMsecs));
        m_frameRuns.remove(frame);
        if (!g_sharedCharge)
            holdSources(sourcesBelow(frame));
        // Not inside the engine's delivery: the frame's page goes on from
        // the event loop.
        QTimer::singleShot(0, frame, [frame] { frame->setUrl(QUrl(QStringLiteral("about:blank"))); });
    }
    return !frames.empty();
}

void PageScriptGuard::Ledger::add(qint64 nowMs, qint64 runUsecs, int windowMsecs)
{
    if (runUsecs > 0) {
        runs.emplace_back(nowMs, runUsecs);
        usecs += runUsecs;
    }
    while (!runs.empty() && runs.front().first <= nowMs - windowMsecs) {
        usecs -= runs.front().second;
        runs.pop_front();
    }
}

void PageScriptGuard::charge(qint64 nowMs, qint64 usecs, const Limits& limits)
{
    m_charged.add(nowMs, usecs, limits.windowMsecs);
    if (m_charged.usecs <= qint64(limits.budgetMsecs) * 1000)
        return;
    // What was painted counts within the window too.
    const qint64 paintMs = std::min(m_painted.usecs, m_charged.usecs) / 1000;
    stop(paintMs > 0 ? QStringLiteral("%1 ms of script and %2 ms of painting in %3 ms")
                           .arg(m_charged.usecs / 1000 - paintMs)
                           .arg(paintMs)
                           .arg(limits.windowMsecs)
                     : QStringLiteral("%1 ms of script in %2 ms").arg(m_charged.usecs / 1000).arg(limits.windowMsecs), !g_sharedCharge);
}

void PageScriptGuard::chargePainting(qint64 nowMs, qint64 usecs, const Limits& limits)
{
    m_painted.add(nowMs, usecs, limits.windowMsecs);
    if (!m_stopped) {
        const qint64 paintedUsecs = m_painted.usecs;
        charge(nowMs, usecs, limits);
        // Stopped by a budget spent mostly on painting: stopping its
        // scripts would leave every repaint as costly.
        if (!m_stopped || paintedUsecs * 2 <= qint64(limits.budgetMsecs) * 1000)
            return;
    } else if (m_painted.usecs <= qint64(limits.budgetMsecs) * 1000) {
        return;
    }
    // Stopped scripts do not stop an animation of its style: a page whose
    // painting alone passes the budget is emptied.
    AppLog::instance()->system()->warn(QStringLiteral("The page %1 is emptied: %2 ms of painting in %3 ms")
                                           .arg(m_page->mainFrame()->url().toString(QUrl::RemoveQuery))
                                           .arg(m_painted.usecs / 1000)
                                           .arg(limits.windowMsecs));
    m_painted.clear();
    // Not inside the engine's painting: the page is left from the event loop.
    QWebPage* page = m_page;
    QTimer::singleShot(0, page, [page] {
        page->triggerAction(QWebPage::Stop);
        page->mainFrame()->setUrl(QUrl(QStringLiteral("about:blank")));
    });
}

bool PageScriptGuard::empty() const
{
    return m_page->mainFrame()->url().isEmpty() && m_page->mainFrame()->requestedUrl().isEmpty();
}

bool PageScriptGuard::ownPage() const
{
    return m_page->mainFrame()->url().scheme() == QLatin1String("qrc");
}

void PageScriptGuard::forgive(int privateKiB)
{
    m_charged.clear();
    if (privateKiB > 0)
        m_baselineKiB = privateKiB;
}

void PageScriptGuard::checkMemory(int privateKiB, const Limits& limits)
{
    if (privateKiB <= 0)
        return;
    if (privateKiB < m_baselineKiB)
        m_baselineKiB = privateKiB;
    const qint64 grownKiB = qint64(privateKiB) - m_baselineKiB;
    if (grownKiB > qint64(limits.memoryMB) * 1024)
        stop(QStringLiteral("memory grew by %1 MB, more than %2 MB").arg(grownKiB / 1024).arg(limits.memoryMB));
}

void PageScriptGuard::stop(const QString& why, bool hold)
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_why = why;
    m_charged.clear();
    // Off in the page's settings: the engine asks them before every timer,
    // handler and call into the page's scripts.
    m_page->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    const QString address = m_page->mainFrame()->url().toString(QUrl::RemoveQuery);
    AppLog::instance()->system()->warn("Scripts of the page %1 stopped for good: %2", address, why);
    // Whatever stopped the page may have come before the check of its
    // documents; the engine would still style what is too deep.
    if (takeOutDeepDocuments())
        AppLog::instance()->system()->warn("Elements deeper than %1 levels were taken out of the page %2",
                                           QString::number(limits().domDepth), address);
    // Stopped once is enough: its sources are held, as a verdict's are.
    if (hold && !ownPage())
        holdSources(sources());
    emit scriptsStopped(why);
}

void PageScriptGuard::setHoldSources(std::function<void(const QStringList& sources)> hold)
{
    g_hold = std::move(hold);
}

void PageScriptGuard::holdSources(const QSet<QString>& sources) const
{
    if (!g_hold || sources.isEmpty())
        return;
    // The address the program handed out first.
    QStringList list;
    if (!m_given.isEmpty() && sources.contains(m_given))
        list << m_given;
    QStringList rest;
    for (const QString& source : sources) {
        if (source != m_given)
            rest << source;
    }
    rest.sort();
    g_hold(list + rest);
}

bool PageScriptGuard::takeOutDeepDocuments()
{
    const int limit = limits().domDepth;
    std::vector<QWebFrame*> frames { m_page->mainFrame() };
    bool tookOut = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        tookOut = takeOutDeepElements(frames[i], limit) || tookOut;
        for (QWebFrame* child : frames[i]->childFrames())
            frames.push_back(child);
    }
    return tookOut;
}

bool PageScriptGuard::checkDocuments()
{
    if (m_stopped)
        return false;
    const QString call = QStringLiteral("typeof window.%1 == 'function' && window.%1()").arg(QLatin1String(m_token));
    std::vector<QWebFrame*> frames { m_page->mainFrame() };
    bool tookOut = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        tookOut = frames[i]->evaluateJavaScript(call).toBool() || tookOut;
        for (QWebFrame* child : frames[i]->childFrames())
            frames.push_back(child);
    }
    if (tookOut)
        stop(QStringLiteral("an element deeper than %1 levels was taken out").arg(limits().domDepth));
    return tookOut;
}

void PageScriptGuard::ownPageLoading(QObject* page, bool loading)
{
    if (page->findChild<PageScriptGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    if (loading) {
        g_ownLoading.insert(page);
        return;
    }
    if (g_ownLoading.remove(page))
        g_sinceOwnLoad.start();
}

// Kept in this object, so that programs that use no web view need no WebKit.
#include "moc_PageScriptGuard.cpp"
