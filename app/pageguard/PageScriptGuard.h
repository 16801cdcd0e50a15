#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "pageguard/WorkLedger.h"

class PageSources;
class QNetworkRequest;
class QUrl;
class QWebFrame;
class QWebPage;

// What the scripts of a page from outside (the advert, the look-ups) may
// take over time. ScriptTimeLimit bounds one run; this bounds their sum:
// past budgetMsecs of the engine's work in any windowMsecs, or once the
// memory charged to it since its load began passes memoryMB, the page's
// scripts are stopped for good (scripts off in its settings, so its timers
// and handlers no longer run); a page from outside stopped for its memory
// is emptied (about:blank), a page of the program's own stays as it is.
//
// The memory the process takes in a run of the engine's work is charged
// piece by piece (EngineWork): to the frame whose timer's script runs,
// else to the frame whose reply is delivered or the page whose view is
// painted, resized or shown; a frame from outside in a page of the program's own or of the
// service bears its own, and past the bound it is emptied and its sources
// held. Where no frame is known (the engine's own styling, layout and
// animations), pages of third parties (and frames from outside) bear it,
// a page of the service or of the program's own only without them; while
// a page of the program's own loads, nobody. What the process gives back
// comes off what each bears.
//
// The engine runs every page's timers from one shared timer and tells no
// one whose they were, so the work the engine does from its own timers and
// network callbacks (EngineWork) is charged to every guarded page whose
// scripts are on.
// Painting a view is charged to the page from outside it shows alone; once
// its scripts are stopped, a page whose painting still passes the budget
// (an animation of its style) is emptied (about:blank). So is one that
// goes on bearing the engine's shared work once its scripts are stopped:
// a page from outside stopped but still shown bears that work first (the
// service's page and the program's own bear none meanwhile), and past the
// budget again it is emptied, as stopping scripts stops no animation of
// its style and no layout.
// While a page of the program's own is loading (a result page), and for a
// second after, that work is its, and nothing is charged. A guarded page of
// the program's own (a look-up page, whose address is qrc:) is charged
// only while no guarded page from outside has scripts on.
//
// Each frame of the page also gets a check of its document (DocumentCheck),
// run as its parsing ends and as it loads, before the engine's timers and
// network callbacks (which style and lay documents out) and before a view
// paints: an element deeper than domDepth is taken out, with what it
// holds, and the page's scripts are stopped.
//
// A frame from outside in a page of the program's own (what a look-up
// page frames) bears a budget of its own: past it, the frame is emptied
// (about:blank) and the program's page goes on.
//
// The guard also keeps the sources (origins) each frame of the page was
// handed or went to (PageSources), refuses those that are held back, and
// publishes those of the frames at work for a verdict (OutsidePageVerdict).
class PageScriptGuard : public QObject
{
    Q_OBJECT

public:
    struct Limits {
        int budgetMsecs = 3000;
        int windowMsecs = 10000;
        // 0: no bound (a sanitizer build, whose memory grows by design).
        int memoryMB = 256;
        int domDepth = 512;
    };
    // The shipped limits, each replaced by its developer override
    // (<WebLimits budgetMsecs="…" windowMsecs="…" memoryMB="…" domDepth="…"/>).
    static Limits limits();

    explicit PageScriptGuard(QWebPage* page);
    ~PageScriptGuard() override;

    bool stopped() const { return m_stopped; }
    const QString& why() const { return m_why; }
    // Stops the page's scripts for good; `hold`: its sources are held too
    // (setHoldSources), as a verdict holds them.
    void stop(const QString& why, bool hold = true);

    // Takes out of the page's documents what lies deeper than the limit,
    // and then stops its scripts; true when it took anything out. Done
    // before the engine's timers run and before a view paints the page.
    bool checkDocuments();

    // A page of the program's own began or ended a load.
    static void ownPageLoading(QObject* page, bool loading);

    // The program gives `page` this address (before it loads it): its
    // sources count from here.
    static void give(QWebPage* page, const QUrl& address);

