#include "pageguard/EngineWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <optional>

#include "log/ProcessMemory.h"
#include "pageguard/PageScriptGuard.h"
#include "pageguard/PageSources.h"
#include "pageguard/WorkLedger.h"
#include "platform/RunClock.h"
#include "platform/WindowTurns.h"
#include "platform/WindowWatch.h"
#include "services/PageNetworkAccess.h"

namespace {

// Own pages still loading, and when the last one ended.
QSet<QObject*> g_ownLoading;
QElapsedTimer g_sinceOwnLoad;
constexpr qint64 kOwnLoadGraceMs = 1000;
constexpr qint64 kLongRunUsecs = 50000;

// Read on every thread's events; the list itself only on the window's thread.
std::atomic<int> g_guardCount { 0 };

bool g_sharedCharge = false;
// The sources every bearer of a shared charge has.
QSet<QString> g_sharedSources;

std::vector<PageScriptGuard*>& guards()
{
    static std::vector<PageScriptGuard*> list;
    return list;
}

} // namespace

bool EngineWork::delivering = false;
qint64 EngineWork::memoryKiB = 0;

namespace {

// The run of the engine's work under way, whose memory is settled piece by
// piece: the page it works for (a reply's, a view's), the frame whose
// reply it delivers, and the frame whose timer's script runs now.
bool g_inRun = false;
QPointer<const QObject> g_running;
QPointer<QWebFrame> g_runFrame;
QPointer<QWebFrame> g_scriptFrame;

// What the run took, charged as it ends.
struct Share {
    QPointer<PageScriptGuard> guard;
    QPointer<QWebFrame> frame;
    bool whole;
    qint64 kib;
    // Of a page that bears it whole, the frames of it that spent it.
    std::vector<QPointer<QWebFrame>> told;
};
std::vector<Share> g_shares;

} // namespace

void EngineWork::add(PageScriptGuard* guard)
{
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        QInternal::registerCallback(QInternal::EventNotifyCallback, &EngineWork::measure);
        WindowTurns::setRunner(&EngineWork::runPutOff);
        PageSources::setScriptHook(&EngineWork::scriptMark);
    }
    guards().push_back(guard);
    ++g_guardCount;
    // What came before a page was guarded is no page's.
    memoryKiB = 0;
    g_ownLoading.remove(guard->m_page);
}

void EngineWork::remove(PageScriptGuard* guard)
{
    std::vector<PageScriptGuard*>& list = guards();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == guard) {
            list.erase(it);
            --g_guardCount;
            break;
        }
    }
}

void EngineWork::ownPageLoading(QObject* page, bool loading)
{
    if (loading) {
        g_ownLoading.insert(page);
        return;
    }
    if (g_ownLoading.remove(page))
        g_sinceOwnLoad.start();
}

bool EngineWork::sharedCharge()
{
    return g_sharedCharge;
}

QSet<QString> EngineWork::sharedSources()
{
    return g_sharedSources;
}

