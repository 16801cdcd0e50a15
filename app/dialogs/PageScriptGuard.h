#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <utility>

class QUrl;
class QWebFrame;
class QWebPage;

// What the scripts of a page from outside (the advert, the look-ups) may
// take over time. ScriptTimeLimit bounds one run; this bounds their sum:
// past budgetMsecs of the engine's work in any windowMsecs, or once the
// process has grown by memoryMB since the page's load began, the page's
// scripts are stopped for good (scripts off in its settings, so its timers
// and handlers no longer run) and the page stays as it is.
//
// The engine runs every page's timers from one shared timer and tells no
// one whose they were, so the work the engine does from its own timers and
// network callbacks is charged to every guarded page whose scripts are on.
// While a page of the program's own is loading (a result page), and for a
// second after, that work is its, and nothing is charged. A guarded page of
// the program's own (a look-up page, whose address is qrc:) is charged
// only while no guarded page from outside has scripts on.
//
// Each frame of the page also gets a check of its document, run as its
// parsing ends and as it loads, before the engine's timers and network
// callbacks (which style and lay documents out) and before a view paints:
// an element deeper than domDepth is taken out, with what it holds, before
// the engine styles it (its styling recurses once a level and would
// overflow the stack), and the page's scripts are stopped.
//
// The guard also keeps the sources (origins) the page's web requests went
// to since its last load began, and refuses those that are held back. The
// sources of the guarded pages still loading (of all guarded pages when
// none is) are published for a verdict (OutsidePageVerdict): those are the
// ones a crash or a held window is put down to.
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
    void stop(const QString& why);

    // Takes out of the page's documents what lies deeper than the limit,
    // and then stops its scripts; true when it took anything out. Done
    // before the engine's timers run and before a view paints the page.
    bool checkDocuments();

    // A page of the program's own began or ended a load.
    static void ownPageLoading(QObject* page, bool loading);

    // Says which sources are held back; their requests fail at once.
    static void setHeldSources(std::function<bool(const QString& source)> held);
    const QSet<QString>& sources() const { return m_sources; }

signals:
    void scriptsStopped(const QString& why);

private:
    friend struct EngineWork;
    void charge(qint64 nowMs, qint64 usecs, const Limits& limits);
    void checkMemory(int privateKiB, const Limits& limits);
    // A page of the program's own (its address is qrc:).
    bool ownPage() const;
    // Drops what was charged; the memory counts from `privateKiB` (if known).
    void forgive(int privateKiB);
    void watchFrame(QWebFrame* frame);
    // The check of the documents without their scripts; true when it took
    // anything out.
    bool takeOutDeepDocuments();
    bool admit(const QUrl& url);
    static void publishSources();

    QWebPage* m_page;
    QByteArray m_token;
    std::deque<std::pair<qint64, qint64>> m_runs;  // end (ms), length (µs)
    qint64 m_chargedUsecs = 0;
    int m_baselineKiB = 0;
    bool m_stopped = false;
    bool m_loading = false;
    QSet<QString> m_sources;
    QSet<QString> m_previous;
    QString m_why;
};
