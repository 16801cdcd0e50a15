/*
 * Bounds the window thread's time and the memory a web page may take. EngineWork reports time,
 * painting and memory here; time is summed over a moving window and memory since the last load
 * began, and passing a limit turns the page's scripts off, blanks the page or blanks one frame. A
 * page from the program's resources (qrc) is treated apart: its outside frames can be charged and
 * emptied singly, and its own stop holds no sources. Beside the totals, shares per frame are kept
 * to decide which sources a stop holds, and these must be read before the stop clears them.
 */
#include "pageguard/PageScriptGuard.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <algorithm>
#include <deque>
#include <iterator>

#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "log/ProcessMemory.h"
#include "pageguard/DocumentCheck.h"
#include "pageguard/EngineWork.h"
#include "pageguard/OutsidePageRecord.h"
#include "pageguard/PageSources.h"
#include "services/PageNetworkAccess.h"

namespace {

// Shared by the guards of all pages. Until they are set, no request is refused and no source is
// held.
std::function<bool(const QString&)> g_held;
std::function<void(const QStringList&)> g_hold;

} // namespace

PageScriptGuard::Limits PageScriptGuard::limits()
{
    Limits limits;
#if defined(__SANITIZE_ADDRESS__)
    limits.memoryMB = 0;
#endif
    // A testing value of zero or less leaves the limit as it stands. The limits are put together
    // at each call, not kept.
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
    : QObject(page),
      m_page(page),
      m_token(QByteArray::number(QRandomGenerator::system()->generate64(), 36)),
      m_sources(std::make_unique<PageSources>(page))
{
    // A number in base 36 may begin with a digit; the prefix makes the token begin with a letter.
    // It must be complete before watchFrame hands it to the frame's script, as checkDocuments
    // later looks with the same token.
    m_token.prepend("zeltoDocumentCheck_");
    EngineWork::add(this);
    connect(m_sources.get(), &PageSources::frameGone, this, [this](QWebFrame* frame) {
        m_frameRuns.remove(frame);
        m_frameGrownKiB.remove(frame);
        // What a frame that is gone spent is its page's.
        const WorkLedger spent = m_spentBy.take(frame);
        // The runs of both ledgers are merged in order and their sums added: 300 ms of the frame
        // and 200 ms of the page become 500 ms under the null key. Otherwise a page could shed its
        // share of the work by removing the frame that did it.
        if (!spent.runs.empty()) {
            WorkLedger& page = m_spentBy[nullptr];
            std::deque<std::pair<qint64, qint64>> runs;
            std::merge(page.runs.begin(), page.runs.end(), spent.runs.begin(), spent.runs.end(),
                       std::back_inserter(runs));
            page.runs.swap(runs);
            page.usecs += spent.usecs;
        }
        const qint64 grown = m_grownBy.take(frame);
        if (grown > 0)
            m_grownBy[nullptr] += grown;
    });
    watchFrame(page->mainFrame());
    connect(page, &QWebPage::frameCreated, this, &PageScriptGuard::watchFrame);
    connect(page, &QWebPage::loadStarted, this, [this] {
        // Memory is counted anew for each load, but the time ledgers are not cleared: a page that
        // reloads itself gets no new time budget.
        if (!m_stopped) {
            m_grownKiB = 0;
            m_frameGrownKiB.clear();
            m_grownBy.clear();
        }
    });
    if (auto* access = qobject_cast<PageNetworkAccess*>(page->networkAccessManager()))
        access->setRequestGate([guard = QPointer<PageScriptGuard>(this)](const QNetworkRequest& request) {
            return !guard || guard->admit(request);
        });
}

PageScriptGuard::~PageScriptGuard()
{
    // Its sources (m_sources) stop being named as they go, after this.
    EngineWork::remove(this);
}

void PageScriptGuard::setHeldSources(std::function<bool(const QString&)> held)
{
    g_held = std::move(held);
}

void PageScriptGuard::give(QWebPage* page, const QUrl& address)
{
    // The guard is made as a direct child of its page, so it is looked up there; a page without
    // one is left alone.
    auto* guard = page ? page->findChild<PageScriptGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!guard)
        return;
    guard->m_sources->give(address);
}

QSet<QString> PageScriptGuard::sources() const
{
    return m_sources->all();
}

