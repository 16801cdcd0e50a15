// Times the offline search road as the main window uses it: from the call
// of ManagerOffline::searchNoDelay to the reply on the GUI thread, beside
// the engine's own time for the same search. Each word is searched both
// ways, in alternating order; the difference is what the thread hand-off,
// the page post-processing and the queued reply cost.
//
//   build/bin/app_offline_benchmark [--folder=DIR] [--count=N]
//                                   [--words=LANG:INDEX[,LANG:INDEX...]]
//
// Defaults: the sample folder, 1000 searches, words from the sample's two
// FreeDict indexes (see SampleWords). Not a test: it prints figures.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "SampleWords.h"
#include "ZeltoKeys.h"
#include "core/Settings.h"
#include "log/AppLog.h"
#include "offline/ManagerOffline.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    const std::size_t rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

struct Options {
    QString folder = QStringLiteral(ZELTO_SAMPLE_DIR);
    std::string words = "es:/usr/share/dictd/freedict-spa-eng.index,en:/usr/share/dictd/freedict-eng-spa.index";
    std::size_t count = 1000;
};

bool parseOptions(const QStringList& arguments, Options& options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith("--folder=")) {
            options.folder = argument.mid(9);
        } else if (argument.startsWith("--words=")) {
            options.words = argument.mid(8).toStdString();
        } else if (argument.startsWith("--count=")) {
            bool ok = false;
            const int count = argument.mid(8).toInt(&ok);
            if (!ok || count <= 0) {
                std::fprintf(stderr, "--count takes a positive number\n");
                return false;
            }
            options.count = static_cast<std::size_t>(count);
        } else {
            std::fprintf(stderr, "unknown option %s\nOptions: --folder=DIR --count=N --words=LANG:INDEX[,...]\n",
                         qPrintable(argument));
            return false;
        }
    }
    return true;
}

void printLine(const char* name, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-34s median %7.3f ms   99th percentile %7.3f ms   slowest %7.3f ms\n", name,
                percentile(times, 0.5), percentile(times, 0.99), times.empty() ? 0.0 : times.back());
}

class Runner
{
public:
    explicit Runner(ManagerOffline& manager) : m_manager(manager)
    {
        QObject::connect(&m_manager, &ManagerOffline::searchReceived, &m_loop,
                         [this](const ServerInterface::ControlData& reply) {
                             if (reply.seqNum != m_awaited)
                                 return;
                             m_end = Clock::now();
                             m_reply = reply;
                             m_loop.quit();
                         });
    }

    // Milliseconds from the call to the reply on this (the GUI) thread; -1
    // when the search was refused or failed.
    double throughManager(const SampleWords::Search& search)
    {
        const QString word = QString::fromStdString(search.word);
        const QString context = QString::fromStdString(search.context);
        const Clock::time_point start = Clock::now();
        m_awaited = m_manager.searchNoDelay(word, context, true, true, false, 1, QStringLiteral("es"), QString(),
                                            kScript);
        if (m_awaited == -1)
            return -1;
        m_loop.exec();
        return m_reply.errCode == 0 ? millisecondsBetween(start, m_end) : -1;
    }

    // The engine's own time for the same search, on this thread; the
    // manager's thread is idle, so nothing else holds the engine.
    static double throughEngine(const SampleWords::Search& search, bool& found)
    {
        const Clock::time_point start = Clock::now();
        const std::string page =
            Orvantis::searchHtml(ZeltoKeys::contentKey, search.word, search.context, 999, "", 1, 1);
        const double ms = millisecondsBetween(start, Clock::now());
        found = !page.empty() && page != "error";
        return ms;
    }

private:
    const QString kScript =
        QStringLiteral("<script type=\"text/javascript\">\n/* capture.js */\n/* callbacks.js */\n</script>\n");
    ManagerOffline& m_manager;
    QEventLoop m_loop;
    int m_awaited = -1;
    Clock::time_point m_end;
    ServerInterface::ControlData m_reply;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!parseOptions(app.arguments(), options))
        return 1;
    const QString folder = QDir(options.folder).absolutePath();
    if (!QFile::exists(folder + "/dictionaries.cfg")) {
        std::fprintf(stderr, "%s holds no dictionaries.cfg: build the sample (zelto_sample) or give --folder\n",
                     qPrintable(folder));
        return 1;
    }

    std::vector<SampleWords::Source> sources;
    std::string error;
    SampleWords words;
    if (!SampleWords::parseSources(options.words, sources, error) || !words.build(sources, options.count, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<SampleWords::Search> searches = words.searches();
    if (searches.size() > options.count)
        searches.resize(options.count);

    // A private data folder: the application log at its normal level, the
    // engine log at errors only, as a user's would be.
    QTemporaryDir data;
    AppLog::instance()->init(data.path());
    AppLog::instance()->setLevel(AppLogger::Info);
    QFile config(data.filePath("logger.conf.xml"));
    if (config.open(QIODevice::WriteOnly))
        config.write("<logger><level>OVX_LOG_ERROR</level><filename>engine.log</filename></logger>\n");
    config.close();
    Settings::instance()->setDataDir(data.path());

    ManagerOffline manager({folder}, data.path());
    if (!manager.hasWorkingDictionaries()) {
        std::fprintf(stderr, "no working dictionary in %s\n", qPrintable(folder));
        return 1;
    }
    Runner runner(manager);

    // Warm the caches both ways first.
    bool found = false;
    for (std::size_t i = 0; i < std::min<std::size_t>(50, searches.size()); ++i) {
        runner.throughManager(searches[i]);
        Runner::throughEngine(searches[i], found);
    }

    std::vector<double> replies, engine, overhead;
    std::size_t hits = 0, failures = 0;
    for (std::size_t i = 0; i < searches.size(); ++i) {
        double viaManager, viaEngine;
        if (i % 2 == 0) {
            viaManager = runner.throughManager(searches[i]);
            viaEngine = Runner::throughEngine(searches[i], found);
        } else {
            viaEngine = Runner::throughEngine(searches[i], found);
            viaManager = runner.throughManager(searches[i]);
        }
        if (viaManager < 0) {
            ++failures;
            continue;
        }
        hits += found ? 1 : 0;
        replies.push_back(viaManager);
        engine.push_back(viaEngine);
        overhead.push_back(viaManager - viaEngine);
    }

    std::printf("Offline search over %s: %zu searches (%zu with results, %zu failed)\n", qPrintable(folder),
                searches.size(), hits, failures);
    printLine("call to reply on the GUI thread", replies);
    printLine("engine alone (searchHtml)", engine);
    printLine("difference per search", overhead);
    std::sort(replies.begin(), replies.end());
    std::sort(engine.begin(), engine.end());
    std::sort(overhead.begin(), overhead.end());
    const double medianOverhead = percentile(overhead, 0.5);
    std::printf("  hand-off overhead at the median: %.3f ms (target < 1 ms): %s\n", medianOverhead,
                medianOverhead < 1.0 ? "met" : "NOT met");
    AppLog::instance()->shutdown();
    return failures == 0 ? 0 : 2;
}