bool EngineWork::measure(void** data)
{
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!receiver || !event)
        return false;
    const QEvent::Type type = event->type();
    // Types are asked through the meta-object: QObject::inherits is inlined
    // from Qt's headers, where the sanitizer's check is not turned off.
    const bool view = receiver->isWidgetType() && receiver->metaObject()->inherits(&QWebView::staticMetaObject);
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
    bool* handled = static_cast<bool*>(data[2]);
    if (!view && deliverReply(receiver, [&] { *handled = application->notify(receiver, event); }))
        return true;
    std::optional<WindowWatch::Work> work;
    if (view) {
        if (shownGuarded(receiver))
            work.emplace();
        const PageSources::AtWork at(nullptr, receiver);
        QPointer<QWebPage> shown;
        for (PageScriptGuard* guard : guards()) {
            if (guard->m_page->view() == receiver)
                shown = guard->m_page;
        }
        if (type != QEvent::Paint) {
            if (!work)
                return false;
            // The memory the engine takes as it styles and lays out the
            // page a view shows (a view resized or shown) is that page's.
            delivering = true;
            beginRun(shown);
            *handled = application->notify(receiver, event);
            endRun(shown != nullptr);
            delivering = false;
            return true;
        }
        checkDocuments();
        delivering = true;
        beginRun(shown);
        const RunClock painting;
        *handled = application->notify(receiver, event);
        const qint64 usecs = painting.usecs();
        // Painting a view of the program's own takes nothing of a page's.
        endRun(shown != nullptr);
        delivering = false;
        chargePainting(receiver, usecs);
        return true;
    }
    if (type == QEvent::Paint)
        return false;
    if (std::strncmp(receiver->metaObject()->className(), "WebCore::", 9) != 0)
        return false;
    // After a long run its next timer, due at once, waits for the
    // window's events; the shared timer repeats until it is delivered.
    if (type == QEvent::Timer && WindowTurns::owed()) {
        *static_cast<bool*>(data[2]) = true;
        return true;
    }
    // The engine styles and lays documents out from its timer, and
    // when a load ends, for every page at once: the watch counts it
    // whatever page loads meanwhile.
    work.emplace();
    checkDocuments();
    delivering = true;
    beginRun(nullptr);
    // What marks came before the run are none of it.
    PageSources::takeMarks();
    const qint64 startNsecs = RunClock::read();
    const RunClock run;
    *static_cast<bool*>(data[2]) = application->notify(receiver, event);
    const qint64 usecs = run.usecs();
    const std::vector<Span> pieces = spans(startNsecs, RunClock::read(), nullptr);
    endRun(true);
    delivering = false;
    // What the run's own checks took out is told before its time.
    checkDocuments();
    charge(usecs, pieces);
    if (usecs >= kLongRunUsecs)
        WindowTurns::owe();
    return true;
}

bool EngineWork::deliverReply(QObject* receiver, const std::function<void()>& deliver)
{
    // A reply of a page's network access, or one it wraps (whose request
    // still names the frame that asked).
    if (!receiver->metaObject()->inherits(&QNetworkReply::staticMetaObject))
        return false;
    QObject* replyPage = nullptr;
    auto* replyFrame = qobject_cast<QWebFrame*>(static_cast<QNetworkReply*>(receiver)->request().originatingObject());
    if (receiver->parent() && receiver->parent()->metaObject()->inherits(&PageNetworkAccess::staticMetaObject))
        replyPage = receiver->parent()->parent();
    else if (replyFrame)
        replyPage = replyFrame->page();
    if (!replyPage || !guarded(replyPage))
        return false;
    const WindowWatch::Work work;
    const PageSources::AtWork at(replyFrame);
    delivering = true;
    beginRun(replyPage, replyFrame);
    PageSources::takeMarks();
    const qint64 startNsecs = RunClock::read();
    const RunClock run;
    deliver();
    const qint64 usecs = run.usecs();
    const std::vector<Span> pieces = spans(startNsecs, RunClock::read(), replyFrame);
    endRun(true);
    delivering = false;
    checkDocuments();
    chargeReply(replyPage, usecs, pieces);
    if (usecs >= kLongRunUsecs)
        WindowTurns::owe();
    return true;
}

void EngineWork::runPutOff(QObject* context, const std::function<void()>& call)
{
    if (delivering || !deliverReply(context, call))
        call();
}

// Painting a page from outside is its own work, whoever asked for it:
// a page that scrolls or animates what is costly to paint holds the
// window in pieces, each too short for the watch.
void EngineWork::chargePainting(const QObject* view, qint64 usecs)
{
    for (const QPointer<PageScriptGuard>& guard : current()) {
        if (guard && guard->m_page->view() == view && !guard->ownPage()) {
            guard->chargePainting(WorkLedger::nowMs(), usecs, PageScriptGuard::limits());
            return;
        }
    }
}

std::vector<EngineWork::Span> EngineWork::spans(qint64 startNsecs, qint64 endNsecs, QWebFrame* first)
{
    const std::vector<PageSources::Mark> marks = PageSources::takeMarks();
    std::vector<Span> pieces;
    if (startNsecs < 0 || endNsecs < startNsecs)
        return pieces;
    QPointer<QWebFrame> owner = first;
    qint64 from = startNsecs;
    for (const PageSources::Mark& mark : marks) {
        if (mark.cpuNsecs < 0)
            return {};
        const qint64 at = std::clamp(mark.cpuNsecs, from, endNsecs);
        if (owner)
            pieces.push_back(Span { owner, (at - from) / 1000 });
        owner = mark.frame;
        from = at;
    }
    if (owner)
        pieces.push_back(Span { owner, (endNsecs - from) / 1000 });
    return pieces;
}