bool PageScriptGuard::admit(const QNetworkRequest& request)
{
    const QString source = OutsidePageRecord::sourceOf(request.url());
    // Addresses that are not http or https have no source; they pass without being noted.
    if (source.isEmpty())
        return true;
    if (g_held && g_held(source))
        return false;
    auto* frame = qobject_cast<QWebFrame*>(request.originatingObject());
    // A request that names no frame, or a frame of another page, is put down to the main frame.
    if (!frame || frame->page() != m_page)
        frame = m_page->mainFrame();
    m_sources->add(frame, source);
    m_sources->worked(frame);
    return true;
}

bool PageScriptGuard::consoleMark(QWebPage* page, const QString& message)
{
    auto* guard = page ? page->findChild<PageScriptGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return guard && guard->m_sources->mark(message);
}

void PageScriptGuard::emptyHeld(const QStringList& held)
{
    // Answers the first of `held`, in its order, that is among `sources`, or an empty string when
    // none is.
    const auto heldOf = [&held](const QSet<QString>& sources) {
        for (const QString& source : held) {
            if (sources.contains(source))
                return source;
        }
        return QString();
    };
    if (ownPage()) {
        for (QWebFrame* frame : outsideFrames()) {
            const QString source = heldOf(m_sources->below(frame));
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
    // While a load is under way, the address asked for may not yet be the one shown, so its source
    // is added by hand.
    sources.insert(OutsidePageRecord::sourceOf(m_page->mainFrame()->requestedUrl()));
    const QString source = heldOf(sources);
    if (source.isEmpty())
        return;
    // Its style and layout may hold the window with no script at all.
    AppLog::instance()->system()->warn("The page %1 is emptied: its source %2 held the window",
                                       m_page->mainFrame()->url().toString(QUrl::RemoveQuery), source);
    // Scripts go off before the page is left, so none can run during the change. No hold is asked
    // for, because the source came in as one already held.
    stop(QStringLiteral("its source held the window"), false);
    m_page->triggerAction(QWebPage::Stop);
    m_page->mainFrame()->setUrl(QUrl(QStringLiteral("about:blank")));
}

void PageScriptGuard::setServicePage(bool service)
{
    m_sources->setService(service);
}

void PageScriptGuard::watchFrame(QWebFrame* frame)
{
    QPointer<QWebFrame> watched(frame);
    const QString markText = m_sources->watch(frame, m_token);
    // The engine clears the window object for each new document before the page's scripts run, so
    // the check is in place ahead of them. After a stop no script is put in any more.
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, watched, markText] {
        if (!watched || m_stopped)
            return;
        watched->evaluateJavaScript(DocumentCheck::script(limits().domDepth, m_token, markText));
    });
}

// Walks down from the main frame, but not below a frame with a source of its own: if outside frame
// A contains B, only A is listed, and B goes with it when A is emptied. The loop uses an index
// because the list grows while it is walked.
std::vector<QWebFrame*> PageScriptGuard::outsideFrames() const
{
    std::vector<QWebFrame*> frames { m_page->mainFrame() }, outside;
    for (size_t i = 0; i < frames.size(); ++i) {
        for (QWebFrame* child : frames[i]->childFrames()) {
            if (!PageSources::frameSource(child).isEmpty())
                outside.push_back(child);
            else
                frames.push_back(child);
        }
    }
    return outside;
}

// Each outside frame is charged the whole run, not a part: with three frames, a run of 40 ms adds
// 40 ms to each. The answer tells whether there was such a frame to charge.
bool PageScriptGuard::chargeOutsideFrames(qint64 nowMs, qint64 usecs, const Limits& limits)
{
    const std::vector<QWebFrame*> frames = outsideFrames();
    for (QWebFrame* frame : frames) {
        WorkLedger& charged = m_frameRuns[frame];
        charged.add(nowMs, usecs, limits.windowMsecs);
        if (charged.usecs <= qint64(limits.budgetMsecs) * 1000)
            continue;
        AppLog::instance()->system()->warn(QStringLiteral("The frame %1 of the page %2 was emptied: %3 ms of script in %4 ms")
                                               .arg(frame->requestedUrl().toString(QUrl::RemoveQuery),
                                                    m_page->mainFrame()->url().toString(QUrl::RemoveQuery))
                                               .arg(charged.usecs / 1000)
                                               .arg(limits.windowMsecs));
        // Removed only after the log line, which still reads through `charged`. The frame starts
        // with an empty ledger if it is charged again.
        m_frameRuns.remove(frame);
        // Shared work cannot be pinned on this frame, so only those of its sources that all the
        // bearers have in common are held.
        if (!EngineWork::sharedCharge())
            holdSources(m_sources->below(frame));
        else
            holdSources(m_sources->below(frame).intersect(EngineWork::sharedSources()));
        // Not inside the engine's delivery: the frame's page goes on from
        // the event loop.
        QTimer::singleShot(0, frame, [frame] { frame->setUrl(QUrl(QStringLiteral("about:blank"))); });
    }
    return !frames.empty();
}

