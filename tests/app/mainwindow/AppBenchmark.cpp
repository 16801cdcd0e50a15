// The program as a user meets it, under an X server of its own: cold starts
// with the stored account logging in, typed searches (Spanish and English
// headwords and words no dictionary holds), and the resident memory along
// the way. Not a test: it prints its figures (scripts/bench-app.sh runs it).
//
//   build/bin/app_benchmark [--searches=N] [--starts=N] [--display=:N] [--loader=PATH] [--online]
//                           [--first-starts]
//
// With --first-starts every other cold start (the first, third ...) is made a
// first start: the kept answers of the store checks (store_checks.txt) are
// removed before it, so the engine checks every store again; the figures are
// then printed for first and later starts apart.
//
// Return to the page is read from the program's own timing line (its
// stopwatches run from the Return key's handler to the page's load-finished
// signal); the wall time from the key sent to that line is printed beside
// it. With --online the program searches the stand-in web service served
// from this process; the client's own time is the timing line's less what
// the stand-in spent making its answer.
//
// With ZELTO_BENCH_KEEP=1 the temporary home folder (the program's log is
// data/Orvantis/Zelto/zelto.log) is kept and its path printed, and a copy of
// /proc/PID/smaps is saved there at each memory point (smaps-N.txt), to see
// which mappings grow.
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <memory>
#include <poll.h>

#include "EndToEndSupport.h"
#include "HttpExchange.h"
#include "LoopbackHttpServer.h"
#include "LookupStandIn.h"
#include "PageStandIn.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "core/Settings.h"
#include "mainwindow/MainWindow.h"

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

QTextStream out(stdout);

struct Options {
    int searches = 1000;
    int starts = 5;
    QString display;
    QString loader = QStringLiteral(ZELTO_BIN_DIR "/zelto_loader");
    bool online = false;
    bool firstStarts = false;
};

struct Memory {
    long rssKiB = 0;
    long anonKiB = 0;
    long fileKiB = 0;
};

Memory memoryOf(qint64 pid)
{
    Memory memory;
    QFile rollup(QString("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "Rss:")
            memory.rssKiB = fields[1].toLong();
        else if (fields[0] == "Anonymous:")
            memory.anonKiB = fields[1].toLong();
    }
    memory.fileKiB = memory.rssKiB - memory.anonKiB;
    return memory;
}

QString describe(const Memory& memory)
{
    return QString("%1 MB (anonymous %2, files %3)")
        .arg(memory.rssKiB / 1024.0, 0, 'f', 1)
        .arg(memory.anonKiB / 1024.0, 0, 'f', 1)
        .arg(memory.fileKiB / 1024.0, 0, 'f', 1);
}

QStringList headwords(const QString& path, int count)
{
    QStringList all;
    QFile index(path);
    if (index.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!index.atEnd()) {
            const QString word = QString::fromUtf8(index.readLine()).section('\t', 0, 0);
            // Letters xdotool types on any keyboard map: a key it maps for
            // the moment may reach the program after the Return.
            static const QRegularExpression plain("^[a-z]{3,}$");
            if (plain.match(word).hasMatch())
                all << word;
        }
    }
    QStringList words;
    for (int i = 0; i < count && !all.isEmpty(); ++i)
        words << all.at(static_cast<int>((static_cast<qint64>(i) * all.size()) / count));
    return words;
}

// Spanish and English headwords and made-up words, in turns; no word twice
// in a row (Return on the word shown does not search again).
QStringList searchWords(int count)
{
    const QStringList spanish = headwords("/usr/share/dictd/freedict-spa-eng.index", count / 2 + 1);
    const QStringList english = headwords("/usr/share/dictd/freedict-eng-spa.index", count / 4 + 1);
    QStringList words;
    int s = 0, e = 0;
    for (int i = 0; words.size() < count; ++i) {
        QString word;
        switch (i % 4) {
        case 0:
        case 2: word = spanish.value(s++); break;
        case 1: word = english.value(e++); break;
        default: word = QString("zqx%1vw").arg(i); break;
        }
        if (word.isEmpty() || (!words.isEmpty() && words.last() == word))
            word = QString("zqx%1vw").arg(i);
        words << word;
    }
    return words;
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int index = std::min(values.size() - 1, static_cast<int>(p * values.size()));
    return values.at(index);
}

