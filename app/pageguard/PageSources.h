#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

class QByteArray;
class QUrl;
class QWebFrame;
class QWebPage;

// The sources (origins) each frame of a guarded page was handed or went to
// since the program gave the page its address (a page that moves itself
// keeps them), and which of its frames are at work.
//
// The sources published for a verdict (OutsidePageVerdict), over all the
// guarded pages, are those of the frames at work, each with the address the
// program gave its page: the frame whose reply the engine delivers, or whose
// timer's script is running (until it ends, not the rest of the engine's
// run), or that
// asked for something or put elements into its document in the last two
// seconds; a view's events are its page's. Where no frame is known to
// work, they are those of the pages still loading, or of all; pages of
// third parties are named before a page of the service. A frame from
// outside in a page of the program's own or of the service is named by its
// own sources, never by its page's.
class PageSources : public QObject
{
    Q_OBJECT

public:
    explicit PageSources(QWebPage* page);
    ~PageSources() override;

    // The source of what a frame shows: a frame's own address is known to
    // the engine only for loads the program began, so its document's origin.
    static QString frameSource(QWebFrame* frame);

    // The program gives the page this address (before it loads it): its
    // sources count from here.
    void give(const QUrl& address);
    // The source of the address the program gave the page.
    const QString& given() const { return m_given; }
    // Every source of the page since its address was given.
    QSet<QString> all() const;
    // The sources of a frame and of those below it.
    QSet<QString> below(QWebFrame* frame) const;
    void add(QWebFrame* frame, const QString& source);
    // What a verdict names for `frame`: its own sources with the address
    // the program gave the page, or those of the frame from outside it
    // lies in (never its page's host then).
    QSet<QString> named(QWebFrame* frame) const;
    // The frames that put elements into their documents in the last two
    // seconds.
    std::vector<QWebFrame*> insertedLately() const;
    // `inserted`: it put elements into its document.
    void worked(QWebFrame* frame, bool inserted = false);

    // Follows the frame's addresses; answers the text that the frame's
    // check of its document writes to the console as the frame puts
    // elements in (a text its page cannot read).
    QString watch(QWebFrame* frame, const QByteArray& token);
    // True when `message` is a frame's mark of its own work.
    bool mark(const QString& message);
    // Told as a timer's script of a watched frame begins and ends.
    static void setScriptHook(void (*hook)(QWebFrame* frame, bool begins));

    // The frames (of any guarded page) whose timers' scripts run now (a
    // script the watchdog cut stays until the run ends), or whose replies
    // are delivered; the list starts again.
    struct Ran {
        PageSources* sources;
        QPointer<QWebFrame> frame;
    };
    static std::vector<Ran> takeRan();
    // Each time a frame's script began to run, by the processor time of
    // the window's thread (ns; -1 unread), since the last call.
    struct Mark {
        QPointer<QWebFrame> frame;
        qint64 cpuNsecs;
    };
    static std::vector<Mark> takeMarks();
    QWebPage* page() const { return m_page; }
    // The frame from outside that `frame` lies in, below a page of the
    // program's own or of the service (whose hosts never bear what a frame
    // from outside does); null for any other frame, and in other pages.
    QWebFrame* outsideFrameOf(QWebFrame* frame) const;
    // Those frames from outside, the top ones.
    std::vector<QWebFrame*> outsideFrames() const;
    // A page of the program's own (its address is qrc:) or of the service.
    bool keepsOwnHosts() const;

    // A page of the service (the welcome page): named only where no page
    // of a third party can be.
    bool service() const { return m_service; }
    void setService(bool service);

    // The engine works for `frame` (of a guarded page, else nothing is
    // named) while one lives; a null frame with a `view` names its page.
    struct AtWork {
        explicit AtWork(QWebFrame* frame, QObject* view = nullptr);
        ~AtWork();
        AtWork(const AtWork&) = delete;
        AtWork& operator=(const AtWork&) = delete;
        bool active = false;
        QPointer<QWebFrame> previousFrame;
        QPointer<QWebPage> previousPage;
    };

signals:
    // A frame that had sources is gone: a key to drop, no frame to use.
    void frameGone(QWebFrame* frame);

private:
    void nameFrame(QWebFrame* frame, QSet<QString>& named) const;
    void nameAll(QSet<QString>& named) const;
    static void publish();
    void ran(QWebFrame* frame);
    // Its timer's script ended.
    void finished(QWebFrame* frame);
    // The sources of the main frame, and the address given.
    QSet<QString> ownSources() const;

    QWebPage* m_page;
    bool m_loading = false;
    bool m_service = false;
    QString m_given;
    QHash<QWebFrame*, QSet<QString>> m_sources;
    // Of the address given before, until the new one has loaded.
    QSet<QString> m_previous;
    QHash<QWebFrame*, qint64> m_worked;  // when (ms)
    QHash<QWebFrame*, qint64> m_inserted;  // when (ms)
    QHash<QString, QPointer<QWebFrame>> m_marks;
};