void PageScriptGuard::charge(qint64 nowMs, qint64 usecs, const Limits& limits, const Shares& shares)
{
    m_charged.add(nowMs, usecs, limits.windowMsecs);
    // The total above decides on a stop; these shares only decide whose sources it holds. A page
    // of the program's own holds none and so keeps no shares.
    if (!ownPage()) {
        if (shares.empty())
            m_spentBy[nullptr].add(nowMs, usecs, limits.windowMsecs);
        for (const auto& [frame, share] : shares)
            m_spentBy[frame].add(nowMs, share, limits.windowMsecs);
    }
    if (m_charged.usecs <= qint64(limits.budgetMsecs) * 1000)
        return;
    const bool wasStopped = m_stopped;
    // Whom it holds is known before the stop forgets what was spent.
    const QSet<QString> spent = ownPage() ? QSet<QString>() : spentBy(timeSpent(nowMs, limits.windowMsecs));
    // What was painted counts within the window too.
    const qint64 paintMs = std::min(m_painted.usecs, m_charged.usecs) / 1000;
    stop(paintMs > 0 ? QStringLiteral("%1 ms of script and %2 ms of painting in %3 ms")
                           .arg(m_charged.usecs / 1000 - paintMs)
                           .arg(paintMs)
                           .arg(limits.windowMsecs)
                     : QStringLiteral("%1 ms of script in %2 ms").arg(m_charged.usecs / 1000).arg(limits.windowMsecs),
         false);
    // A stop by the engine's shared work holds only what all its bearers have.
    if (!ownPage() && !wasStopped)
        holdSources(EngineWork::sharedCharge() ? QSet<QString>(spent).intersect(EngineWork::sharedSources()) : spent);
}

QHash<QWebFrame*, qint64> PageScriptGuard::timeSpent(qint64 nowMs, int windowMsecs)
{
    QHash<QWebFrame*, qint64> spent;
    for (auto it = m_spentBy.begin(); it != m_spentBy.end(); ++it) {
        // A charge of nothing brings each ledger up to `nowMs`, so that the shares are compared
        // over the same window.
        it.value().add(nowMs, 0, windowMsecs);
        spent.insert(it.key(), it.value().usecs);
    }
    return spent;
}

// Only compares addresses and does not look into `frame`, so it may be asked about a frame that
// has been deleted.
bool PageScriptGuard::hasFrame(const QWebFrame* frame) const
{
    std::vector<QWebFrame*> frames { m_page->mainFrame() };
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == frame)
            return true;
        for (QWebFrame* child : frames[i]->childFrames())
            frames.push_back(child);
    }
    return false;
}

