// Client overhead of an online search: 1,000 searches against the stand-in
// web service on loopback, one at a time. For each search the time from the
// call to its answer signal, minus the time the stand-in spent making the
// answer (parsing the request, filling and sealing the fixture, gzip), is
// the client's share: building and sealing the request, the HTTP round trip
// on loopback, inflating, parsing and reading the answer.
//
//   services_search_benchmark [--count=N] [--no-gzip]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

#include "LoopbackHttpServer.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "core/TestingSettings.h"
#include "services/ServerInterface.h"

namespace {

// Returns the value at the nearest rank, without interpolating. The vector is taken by value
// because it is sorted here, while the caller's lists must stay in request order. For 1,000 values
// and p 0.99 the position is 0.99 * 999 + 0.5 = 989.51, so index 989.
double percentile(std::vector<double> values, double p)
{
    // size() is unsigned, so size() - 1 would wrap round to a huge index for an empty list.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before the application and the client exist, so that both start with it.
    qputenv("ZELTO_FORCE_ONLINE", "0");
    QCoreApplication app(argc, argv);
    int count = 1000;
    bool gzip = true;
    for (const QString& argument : app.arguments().mid(1)) {
        // The prefix is 8 characters long. Text that is no number reads as 0 and is raised to 1,
        // so there is always a first record to print below.
        if (argument.startsWith(QLatin1String("--count=")))
            count = qMax(1, argument.mid(8).toInt());
        else if (argument == QLatin1String("--no-gzip"))
            gzip = false;
    }

    auto webService = std::make_shared<WebServiceStandIn>();
    LoopbackHttpServer server;
    server.addService(webService);
    server.addService(std::make_shared<StyleSheetStandIn>());
    if (!server.start()) {
        QTextStream(stderr) << "cannot start the stand-in\n";
        return 1;
    }
    // The address can be asked for only once the server has started.
    TestingSettings::instance()->setServerUrl(server.hostAndPort());
    TestingSettings::instance()->setCompressionDisabled(!gzip);
    ServerInterface client;

    // Holds the latest answer, written by both handlers below and read after the loop has ended.
    // This works because one request at a time is under way.
    ServerInterface::ControlData last;
    QEventLoop loop;
    QObject::connect(&client, &ServerInterface::loginReceived, &loop, [&](const ServerInterface::ControlData& d) {
        last = d;
        loop.quit();
    });
    QObject::connect(&client, &ServerInterface::searchReceived, &loop, [&](const ServerInterface::ControlData& d) {
        last = d;
        loop.quit();
    });
    client.login(QStringLiteral("bench@example.org"), QStringLiteral("bench"), SearchPreferences(), QString());
    // The answer has to come through the event loop: a quit() before exec() would be lost and the
    // program would wait for ever.
    loop.exec();
    if (last.errCode != 0) {
        QTextStream(stderr) << "log-in failed: " << last.errCode << "\n";
        return 1;
    }

    // Runs one search to its answer and returns the nanoseconds taken, or -1 if it failed.
    const auto searchOnce = [&]() -> qint64 {
        QElapsedTimer clock;
        clock.start();
        const int number = client.searchNoDelay(QStringLiteral("casa"), QStringLiteral("mi casa"), true, true,
                                                false, 0, QStringLiteral("es"));
        loop.exec();
        const qint64 ns = clock.nsecsElapsed();
        // A wrong or failed answer may come back sooner than a good one and would make the figures
        // look better, so it ends the run.
        if (last.seqNum != number || last.errCode != 0 || last.search.resultCount != 3) {
            QTextStream(stderr) << "search " << number << " failed: " << last.errCode << "\n";
            return -1;
        }
        return ns;
    };
    // Fifty searches that are not measured, so that first-time costs stay out of the figures.
    for (int i = 0; i < 50; ++i) {
        if (searchOnce() < 0)
            return 1;
    }
    // Drops the log-in and the warm-up searches, so that record i belongs to measured search i.
    server.clearRequests();
    std::vector<double> totals;
    std::vector<double> overheads;
    std::vector<double> standIn;
    for (int i = 0; i < count; ++i) {
        const qint64 ns = searchOnce();
        if (ns < 0)
            return 1;
        totals.push_back(ns / 1000.0);
    }
    const QList<RecordedRequest> records = server.requests();
    // One request more or less would pair times with the wrong records.
    if (records.size() != count) {
        QTextStream(stderr) << "the stand-in saw " << records.size() << " requests\n";
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        standIn.push_back(static_cast<double>(records.at(i).serviceMicros));
        overheads.push_back(totals[static_cast<size_t>(i)] - standIn.back());
    }
    QTextStream out(stdout);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(1);
    out << count << " online searches on loopback (" << (gzip ? "gzip" : "no gzip") << ", requests of "
        << records.first().body.size() << " bytes), microseconds per search:\n";
    out << "  client overhead  median " << percentile(overheads, 0.5) << "  p99 " << percentile(overheads, 0.99)
        << "\n";
    out << "  whole search     median " << percentile(totals, 0.5) << "  p99 " << percentile(totals, 0.99) << "\n";
    out << "  stand-in's own   median " << percentile(standIn, 0.5) << "  p99 " << percentile(standIn, 0.99) << "\n";
    server.stop();
    return 0;
}