QString summary(const QVector<double>& values)
{
    return QString("median %1 ms, p90 %2 ms, max %3 ms")
        .arg(percentile(values, 0.5), 0, 'f', 1)
        .arg(percentile(values, 0.9), 0, 'f', 1)
        .arg(percentile(values, 1.0), 0, 'f', 1);
}

// One timing line of the program's log.
struct TimingLine {
    QDateTime at;
    int capture = 0, prepare = 0, server = 0, process = 0, render = 0;
    QString word;
    int total() const { return prepare + server + process + render; }
};

// Reads the timing lines the program appends to its log.
class LogReader
{
public:
    explicit LogReader(const QString& path) : m_path(path) {}
    void skipToEnd()
    {
        QFile file(m_path);
        m_offset = file.open(QIODevice::ReadOnly) ? file.size() : 0;
        m_start = m_offset;
        m_partial.clear();
    }
    // Whether the log holds the text since the last skipToEnd (the timing
    // lines read stay unread).
    bool holdsSinceSkip(const QByteArray& text) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() < m_start)
            return false;
        file.seek(m_start);
        return file.readAll().contains(text);
    }
    QList<TimingLine> read()
    {
        static const QRegularExpression pattern(
            "^(\\S+ \\S+) .*Finished loading a web page containing search results \\[ "
            "(-?\\d+);(-?\\d+);(-?\\d+);(-?\\d+);(-?\\d+);(-?\\d+);(-?\\d+);(.*);(.*) \\]");
        QList<TimingLine> lines;
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        if (file.size() < m_offset)
            m_offset = 0;  // rotated
        file.seek(m_offset);
        m_partial += file.readAll();
        m_offset = file.pos();
        int end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_partial.left(end));
            m_partial.remove(0, end + 1);
            const QRegularExpressionMatch match = pattern.match(line);
            if (!match.hasMatch())
                continue;
            TimingLine timing;
            timing.at = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss.zzz");
            timing.capture = match.captured(4).toInt();
            timing.prepare = match.captured(5).toInt();
            timing.server = match.captured(6).toInt();
            timing.process = match.captured(7).toInt();
            timing.render = match.captured(8).toInt();
            timing.word = match.captured(9);
            lines << timing;
        }
        return lines;
    }

private:
    QString m_path;
    qint64 m_offset = 0;
    qint64 m_start = 0;
    QByteArray m_partial;
};

// Watches the X server for the main window's first mapping.
class MapWatcher
{
public:
    explicit MapWatcher(const QString& display)
    {
        m_display = XOpenDisplay(display.toLatin1().constData());
        if (m_display) {
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
            XFlush(m_display);
        }
    }
    ~MapWatcher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    void drain()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }
    // Waits for a window named `name` to be mapped; false after timeoutMs.
    // `firstMapped` (may be null) gets the time on `since` of the first
    // window mapped meanwhile (the splash), when it is not yet set (< 0).
    bool waitForMapped(const QByteArray& name, int timeoutMs, const QElapsedTimer* since = nullptr,
                       double* firstMapped = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        while (timer.elapsed() < timeoutMs) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != MapNotify)
                    continue;
                if (since && firstMapped && *firstMapped < 0)
                    *firstMapped = since->nsecsElapsed() / 1e6;
                Atom type;
                int format;
                unsigned long items, after;
                unsigned char* data = nullptr;
                bool named = false;
                if (XGetWindowProperty(m_display, event.xmap.window, netName, 0, 256, False, utf8, &type, &format,
                                       &items, &after, &data) == Success && data) {
                    named = QByteArray(reinterpret_cast<char*>(data), static_cast<int>(items)) == name;
                    XFree(data);
                }
                if (named)
                    return true;
            }
            pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
            poll(&fd, 1, 50);
        }
        return false;
    }

private:
    Display* m_display = nullptr;
};

// The log's lines from `startedAt` (less `slackMs`) to the next result page,
// each that came `minGapMs` or more after the one before, with its time.
QStringList steps(const QString& logPath, const QDateTime& startedAt, int slackMs, int minGapMs)
{
    QStringList steps;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return steps;
    qint64 previous = 0;
    QString previousText = QStringLiteral("(the launcher started)");
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QDateTime at = QDateTime::fromString(line.left(23), "yyyy-MM-dd HH:mm:ss.zzz");
        if (!at.isValid() || at < startedAt.addMSecs(-slackMs))
            continue;
        const qint64 ms = startedAt.msecsTo(at);
        const QString text = line.section(" - ", 1).left(90);
        if (ms - previous >= minGapMs)
            steps << QString("%1 ms (+%2): %3 .. %4").arg(ms, 5).arg(ms - previous, 4).arg(previousText, text);
        previous = ms;
        previousText = text;
        if (line.contains("Finished loading a web page containing search results"))
            break;
    }
    return steps;
}