std::vector<std::pair<QWebFrame*, qint64>> EngineWork::sharesOf(const PageScriptGuard* guard, qint64 usecs,
                                                                const std::vector<Span>& pieces)
{
    std::vector<std::pair<QWebFrame*, qint64>> shares;
    qint64 told = 0;
    for (const Span& piece : pieces) {
        if (piece.frame && piece.frame->page() == guard->m_page) {
            shares.emplace_back(piece.frame, piece.usecs);
            told += piece.usecs;
        }
    }
    if (usecs > told) {
        const std::vector<QWebFrame*> lately = guard->framesAtWork({});
        if (lately.empty())
            shares.emplace_back(nullptr, usecs - told);
        for (QWebFrame* frame : lately)
            shares.emplace_back(frame, (usecs - told) / qint64(lately.size()));
    }
    return shares;
}

void EngineWork::chargeReply(const QObject* page, qint64 usecs, const std::vector<Span>& pieces)
{
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    for (const QPointer<PageScriptGuard>& guard : current()) {
        if (!guard || guard->m_page != page || guard->stopped())
            continue;
        if (!guard->ownPage() || !guard->chargeOutsideFrames(WorkLedger::nowMs(), usecs, limits))
            guard->charge(WorkLedger::nowMs(), usecs, limits, sharesOf(guard, usecs, pieces));
        return;
    }
}

bool EngineWork::ownPageWorks()
{
    return !g_ownLoading.isEmpty() || (g_sinceOwnLoad.isValid() && g_sinceOwnLoad.elapsed() < kOwnLoadGraceMs);
}

bool EngineWork::guarded(const QObject* page)
{
    for (const PageScriptGuard* guard : guards()) {
        if (guard->m_page == page)
            return true;
    }
    return false;
}

bool EngineWork::shownGuarded(const QObject* view)
{
    for (const PageScriptGuard* guard : guards()) {
        if (guard->m_page->view() == view)
            return true;
    }
    return false;
}

std::vector<QPointer<PageScriptGuard>> EngineWork::current()
{
    return std::vector<QPointer<PageScriptGuard>>(guards().begin(), guards().end());
}

void EngineWork::checkDocuments()
{
    delivering = true;
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    for (const QPointer<PageScriptGuard>& guard : current()) {
        if (!guard)
            continue;
        // The walk of a page's documents costs what they make it cost: it
        // counts against that page's budget.
        const RunClock walk;
        guard->checkDocuments();
        const qint64 usecs = walk.usecs();
        if (!guard || guard->stopped() || guard->empty())
            continue;
        // In a page of the program's own, its frames from outside bear it.
        if (!guard->ownPage() || !guard->chargeOutsideFrames(WorkLedger::nowMs(), usecs, limits))
            guard->charge(WorkLedger::nowMs(), usecs, limits);
    }
    delivering = false;
}

