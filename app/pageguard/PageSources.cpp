#include "pageguard/PageSources.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSecurityOrigin>

#include <algorithm>
#include <vector>

#include "pageguard/OutsidePageRecord.h"
#include "pageguard/WorkLedger.h"
#include "platform/OutsidePageVerdict.h"
#include "platform/RunClock.h"

namespace {

// A frame that asked for something or put elements into its document this
// long ago is still taken to be at work.
constexpr qint64 kWorkedMs = 2000;

// The frame (or, without one, the page) whose work the engine delivers now.
QPointer<QWebFrame> g_atWorkFrame;
QPointer<QWebPage> g_atWorkPage;

void (*g_scriptHook)(QWebFrame*, bool) = nullptr;

std::vector<PageSources::Ran>& ranList()
{
    static std::vector<PageSources::Ran> list;
    return list;
}

std::vector<PageSources::Mark>& markList()
{
    static std::vector<PageSources::Mark> list;
    return list;
}

// Those of every guarded page, only on the window's thread.
std::vector<PageSources*>& pages()
{
    static std::vector<PageSources*> list;
    return list;
}

} // namespace

PageSources::PageSources(QWebPage* page)
    : m_page(page)
{
    pages().push_back(this);
    // A page that moves itself keeps the sources it had since the program
    // gave it its address.
    connect(page->mainFrame(), &QWebFrame::loadStarted, this, [this] {
        add(m_page->mainFrame(), OutsidePageRecord::sourceOf(m_page->mainFrame()->requestedUrl()));
        m_loading = true;
        publish();
    });
    connect(page->mainFrame(), &QWebFrame::loadFinished, this, [this] {
        m_previous.clear();
        std::vector<QWebFrame*> frames { m_page->mainFrame() };
        for (size_t i = 0; i < frames.size(); ++i) {
            add(frames[i], frameSource(frames[i]));
            for (QWebFrame* child : frames[i]->childFrames())
                frames.push_back(child);
        }
        m_loading = false;
        publish();
    });
}

PageSources::~PageSources()
{
    std::vector<PageSources*>& list = pages();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    std::vector<Ran>& ran = ranList();
    ran.erase(std::remove_if(ran.begin(), ran.end(), [this](const Ran& entry) { return entry.sources == this; }),
              ran.end());
    publish();
}

QString PageSources::frameSource(QWebFrame* frame)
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

void PageSources::give(const QUrl& address)
{
    // The page on screen goes on until the new one has come.
    m_previous = all();
    m_sources.clear();
    m_worked.clear();
    m_inserted.clear();
    m_given = OutsidePageRecord::sourceOf(address);
    publish();
}

QSet<QString> PageSources::all() const
{
    QSet<QString> all;
    if (!m_given.isEmpty())
        all.insert(m_given);
    for (const QSet<QString>& frame : m_sources)
        all.unite(frame);
    return all;
}

void PageSources::add(QWebFrame* frame, const QString& source)
{
    if (source.isEmpty())
        return;
    if (!m_sources.contains(frame) && frame) {
        // What a frame that is gone had stays the page's.
        connect(frame, &QObject::destroyed, this, [this, frame] {
            m_sources[nullptr].unite(m_sources.take(frame));
            m_worked.remove(frame);
            m_inserted.remove(frame);
            emit frameGone(frame);
        });
    }
    QSet<QString>& sources = m_sources[frame];
    if (!sources.contains(source)) {
        sources.insert(source);
        publish();
    }
}

void PageSources::worked(QWebFrame* frame, bool inserted)
{
    const qint64 now = WorkLedger::nowMs();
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
    publish();
    // When the mark is old, the others are named again.
    static QTimer* expiry = [] {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { publish(); });
        return timer;
    }();
    expiry->start(int(kWorkedMs) + 50);
}

QString PageSources::watch(QWebFrame* frame, const QByteArray& token)
{
    QPointer<QWebFrame> watched(frame);
    const QString markText = QString::fromLatin1(token) + QLatin1Char('_')
                             + QString::number(QRandomGenerator::system()->generate64(), 36);
    m_marks.insert(markText, watched);
    connect(frame, &QObject::destroyed, this, [this, markText] { m_marks.remove(markText); });
    connect(frame, &QWebFrame::urlChanged, this, [this, watched](const QUrl& url) {
        if (watched)
            add(watched, OutsidePageRecord::sourceOf(url));
    });
    return markText;
}