struct Session {
    QString loader;
    QString xdotool;
    QProcessEnvironment env;
    QString logPath;
    QPoint termPoint;
};

bool waitForTiming(LogReader& log, const QString& word, TimingLine& found, int timeoutMs, QProcess& program)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && program.state() == QProcess::Running) {
        for (const TimingLine& line : log.read()) {
            if (line.word == word) {
                found = line;
                return true;
            }
        }
        QThread::usleep(500);
    }
    return false;
}

void typeWord(const Session& session, const QString& word)
{
    run(session.xdotool, { "type", "--delay", "1", word }, session.env);
    run(session.xdotool, { "key", "Return" }, session.env);
}

void stop(QProcess& program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--searches="))
            options.searches = arg.section('=', 1).toInt();
        else if (arg.startsWith("--starts="))
            options.starts = qMax(1, arg.section('=', 1).toInt());
        else if (arg.startsWith("--display="))
            options.display = arg.section('=', 1);
        else if (arg.startsWith("--loader="))
            options.loader = arg.section('=', 1);
        else if (arg == "--online")
            options.online = true;
        else if (arg == "--first-starts")
            options.firstStarts = true;
        else {
            QTextStream(stderr) << "usage: app_benchmark [--searches=N] [--starts=N] [--display=:N] [--loader=PATH] [--online] [--first-starts]\n";
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    const bool keep = qEnvironmentVariableIntValue("ZELTO_BENCH_KEEP") == 1;
    home.setAutoRemove(!keep);
    if (keep)
        out << "app_benchmark: keeping " << home.path() << "\n";
    // Whatever the window built here saves stays in its own folder.
    QDir::setCurrent(home.path());
    const QString data = home.path() + "/data";
    const QString dataFolder = data + "/Orvantis/Zelto";
    const QString runtime = home.path() + "/runtime";
    QDir().mkpath(dataFolder);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/layout").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/layout-config").toUtf8());
    qputenv("ZELTO_REGISTRY_DIR", (home.path() + "/layout-registry").toUtf8());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    if (qEnvironmentVariableIsEmpty("ZELTO_DICTIONARY_FOLDER"))
        qputenv("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
    QApplication app(argc, argv);

    const QString user = QStringLiteral("lector@example.org");
    const QString password = QStringLiteral("clave-de-prueba");
    LoopbackHttpServer server;
    auto webService = std::make_shared<WebServiceStandIn>();
    if (options.online) {
        webService->setAccount(user, password);
        server.addService(webService);
        server.addService(std::make_shared<StyleSheetStandIn>());
        server.addService(std::make_shared<PageStandIn>());
        server.addService(std::make_shared<LookupStandIn>());
        if (!server.start()) {
            QTextStream(stderr) << "app_benchmark: the stand-in services did not start\n";
            return 1;
        }
    }
    {
        QFile testing(dataFolder + "/testing_settings.xml");
        testing.open(QIODevice::WriteOnly);
        QString text = "<TestingSettings><ShowWordAndContext value=\"true\"/>";
        if (options.online)
            text += QString("<Server url=\"%1\" scheme=\"http\"/><Lookups url=\"http://%1\"/>")
                        .arg(server.hostAndPort());
        testing.write((text + "</TestingSettings>").toUtf8());
    }

    // The stored account, as a user who ticked the automatic log-in leaves it.
    Session session;
    {
        storeAutoLoginAccount(dataFolder, nullptr, user, password);
        // Where a person clicks to type: the same window built here, off screen.
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        session.termPoint = term->mapTo(&layout, term->rect().center());
    }

    session.xdotool = tool("xdotool");
    const QString xvfbPath = tool("Xvfb");
    session.loader = options.loader;
    if (session.xdotool.isEmpty() || xvfbPath.isEmpty()) {
        QTextStream(stderr) << "app_benchmark: Xvfb or xdotool is missing (scripts/setup-deps.sh installs them)\n";
        return 1;
    }
    QProcess xvfb;
    QString display = options.display;
    if (display.isEmpty()) {
        display = startXvfb(xvfb, xvfbPath, 40);
    } else {
        xvfb.start(xvfbPath, { display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" });
        xvfb.waitForStarted();
    }
    session.env = programEnvironment(display, home.path(), data, runtime, options.online);
    if (display.isEmpty() || !xServerAnswers(session.xdotool, session.env)) {
        QTextStream(stderr) << "app_benchmark: no X server on " << display << "\n";
        return 1;
    }
    session.logPath = dataFolder + "/zelto.log";
    auto watching = std::make_unique<MapWatcher>(display);
    MapWatcher& watcher = *watching;
    if (!watcher.ok()) {
        QTextStream(stderr) << "app_benchmark: cannot watch " << display << "\n";
        return 1;
    }

    QFile loadavg("/proc/loadavg");
    loadavg.open(QIODevice::ReadOnly);
    out << "app_benchmark: " << (options.online ? "online against the stand-in" : "offline") << ", display "
        << display << ", load average " << loadavg.readAll().trimmed() << "\n";
    out.flush();

    const QStringList words = searchWords(options.searches + options.starts);
    QVector<double> shownMs, firstPageMs;
    // Apart for first and later starts with --first-starts.
    QVector<double> firstShownMs, laterShownMs, firstSplashMs, laterSplashMs;
    QVector<Memory> afterLogIn;
    LogReader log(session.logPath);
    QProcess program;
    QDateTime lastStartedAt;
    QString window;
    int failures = 0;
    for (int start = 0; start < options.starts; ++start) {
        log.skipToEnd();
        watcher.drain();
        const bool firstStart = options.firstStarts && start % 2 == 0;
        if (firstStart)
            QFile::remove(dataFolder + "/store_checks.txt");
        const QDateTime startedAt = QDateTime::currentDateTime();
        lastStartedAt = startedAt;
        QElapsedTimer sinceStart;
        sinceStart.start();
        program.setProcessEnvironment(session.env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(session.loader, { "/nocopy" });
        double splashMs = -1;
        if (!program.waitForStarted() || !watcher.waitForMapped("Zelto", 60000, &sinceStart, &splashMs)) {
            QTextStream(stderr) << "app_benchmark: the main window did not show\n";
            stop(program);
            return 1;
        }
        shownMs << sinceStart.nsecsElapsed() / 1e6;
        (firstStart ? firstShownMs : laterShownMs) << shownMs.last();
        (firstStart ? firstSplashMs : laterSplashMs) << splashMs;
        window =
            run(session.xdotool, { "search", "--onlyvisible", "--name", "^Zelto$" }, session.env).section('\n', 0, 0);
        // Typed as soon as the search box shows (online the log-in page
        // shows first; the program logs the search screen as it shows it),
        // and again while no page came.
        QElapsedTimer searchScreen;
        searchScreen.start();
        while (!log.holdsSinceSkip("Event: Global.Screen.Search") && searchScreen.elapsed() < 60000
               && program.state() == QProcess::Running)
            QThread::usleep(1000);
        const QString first = words.at(start);
        TimingLine line;
        bool shown = false;
        for (int attempt = 0; attempt < 120 && !shown && program.state() == QProcess::Running; ++attempt) {
            run(session.xdotool, { "mousemove", "--window", window, QString::number(session.termPoint.x()),
                                   QString::number(session.termPoint.y()), "click", "1" }, session.env);
            run(session.xdotool, { "key", "ctrl+a" }, session.env);
            typeWord(session, first);
            shown = waitForTiming(log, first, line, 500, program);
        }
        if (!shown) {
            QTextStream(stderr) << "app_benchmark: no page for the first word " << first << "\n";
            stop(program);
            return 1;
        }
        firstPageMs << startedAt.msecsTo(line.at);
        afterLogIn << memoryOf(program.processId());
        if (start + 1 < options.starts)
            stop(program);
    }
    out << QString("cold start to the window shown (%1 starts): %2\n").arg(options.starts).arg(summary(shownMs));
    if (options.firstStarts) {
        out << QString("  first starts (%1): splash %2; window %3\n")
                   .arg(firstShownMs.size())
                   .arg(summary(firstSplashMs), summary(firstShownMs));
        out << QString("  later starts (%1): splash %2; window %3\n")
                   .arg(laterShownMs.size())
                   .arg(summary(laterSplashMs), summary(laterShownMs));
    }
    out << "the last start's steps, from the program's log (ms after the launcher started; gaps of 15 ms or more):\n";
    for (const QString& step : steps(session.logPath, lastStartedAt, 0, 15))
        out << "  " << step << "\n";
    out << QString("cold start to the first result page: %1\n").arg(summary(firstPageMs));
    out << "resident memory after log-in and one search: " << describe(afterLogIn.last()) << "\n";
    out.flush();

    // Typed searches in the last program started.
    QVector<double> ownMs, wallMs, clientMs, standInMs, renderMs, prepareMs, serverMs, processMs;
    QVector<QPair<int, Memory>> memory;
    auto keepMappings = [&](int searches) {
        if (!keep)
            return;
        // Read, not QFile::copy: a file of /proc tells no size.
        QFile smaps(QString("/proc/%1/smaps").arg(program.processId()));
        QFile copy(QString("%1/smaps-%2.txt").arg(home.path()).arg(searches));
        if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(smaps.readAll());
    };
    memory << qMakePair(0, memoryOf(program.processId()));
    keepMappings(0);
    QElapsedTimer wall;
    QDateTime lastReturnAt;
    for (int i = 0; i < options.searches && program.state() == QProcess::Running; ++i) {
        const QString word = words.at(options.starts + i);
        server.clearRequests();
        // Into the search box, whatever took the focus (an online page may).
        run(session.xdotool, { "mousemove", "--window", window, QString::number(session.termPoint.x()),
                               QString::number(session.termPoint.y()), "click", "1", "key", "ctrl+a" },
            session.env);
        run(session.xdotool, { "type", "--delay", "1", word }, session.env);
        wall.start();
        lastReturnAt = QDateTime::currentDateTime();
        run(session.xdotool, { "key", "Return" }, session.env);
        TimingLine line;
        if (!waitForTiming(log, word, line, 30000, program)) {
            ++failures;
            continue;
        }
        wallMs << wall.nsecsElapsed() / 1e6;
        ownMs << line.total();
        renderMs << line.render;
        prepareMs << line.prepare;
        serverMs << line.server;
        processMs << line.process;
        if (options.online) {
            double standIn = 0;
            for (const RecordedRequest& request : server.requests())
                standIn += request.serviceMicros / 1000.0;
            standInMs << standIn;
            clientMs << line.prepare + line.server + line.process - standIn;
        }
        if ((i + 1) % 100 == 0 || i + 1 == options.searches) {
            memory << qMakePair(i + 1, memoryOf(program.processId()));
            keepMappings(i + 1);
        }
    }
    out << QString("typed searches: %1 (no page within 30 s: %2)\n").arg(ownMs.size()).arg(failures);
    out << QString("Return to the page loaded (the program's stopwatches): %1\n").arg(summary(ownMs));
    out << QString("  of it preparing (Return to the request handed on): %1\n").arg(summary(prepareMs));
    out << QString("  of it waiting for the answer: %1\n").arg(summary(serverMs));
    out << QString("  of it making the page of the answer: %1\n").arg(summary(processMs));
    out << QString("  of it rendering (the page handed to the view until loaded): %1\n").arg(summary(renderMs));
    out << QString("Return sent to the timing line read (wall, with xdotool): %1\n").arg(summary(wallMs));
    if (options.online) {
        out << QString("  the stand-in's own time: %1\n").arg(summary(standInMs));
        out << QString("  the client's own time before the page is handed to the view: %1\n")
                   .arg(summary(clientMs));
    }
    if (lastReturnAt.isValid()) {
        out << "the last search's steps, from the program's log (ms after Return was sent):\n";
        for (const QString& step : steps(session.logPath, lastReturnAt, 0, 1))
            out << "  " << step << "\n";
    }
    out << "resident memory after N searches:\n";
    for (const auto& point : memory)
        out << QString("  %1: %2\n").arg(point.first, 5).arg(describe(point.second));
    for (const auto& point : memory) {
        if (point.first == 100 && memory.last().first > 100)
            out << QString("growth from 100 to %1 searches: %2 MB\n")
                       .arg(memory.last().first)
                       .arg((memory.last().second.rssKiB - point.second.rssKiB) / 1024.0, 0, 'f', 1);
    }
    loadavg.seek(0);
    out << "load average at the end: " << loadavg.readAll().trimmed() << "\n";
    out.flush();
    stop(program);
    watching.reset();  // before its server ends
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    return failures == 0 ? 0 : 1;
}