void EngineWork::charge(qint64 usecs, const std::vector<Span>& pieces)
{
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    const qint64 now = WorkLedger::nowMs();
    const bool ownPageWorks = EngineWork::ownPageWorks();
    // A page of the program's own that runs outside scripts (a look-up)
    // bears the engine's work only while no page from outside (nor a
    // frame from outside in a page of its own) has scripts on: the work
    // may well be theirs, and a budget must stop the page that spent
    // it, never the program's own.
    bool outsideRuns = false;
    bool thirdPartyRuns = false;
    // A page from outside whose scripts are stopped but that still shows
    // its document may well be what the engine works for (an animation of
    // its style): it bears the work first.
    bool stoppedShown = false;
    for (const QPointer<PageScriptGuard>& guard : current()) {
        stoppedShown = stoppedShown || (guard && guard->stoppedAndShown());
        if (!guard || guard->stopped())
            continue;
        outsideRuns = outsideRuns || !guard->ownPage() || !guard->outsideFrames().empty();
        thirdPartyRuns = thirdPartyRuns || (!guard->ownPage() && !guard->servicePage() && !guard->empty())
                         || (guard->ownPage() && !guard->outsideFrames().empty());
    }
    int bearers = 0;
    QSet<QString> common;
    const auto bear = [&bearers, &common](const QSet<QString>& sources) {
        if (bearers++ == 0)
            common = sources;
        else
            common.intersect(sources);
    };
    for (const QPointer<PageScriptGuard>& guard : current()) {
        if (!guard || guard->stopped() || guard->empty())
            continue;
        if (guard->ownPage()) {
            for (QWebFrame* frame : guard->outsideFrames())
                bear(guard->m_sources->below(frame));
        } else if (!guard->servicePage() || !thirdPartyRuns) {
            bear(guard->sources());
        }
    }
    g_sharedCharge = bearers > 1;
    // Shared only with frames of the same source: that source spent it.
    g_sharedSources = bearers > 1 ? common : QSet<QString>();
    const auto shared = qScopeGuard([] {
        g_sharedCharge = false;
        g_sharedSources.clear();
    });
    for (const QPointer<PageScriptGuard>& guard : current()) {
        if (guard && guard->stoppedAndShown()) {
            if (!ownPageWorks)
                guard->chargeStopped(now, usecs, limits);
            continue;
        }
        // A page that was never given anything (the advert's while no
        // advert is shown) runs nothing of its own.
        if (!guard || guard->stopped() || guard->empty())
            continue;
        // A page of the service bears it only while no page of a third
        // party runs scripts, nor one stopped is still shown: the work may
        // well be theirs.
        if (guard->servicePage() && (thirdPartyRuns || stoppedShown)) {
            guard->forgive();
            continue;
        }
        if (guard->ownPage()) {
            // Frames from outside in it bear their own budget, as pages
            // from outside do.
            const bool framed = !ownPageWorks && guard->chargeOutsideFrames(now, usecs, limits);
            if (outsideRuns || stoppedShown) {
                guard->forgive();
                continue;
            }
            if (framed)
                continue;
        }
        if (!ownPageWorks)
            guard->charge(now, usecs, limits, sharesOf(guard, usecs, pieces));
    }
}

PageScriptGuard* EngineWork::guardOf(const QObject* page)
{
    for (PageScriptGuard* guard : guards()) {
        if (guard->m_page == page)
            return guard;
    }
    return nullptr;
}

void EngineWork::beginRun(const QObject* running, QWebFrame* frame)
{
    // The frames named as they ran between runs go: this run names its own.
    PageSources::takeRan();
    // What came between runs is nobody's.
    settleMemory(false);
    g_inRun = true;
    g_running = running;
    g_runFrame = frame;
    g_scriptFrame = nullptr;
}

void EngineWork::endRun(bool charge)
{
    settleMemory(charge);
    // The shares charged in the run, now that it is over.
    std::vector<Share> shares;
    shares.swap(g_shares);
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    // All of the run is told first, then the bound is looked at: a page
    // stopped holds the frames that spent most over the whole run.
    PageScriptGuard::Limits unbounded = limits;
    unbounded.memoryMB = std::numeric_limits<int>::max();
    for (const Share& share : shares) {
        if (!share.guard || !(share.whole || share.frame))
            continue;
        // A frame gone since leaves its share to the page.
        std::vector<QWebFrame*> told;
        for (const QPointer<QWebFrame>& frame : share.told) {
            if (frame)
                told.push_back(frame);
        }
        share.guard->bearMemory(share.frame, share.kib, unbounded, told);
    }
    for (const Share& share : shares) {
        if (share.guard && (share.whole || share.frame))
            share.guard->bearMemory(share.frame, 0, limits);
    }
    PageSources::takeRan();
    g_inRun = false;
    g_running = nullptr;
    g_runFrame = nullptr;
    g_scriptFrame = nullptr;
}