bool PageSources::mark(const QString& message)
{
    static const QString ranSuffix = QStringLiteral("_ran");
    static const QString doneSuffix = QStringLiteral("_done");
    const bool ranMark = message.endsWith(ranSuffix);
    const bool doneMark = !ranMark && message.endsWith(doneSuffix);
    const int suffix = ranMark ? ranSuffix.size() : doneMark ? doneSuffix.size() : 0;
    const auto mark = m_marks.constFind(message.left(message.size() - suffix));
    if (mark == m_marks.constEnd())
        return false;
    if (*mark && (ranMark || doneMark)) {
        if (ranMark)
            ran(*mark);
        else
            finished(*mark);
        if (g_scriptHook)
            g_scriptHook(*mark, ranMark);
    } else if (*mark) {
        worked(*mark, true);
    }
    return true;
}

void PageSources::setScriptHook(void (*hook)(QWebFrame* frame, bool begins))
{
    g_scriptHook = hook;
}

void PageSources::ran(QWebFrame* frame)
{
    // Kept to a run's worth: the engine's runs take them as they end.
    std::vector<Mark>& marks = markList();
    if (marks.size() < 4096)
        marks.push_back(Mark { frame, RunClock::read() });
    std::vector<Ran>& list = ranList();
    for (const Ran& ran : list) {
        if (ran.sources == this && ran.frame == frame)
            return;
    }
    list.push_back(Ran { this, frame });
    // A frame whose script runs now is the one at work.
    publish();
}

void PageSources::finished(QWebFrame* frame)
{
    // The engine's work after it, in the same run, is not its script's.
    std::vector<Ran>& list = ranList();
    const auto gone = std::remove_if(list.begin(), list.end(),
                                     [this, frame](const Ran& entry) { return entry.sources == this && entry.frame == frame; });
    if (gone == list.end())
        return;
    list.erase(gone, list.end());
    publish();
}

std::vector<PageSources::Mark> PageSources::takeMarks()
{
    std::vector<Mark> taken;
    taken.swap(markList());
    return taken;
}

std::vector<PageSources::Ran> PageSources::takeRan()
{
    std::vector<Ran> taken;
    taken.swap(ranList());
    if (!taken.empty())
        publish();
    return taken;
}

bool PageSources::keepsOwnHosts() const
{
    return m_service || m_page->mainFrame()->url().scheme() == QLatin1String("qrc");
}

QSet<QString> PageSources::ownSources() const
{
    QSet<QString> own = m_sources.value(m_page->mainFrame());
    own.insert(frameSource(m_page->mainFrame()));
    if (!m_given.isEmpty())
        own.insert(m_given);
    own.remove(QString());
    return own;
}

QWebFrame* PageSources::outsideFrameOf(QWebFrame* frame) const
{
    if (!frame || frame->page() != m_page || !keepsOwnHosts())
        return nullptr;
    const QSet<QString> own = ownSources();
    QWebFrame* outside = nullptr;
    for (QWebFrame* up = frame; up && up != m_page->mainFrame(); up = up->parentFrame()) {
        const QString source = frameSource(up);
        if (!source.isEmpty() && !own.contains(source))
            outside = up;
    }
    return outside;
}

std::vector<QWebFrame*> PageSources::outsideFrames() const
{
    std::vector<QWebFrame*> outside;
    if (!keepsOwnHosts())
        return outside;
    const QSet<QString> own = ownSources();
    std::vector<QWebFrame*> frames { m_page->mainFrame() };
    for (size_t i = 0; i < frames.size(); ++i) {
        for (QWebFrame* child : frames[i]->childFrames()) {
            const QString source = frameSource(child);
            if (!source.isEmpty() && !own.contains(source))
                outside.push_back(child);
            else
                frames.push_back(child);
        }
    }
    return outside;
}

void PageSources::setService(bool service)
{
    m_service = service;
    publish();
}

PageSources::AtWork::AtWork(QWebFrame* frame, QObject* view)
{
    QWebPage* page = nullptr;
    for (const PageSources* sources : pages()) {
        if (frame ? sources->m_page == frame->page() : (view && sources->m_page->view() == view))
            page = sources->m_page;
    }
    if (!page)
        return;
    active = true;
    if (frame) {
        for (PageSources* sources : pages()) {
            if (sources->m_page == page)
                sources->ran(frame);
        }
    }
    previousFrame = g_atWorkFrame;
    previousPage = g_atWorkPage;
    g_atWorkFrame = frame;
    g_atWorkPage = page;
    publish();
}