    // Says which sources are held back; their requests fail at once.
    static void setHeldSources(std::function<bool(const QString& source)> held);
    // Holds sources for a day (the record of pages from outside): those of
    // a page from outside stopped for a budget, of a frame emptied for its
    // own, the address handed out first.
    static void setHoldSources(std::function<void(const QStringList& sources)> hold);
    // Every source of the page since its address was given.
    QSet<QString> sources() const;
    // A verdict held `held`: a page from outside with any of them is
    // stopped and emptied; in a page of the program's own, only the frames
    // from outside with any of them are emptied.
    void emptyHeld(const QStringList& held);

    // A page of the service (the welcome page): named by a verdict only
    // where no page of a third party can be.
    void setServicePage(bool service);

    // A line of a page's console: true when it is a frame's mark of its
    // own work (not shown anywhere).
    static bool consoleMark(QWebPage* page, const QString& message);

signals:
    void scriptsStopped(const QString& why);

private:
    friend class EngineWork;
    // What of a run each frame of the page took (µs; null: told to no
    // frame); none when the run is the page's as a whole.
    using Shares = std::vector<std::pair<QWebFrame*, qint64>>;
    void charge(qint64 nowMs, qint64 usecs, const Limits& limits, const Shares& shares = {});
    // Painting its view, charged like its scripts while they run; past the
    // budget once they are stopped, the page is emptied.
    void chargePainting(qint64 nowMs, qint64 usecs, const Limits& limits);
    // The engine's shared work once its scripts are stopped, while it still
    // shows what it loaded: its style may go on animating without a
    // script. Past the budget again, the page is emptied.
    void chargeStopped(qint64 nowMs, qint64 usecs, const Limits& limits);
    // A page from outside whose scripts are stopped and that still shows
    // a document of its own (not emptied, nor blank).
    bool stoppedAndShown() const;
    // Empties the page from the event loop (about:blank).
    void emptyLater();
    // `kib` of memory taken in a run of `frame` (a frame from outside in
    // the page) or of the page (null); past the bound, it is stopped.
    // `ran`: the frames of the page the page's share is told to.
    void bearMemory(QWebFrame* frame, qint64 kib, const Limits& limits, const std::vector<QWebFrame*>& ran = {});
    // The frames of the page at work in a run in which `ran` ran: those,
    // else those that put elements in lately (the layout is likeliest
    // theirs); none when no frame is known.
    std::vector<QWebFrame*> framesAtWork(const std::vector<QWebFrame*>& ran) const;
    // What a page stopped for a budget holds: the sources of the frame
    // that spent the most of it and of those that spent at least half as
    // much; all of the page's where work told to no frame is among them.
    QSet<QString> spentBy(const QHash<QWebFrame*, qint64>& spent) const;
    QHash<QWebFrame*, qint64> timeSpent(qint64 nowMs, int windowMsecs);
    // `frame` is still one of the page's.
    bool hasFrame(const QWebFrame* frame) const;
    qint64 memoryBorne() const;
    // What the process gave back: each share kept at `keep` of itself.
    void shrinkMemory(double keep);
    // A page of the program's own (its address is qrc:).
    bool ownPage() const;
    // Nothing was ever loaded into the page.
    bool empty() const;
    bool servicePage() const;
    // Drops what was charged.
    void forgive();
    void watchFrame(QWebFrame* frame);
    // The check of the documents without their scripts; true when it took
    // anything out.
    bool takeOutDeepDocuments();
    bool admit(const QNetworkRequest& request);
    // The frames of the page that came from outside, below its main frame.
    std::vector<QWebFrame*> outsideFrames() const;
    // Charges the work to the page's frames from outside (in a page of the
    // program's own); false when there is none.
    bool chargeOutsideFrames(qint64 nowMs, qint64 usecs, const Limits& limits);
    void holdSources(const QSet<QString>& sources) const;

    QWebPage* m_page;
    QByteArray m_token;
    std::unique_ptr<PageSources> m_sources;
    WorkLedger m_charged;
    WorkLedger m_painted;
    qint64 m_grownKiB = 0;
    QHash<QWebFrame*, qint64> m_frameGrownKiB;
    bool m_stopped = false;
    // Emptied from the event loop, not yet blank.
    bool m_emptying = false;
    QHash<QWebFrame*, WorkLedger> m_frameRuns;
    // Of a page's own budget and memory, what each of its frames spent
    // (null: work told to no frame): whom a stop holds.
    QHash<QWebFrame*, WorkLedger> m_spentBy;
    QHash<QWebFrame*, qint64> m_grownBy;
    QString m_why;
};