// Keeps the frames of this page, each once and in the order they ran. If none is left, the frames
// that put elements in lately stand in for them. The entries of `ran` must be null or alive, as
// their page is asked for.
std::vector<QWebFrame*> PageScriptGuard::framesAtWork(const std::vector<QWebFrame*>& ran) const
{
    std::vector<QWebFrame*> frames;
    for (QWebFrame* frame : ran) {
        if (frame && frame->page() == m_page && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    return frames.empty() ? m_sources->insertedLately() : frames;
}

QSet<QString> PageScriptGuard::spentBy(const QHash<QWebFrame*, qint64>& spent) const
{
    std::vector<std::pair<qint64, QWebFrame*>> shares;
    for (auto it = spent.constBegin(); it != spent.constEnd(); ++it) {
        // A frame gone since is its page's.
        if (it.value() > 0)
            shares.emplace_back(it.value(), it.key() && hasFrame(it.key()) ? it.key() : nullptr);
    }
    std::sort(shares.begin(), shares.end(),
              [](const std::pair<qint64, QWebFrame*>& a, const std::pair<qint64, QWebFrame*>& b) {
                  return a.first > b.first;
              });
    QSet<QString> held;
    for (const auto& [share, frame] : shares) {
        // Shares of at least half the largest count: of 900, 500 and 400 ms the first two are
        // named, since twice 400 is less than 900. The list is sorted, so the first one too small
        // ends the search.
        if (share * 2 < shares.front().first)
            break;
        // Work that no frame can be told to is the page's: all its sources.
        if (!frame)
            return sources();
        held.unite(m_sources->named(frame));
    }
    // If the frames found have no named source, all the page's sources are answered rather than
    // none.
    return held.isEmpty() ? sources() : held;
}

void PageScriptGuard::chargePainting(qint64 nowMs, qint64 usecs, const Limits& limits)
{
    m_painted.add(nowMs, usecs, limits.windowMsecs);
    if (!m_stopped) {
        const qint64 paintedUsecs = m_painted.usecs;
        // No frame is named here, so the painting counts as work of the page as a whole when
        // sources are chosen.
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
    emptyLater();
}

void PageScriptGuard::chargeStopped(qint64 nowMs, qint64 usecs, const Limits& limits)
{
    // stop cleared this ledger, so the budget now measures only the work that came after the
    // scripts went off.
    m_charged.add(nowMs, usecs, limits.windowMsecs);
    if (m_charged.usecs <= qint64(limits.budgetMsecs) * 1000)
        return;
    // No script of its own runs: the engine's work is its style and layout
    // (an animation that restyles its elements at each step).
    AppLog::instance()->system()->warn(QStringLiteral("The page %1 is emptied: %2 ms of the engine's work in %3 ms "
                                                      "after its scripts were stopped")
                                           .arg(m_page->mainFrame()->url().toString(QUrl::RemoveQuery))
                                           .arg(m_charged.usecs / 1000)
                                           .arg(limits.windowMsecs));
    m_charged.clear();
    emptyLater();
}

bool PageScriptGuard::stoppedAndShown() const
{
    // A page being emptied, or already blank, is not counted as shown, so it is not taken for one
    // that still costs work.
    if (!m_stopped || m_emptying || ownPage() || empty())
        return false;
    const QUrl shown = m_page->mainFrame()->url();
    return !shown.isEmpty() && shown.toString() != QLatin1String("about:blank");
}

void PageScriptGuard::emptyLater()
{
    // Until the blank page is in, the engine's work is no longer its.
    m_emptying = true;
    QPointer<PageScriptGuard> guard(this);
    // The page is the timer's context, so the call is dropped if the page goes first. The guard is
    // tested only after the new address is set, since it may have gone by then.
    QTimer::singleShot(0, m_page, [guard, page = m_page] {
        page->triggerAction(QWebPage::Stop);
        page->mainFrame()->setUrl(QUrl(QStringLiteral("about:blank")));
        if (guard)
            guard->m_emptying = false;
    });
}

bool PageScriptGuard::empty() const
{
    // A page whose first load is under way has an address asked for and is not empty, even though
    // it shows none yet.
    return m_page->mainFrame()->url().isEmpty() && m_page->mainFrame()->requestedUrl().isEmpty();
}

bool PageScriptGuard::ownPage() const
{
    // Judged by the address shown at the moment of the call, so the answer can change as the page
    // moves on.
    return m_page->mainFrame()->url().scheme() == QLatin1String("qrc");
}

bool PageScriptGuard::servicePage() const
{
    return m_sources->service();
}

// Forgives time only: painting, memory and the ledgers of outside frames stay, and a stop is not
// lifted.
void PageScriptGuard::forgive()
{
    m_charged.clear();
    m_spentBy.clear();
}

void PageScriptGuard::bearMemory(QWebFrame* frame, qint64 kib, const Limits& limits, const std::vector<QWebFrame*>& ran)
{
    const qint64 boundKiB = qint64(limits.memoryMB) * 1024;
    // Without a frame the growth is the whole page's and may stop it; with one, only that frame is
    // measured and emptied, and the page keeps its scripts.
    if (!frame) {
        m_grownKiB += kib;
        if (!ownPage()) {
            if (ran.empty())
                m_grownBy[nullptr] += kib;
            // Split evenly in whole KiB: 1000 among three frames gives 333 each and the rest is
            // dropped. That does not weaken the bound, which is judged by the undivided total.
            for (QWebFrame* frameRan : ran)
                m_grownBy[frameRan] += kib / qint64(ran.size());
        }
        if (m_stopped || m_grownKiB <= boundKiB)
            return;
        stop(QStringLiteral("memory grew by %1 MB, more than %2 MB").arg(m_grownKiB / 1024).arg(limits.memoryMB),
             false);
        if (ownPage())
            return;
        // stop clears the shares of time but not those of memory, so they can still be read here.
        holdSources(spentBy(m_grownBy));
        // Its style may go on taking memory without a script.
        emptyLater();
        return;
    }
    qint64& grown = m_frameGrownKiB[frame];
    grown += kib;
    if (grown <= boundKiB)
        return;
    AppLog::instance()->system()->warn(QStringLiteral("The frame %1 of the page %2 was emptied: memory grew by %3 MB, more than %4 MB")
                                           .arg(frame->requestedUrl().toString(QUrl::RemoveQuery),
                                                m_page->mainFrame()->url().toString(QUrl::RemoveQuery))
                                           .arg(grown / 1024)
                                           .arg(limits.memoryMB));
    // `grown` refers into this table, so the entry goes only after the log line has used it.
    m_frameGrownKiB.remove(frame);
    m_frameRuns.remove(frame);
    holdSources(m_sources->below(frame));
    QTimer::singleShot(0, frame, [frame] { frame->setUrl(QUrl(QStringLiteral("about:blank"))); });
}

qint64 PageScriptGuard::memoryBorne() const
{
    // m_grownBy is left out: it divides the same growth among frames, and adding it would count
    // that twice.
    qint64 borne = m_grownKiB;
    for (const qint64 frame : m_frameGrownKiB)
        borne += frame;
    return borne;
}

void PageScriptGuard::shrinkMemory(double keep)
{
    // All three counts shrink by the same factor, so the shares keep their proportions: with
    // `keep` at 0.75, 4000 KiB become 3000. Fractions are cut off.
    m_grownKiB = qint64(double(m_grownKiB) * keep);
    for (qint64& frame : m_frameGrownKiB)
        frame = qint64(double(frame) * keep);
    for (qint64& frame : m_grownBy)
        frame = qint64(double(frame) * keep);
}

void PageScriptGuard::stop(const QString& why, bool hold)
{
    if (m_stopped)
        return;
    // Set before all else, so that a call coming back here during the steps below returns at once.
    m_stopped = true;
    m_why = why;
    // Emptied so that chargeStopped begins from zero; a caller that needs the shares must read
    // them before the stop.
    m_charged.clear();
    m_spentBy.clear();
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
    // Sent last, so that a receiver finds the scripts off, the deep elements taken out and any
    // hold asked for here already made.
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
    // The order matters: past its cap, the record gives up the last of the new sources first, so
    // the given address has the best chance to stay.
    const QString& given = m_sources->given();
    if (!given.isEmpty() && sources.contains(given))
        list << given;
    QStringList rest;
    for (const QString& source : sources) {
        if (source != given)
            rest << source;
    }
    // A QSet has no fixed order; sorting makes the same set give the same list each time.
    rest.sort();
    g_hold(list + rest);
}

bool PageScriptGuard::takeOutDeepDocuments()
{
    return DocumentCheck::takeOutDeepDocuments(m_page->mainFrame(), limits().domDepth);
}

bool PageScriptGuard::checkDocuments()
{
    // stop has already taken out what was too deep, and the check's script is no longer put into
    // new documents.
    if (m_stopped)
        return false;
    const bool tookOut = DocumentCheck::run(m_page->mainFrame(), m_token);
    if (tookOut)
        stop(QStringLiteral("an element deeper than %1 levels was taken out").arg(limits().domDepth));
    return tookOut;
}

void PageScriptGuard::ownPageLoading(QObject* page, bool loading)
{
    // A page under a guard is charged through that guard, so its loads are not reported as the
    // program's own. `page` must not be null.
    if (page->findChild<PageScriptGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    EngineWork::ownPageLoading(page, loading);
}

// Kept in this object, so that programs that use no web view need no WebKit.
#include "moc_PageScriptGuard.cpp"