PageSources::AtWork::~AtWork()
{
    if (!active)
        return;
    g_atWorkFrame = previousFrame;
    g_atWorkPage = previousPage;
    publish();
}

void PageSources::nameFrame(QWebFrame* frame, QSet<QString>& named) const
{
    // The host of a page of the program's own or of the service never
    // answers for a frame from outside in it.
    if (QWebFrame* outside = outsideFrameOf(frame)) {
        named.unite(below(outside));
        return;
    }
    if (!m_given.isEmpty())
        named.insert(m_given);
    named.unite(m_sources.value(frame));
}

QSet<QString> PageSources::named(QWebFrame* frame) const
{
    QSet<QString> named;
    nameFrame(frame, named);
    return named;
}

std::vector<QWebFrame*> PageSources::insertedLately() const
{
    std::vector<QWebFrame*> frames;
    const qint64 now = WorkLedger::nowMs();
    for (auto it = m_inserted.constBegin(); it != m_inserted.constEnd(); ++it) {
        if (it.key() && now - it.value() < kWorkedMs)
            frames.push_back(it.key());
    }
    return frames;
}

void PageSources::nameAll(QSet<QString>& named) const
{
    // Where a page of the program's own or of the service frames pages
    // from outside, they are named for it.
    QSet<QString> outside;
    for (QWebFrame* frame : outsideFrames())
        outside.unite(below(frame));
    if (!outside.isEmpty()) {
        named.unite(outside);
        return;
    }
    named.unite(all()).unite(m_previous);
}

void PageSources::publish()
{
    QSet<QString> named;
    // The frame whose work the engine delivers, else the frames that worked
    // last.
    if (g_atWorkPage) {
        for (const PageSources* sources : pages()) {
            if (sources->m_page != g_atWorkPage)
                continue;
            if (g_atWorkFrame)
                sources->nameFrame(g_atWorkFrame, named);
            else
                sources->nameAll(named);
        }
    }
    // Else the frames whose timer's script runs now.
    if (named.isEmpty()) {
        for (const Ran& ran : ranList()) {
            if (ran.frame)
                ran.sources->nameFrame(ran.frame, named);
        }
    }
    // Else a frame that put elements into its document: its layout is the
    // likeliest work.
    if (named.isEmpty()) {
        const qint64 now = WorkLedger::nowMs();
        for (const PageSources* sources : pages()) {
            for (auto it = sources->m_inserted.constBegin(); it != sources->m_inserted.constEnd(); ++it) {
                if (now - it.value() < kWorkedMs)
                    sources->nameFrame(it.key(), named);
            }
        }
    }
    // Where the work cannot be told apart, pages of third parties (the
    // advert, what a look-up page frames) are named first; a page of the
    // service only once a start without them held the window again.
    for (const bool service : { false, true }) {
        if (!named.isEmpty())
            break;
        const qint64 now = WorkLedger::nowMs();
        for (const PageSources* sources : pages()) {
            if (sources->m_service != service)
                continue;
            for (auto it = sources->m_worked.constBegin(); it != sources->m_worked.constEnd(); ++it) {
                if (now - it.value() < kWorkedMs)
                    sources->nameFrame(it.key(), named);
            }
        }
        // Else a page at its load is the likelier cause; without one, any may be.
        if (!named.isEmpty())
            break;
        bool anyLoading = false;
        for (const PageSources* sources : pages())
            anyLoading = anyLoading
                         || (sources->m_service == service && sources->m_loading && !sources->all().isEmpty());
        for (const PageSources* sources : pages()) {
            if (sources->m_service == service && (!anyLoading || sources->m_loading))
                sources->nameAll(named);
        }
    }
    // The addresses the program handed out come first: a record kept to a
    // number of lines keeps them.
    QSet<QString> given;
    for (const PageSources* sources : pages()) {
        if (!sources->m_given.isEmpty() && named.contains(sources->m_given))
            given.insert(sources->m_given);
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

QSet<QString> PageSources::below(QWebFrame* frame) const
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

// Kept in this object, so that programs that use no web view need no WebKit.
#include "moc_PageSources.cpp"