void EngineWork::scriptMark(QWebFrame* frame, bool begins)
{
    // What the run took up to here is charged as the script begins or
    // ends: to the script that ran, or to the engine's own work. Its page
    // is stopped, if need be, once the run is over, not inside its script.
    if (g_inRun)
        settleMemory(true);
    g_scriptFrame = begins ? frame : nullptr;
}

void EngineWork::settleMemory(bool inRun)
{
    const PageScriptGuard::Limits limits = PageScriptGuard::limits();
    if (limits.memoryMB <= 0)
        return;
    const int kib = processPrivateKiB();
    if (kib <= 0)
        return;
    const qint64 grown = memoryKiB > 0 ? qint64(kib) - memoryKiB : 0;
    memoryKiB = kib;
    const std::vector<QPointer<PageScriptGuard>> all = current();
    if (grown < 0) {
        // What the process gave back comes off each share.
        qint64 borne = 0;
        for (const QPointer<PageScriptGuard>& guard : all)
            borne += guard ? guard->memoryBorne() : 0;
        if (borne <= 0)
            return;
        const double keep = std::max(0.0, double(borne + grown) / double(borne));
        for (const QPointer<PageScriptGuard>& guard : all) {
            if (guard)
                guard->shrinkMemory(keep);
        }
        return;
    }
    if (!inRun || grown == 0)
        return;
    struct Bearer {
        QPointer<PageScriptGuard> guard;
        QPointer<QWebFrame> frame;
        bool whole;
        // Of a page that bears it whole, its frame that ran.
        std::vector<QWebFrame*> ran;
    };
    std::vector<Bearer> bearers;
    const auto bear = [&bearers](PageScriptGuard* guard, QWebFrame* frame, QWebFrame* ran = nullptr) {
        for (Bearer& bearer : bearers) {
            if (bearer.guard == guard && bearer.frame == frame) {
                if (ran)
                    bearer.ran.push_back(ran);
                return;
            }
        }
        bearers.push_back(Bearer { guard, frame, frame == nullptr, {} });
        if (ran)
            bearers.back().ran.push_back(ran);
    };
    // A frame's timer script that runs now, else the frame whose reply the
    // run delivers, bears it.
    for (QWebFrame* frame : { g_scriptFrame.data(), g_runFrame.data() }) {
        PageScriptGuard* guard = frame ? guardOf(frame->page()) : nullptr;
        if (guard && bearers.empty())
            bear(guard, guard->m_sources->outsideFrameOf(frame), frame);
    }
    // A run for one page (its reply, the painting of its view) is that
    // page's.
    const QObject* running = g_running.data();
    if (bearers.empty() && running) {
        if (PageScriptGuard* guard = guardOf(running)) {
            for (QWebFrame* frame : guard->m_sources->outsideFrames())
                bear(guard, frame);
            if (bearers.empty())
                bear(guard, nullptr);
        }
    }
    // Else the engine's own work (style, layout, animations), for whom it
    // cannot tell, never a script's that ran beside it: a page of the
    // program's own that loads has it; else third parties bear it first.
    if (bearers.empty()) {
        if (ownPageWorks())
            return;
        for (const QPointer<PageScriptGuard>& guard : all) {
            if (!guard || guard->empty())
                continue;
            if (!guard->ownPage() && !guard->servicePage())
                bear(guard, nullptr);
            for (QWebFrame* frame : guard->m_sources->outsideFrames())
                bear(guard, frame);
        }
        for (const QPointer<PageScriptGuard>& guard : all) {
            if (bearers.empty() && guard && !guard->empty() && !guard->stopped())
                bear(guard, nullptr);
        }
    }
    if (bearers.empty())
        return;
    const qint64 share = grown / qint64(bearers.size());
    for (const Bearer& bearer : bearers) {
        if (!bearer.guard)
            continue;
        // Of a page that bears it whole, the frames it is told to (whom
        // a stop holds): the one that ran, else those that put elements
        // in lately.
        std::vector<QPointer<QWebFrame>> told;
        if (!bearer.frame) {
            for (QWebFrame* frame : bearer.guard->framesAtWork(bearer.ran))
                told.emplace_back(frame);
        }
        g_shares.push_back(Share { bearer.guard, bearer.frame, bearer.whole, share, told });
    }
}
