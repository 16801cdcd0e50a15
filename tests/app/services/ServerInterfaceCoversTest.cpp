// Cover images: downloaded from a cover server of their own on loopback,
// at most three at a time, with one retry, into the cover cache.

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

#include <cstdio>

#include "EnvironmentValue.h"
#include "CoverImageStandIn.h"
#include "GuiThreadWatch.h"
#include "GzipEncoding.h"
#include "ForwardProxyStandIn.h"
#include "HostileImages.h"
#include "PacScriptStandIn.h"
#include "StandInClientFixture.h"
#include "services/ProxyManager.h"

#include <QElapsedTimer>

namespace {

QByteArray pngBytes(const QColor& color)
{
    QImage image(12, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ServerInterfaceCovers : public StandInClientFixture
{
protected:
    void SetUp() override
    {
        StandInClientFixture::SetUp();
        covers = std::make_shared<CoverImageStandIn>();
        coverServer.addService(covers);
        ASSERT_TRUE(coverServer.start());
        base = QStringLiteral("http://%1/covers/").arg(coverServer.hostAndPort());
        webService->setCoverBase(base);
        ASSERT_TRUE(logIn());
        server.clearRequests();
    }

    void TearDown() override
    {
        coverServer.stop();
        StandInClientFixture::TearDown();
    }

    void publishAll(const QStringList& names)
    {
        int shade = 0;
        for (const QString& name : names)
            covers->publish(name, pngBytes(QColor(40 * ++shade, 90, 160)));
    }

    ServerInterface::Contents contentsWith(const QStringList& names) const
    {
        ServerInterface::Contents contents;
        for (const QString& name : names) {
            ServerInterface::Content content;
            content.serviceId = name;
            content.enabledCoverUrl = name.contains(QLatin1Char(':')) ? name : base + name;
            contents.append(content);
        }
        return contents;
    }

    LoopbackHttpServer coverServer;
    std::shared_ptr<CoverImageStandIn> covers;
    QString base;
};

const QStringList kFixtureCovers{"atlas_enabled.png",   "atlas_disabled.png", "botanica_enabled.png",
                                 "botanica_disabled.png", "cocina_enabled.png", "cocina_disabled.png"};

TEST_F(ServerInterfaceCovers, AContentListWaitsForItsCoversThreeAtATime)
{
    publishAll(kFixtureCovers);
    Behaviour slow;
    slow.delayMs = 500;  // the covers are still coming when the checks below run
    coverServer.setDefaultBehaviour(slow);
    Behaviour list;
    list.fixture = QStringLiteral("getContents-covers.xml");
    server.queueBehaviour(list);
    QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
    QSignalSpy arrived(client.get(), &ServerInterface::signalSingleCoverFrontReceived);

    const int number = client->getContents(1, true);
    ASSERT_TRUE(waitUntil([this] { return client->isDownloadingCovers(); }));
    EXPECT_EQ(0, lists.count());
    EXPECT_EQ(-1, client->getContents(1, true));  // refused while covers come
    EXPECT_LE(client->coversInFlight(), 3);

    const ControlData reply = next(lists);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    ASSERT_EQ(3, reply.contents.size());
    EXPECT_EQ(base + QStringLiteral("atlas_enabled.png"), reply.contents.at(0).enabledCoverUrl);
    EXPECT_EQ(base + QStringLiteral("atlas_disabled.png"), reply.contents.at(0).disabledCoverKey);
    EXPECT_EQ(6, arrived.count());
    EXPECT_EQ(6, coverServer.requestCount());
    EXPECT_EQ(3, coverServer.maxRequestsInFlight());
    EXPECT_FALSE(client->isDownloadingCovers());
    EXPECT_EQ(0, client->coversInFlight());
    for (const QString& name : kFixtureCovers) {
        EXPECT_TRUE(ContentImages::instance()->contains(base + name)) << name.toStdString();
        EXPECT_EQ(QSize(12, 16), ContentImages::instance()->image(base + name).size());
    }
    // Kept for this run only: nothing goes to the data folder.
    EXPECT_FALSE(QDir(dataDir.filePath(QStringLiteral("covers"))).exists());

    // Known covers are not fetched again: the list comes at once.
    coverServer.clearRequests();
    server.queueBehaviour(list);
    const int again = client->getContents(1, true);
    EXPECT_EQ(again, next(lists).seqNum);
    EXPECT_EQ(0, coverServer.requestCount());

    // Without covers asked for, only the keys are filled.
    server.queueBehaviour(list);
    client->getContents(1, false);
    const ControlData plain = next(lists);
    EXPECT_TRUE(plain.contents.at(1).enabledCoverUrl.isEmpty());
    EXPECT_EQ(base + QStringLiteral("botanica_enabled.png"), plain.contents.at(1).enabledCoverKey);
}

// Covers go through the application proxy as it was decided: a batch
// neither fetches nor evaluates the proxy script on its way.
TEST_F(ServerInterfaceCovers, CoversFollowTheApplicationProxyWithoutFetchingThePacScript)
{
    // The cover server is reached by a name only the proxy knows.
    const QString coverHost = QStringLiteral("covers.zelto.test");
    // Online, so that the script is downloaded.
    const EnvironmentValue online("ZELTO_FORCE_ONLINE", "1");
    LoopbackHttpServer scriptServer;
    auto scripts = std::make_shared<PacScriptStandIn>();
    scriptServer.addService(scripts);
    ASSERT_TRUE(scriptServer.start());
    LoopbackHttpServer proxy;
    auto forwarder = std::make_shared<ForwardProxyStandIn>();
    forwarder->addLoopbackName(coverHost);
    proxy.addService(forwarder);
    ASSERT_TRUE(proxy.start());
    scripts->setProxyAddress(proxy.hostAndPort());

    Settings* settings = Settings::instance();
    // The next tests go direct again, however this one ends.
    struct DirectAgain {
        ~DirectAgain()
        {
            Settings::instance()->setUseScriptAuto(false);
            ProxyManager::unsetApplicationProxy(true);
        }
    } directAgain;
    settings->setUseProxy(false);
    settings->setUseAutoDetect(false);
    settings->setUseScriptAuto(true);
    settings->setProxyScriptUrl(QStringLiteral("http://%1/pac/proxy.pac").arg(scriptServer.hostAndPort()));
    ProxyManager::refreshProxySettings();
    EXPECT_EQ(QNetworkProxy::applicationProxy().port(), proxy.port());
    const int scriptFetches = scriptServer.requestCount();
    EXPECT_EQ(1, scriptFetches);

    const QStringList names{"proxied_enabled.png", "proxied_disabled.png"};
    publishAll(names);
    QStringList urls;
    for (const QString& name : names)
        urls << QStringLiteral("http://%1:%2/covers/%3").arg(coverHost).arg(coverServer.port()).arg(name);
    QSignalSpy done(client.get(), &ServerInterface::contentImagesReceived);
    client->requestContentImages(contentsWith(urls));
    ASSERT_TRUE(done.count() > 0 || done.wait(30000));
    EXPECT_EQ(0, done.first().at(0).toInt());
    for (const QString& url : urls)
        EXPECT_FALSE(ContentImages::instance()->image(url).isNull()) << url.toStdString();
    EXPECT_EQ(names.size(), forwarder->relayedCount());
    EXPECT_EQ(scriptFetches, scriptServer.requestCount());
}

// The cover cache lives as long as the run: a later run asks again for a
// cover whose image may have changed under the same address, and nothing
// is written to the data folder.
TEST(ContentImagesTest, CoversAreKeptForTheRunOnly)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString url = QStringLiteral("http://covers.zelto.test/images/1/enabled.png");
    {
        ContentImages run;
        QImage cover(12, 16, QImage::Format_RGB32);
        cover.fill(Qt::red);
        run.insert(url, cover);
        EXPECT_TRUE(run.contains(url));
        EXPECT_EQ(QSize(12, 16), run.image(url).size());
    }
    ContentImages later;
    EXPECT_FALSE(later.contains(url));
    // Asked for, an unknown cover is null and counts as known from then on.
    EXPECT_TRUE(later.image(url).isNull());
    EXPECT_TRUE(later.contains(url));
    QDirIterator files(data.path(), QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
    qputenv("XDG_DATA_HOME", previous);
}

// The cache holds its budget in bytes: past it the least recently used
// cover goes (and is fetched again when next asked for), and one larger
// than the whole budget is not kept.
TEST(ContentImagesTest, TheCacheKeepsTheMostRecentlyUsedWithinItsBudget)
{
    const auto cover = [](int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    };
    const auto url = [](const char* name) { return QStringLiteral("http://covers.zelto.test/%1.png").arg(name); };
    const qint64 one = cover(100).sizeInBytes();
    ContentImages cache;
    cache.setMaxBytes(3 * one + 3 * 1024);
    cache.insert(url("a"), cover(100));
    cache.insert(url("b"), cover(100));
    cache.insert(url("c"), cover(100));
    EXPECT_EQ(QSize(100, 100), cache.image(url("a")).size());  // used: b is now the oldest
    cache.insert(url("d"), cover(100));
    EXPECT_TRUE(cache.contains(url("a")));
    EXPECT_FALSE(cache.contains(url("b")));
    EXPECT_TRUE(cache.contains(url("c")));
    EXPECT_TRUE(cache.contains(url("d")));
    EXPECT_LE(cache.storedBytes(), cache.maxBytes());
    // Larger than the whole budget: not kept, and the others stay.
    cache.insert(url("huge"), cover(1000));
    EXPECT_FALSE(cache.contains(url("huge")));
    EXPECT_TRUE(cache.contains(url("d")));
    // Addresses known to have no cover count too, so their number is bounded.
    for (int i = 0; i < 10000; ++i)
        cache.image(QStringLiteral("http://covers.zelto.test/none/%1.png").arg(i));
    EXPECT_LE(cache.storedBytes(), cache.maxBytes());
    // A lower budget applies at once.
    cache.setMaxBytes(one + 1024);
    EXPECT_LE(cache.storedBytes(), one + 1024);
}

TEST_F(ServerInterfaceCovers, AFailedCoverFailsTheContentList)
{
    publishAll(kFixtureCovers.mid(0, 5));  // cocina_disabled.png is missing
    Behaviour list;
    list.fixture = QStringLiteral("getContents-covers.xml");
    server.queueBehaviour(list);
    QSignalSpy lists(client.get(), &ServerInterface::getContentsReceived);
    const int number = client->getContents(1, true);
    const ControlData reply = next(lists);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(1, reply.errCode);
    EXPECT_EQ(3, reply.contents.size());
    EXPECT_EQ(2, covers->requestsFor(QStringLiteral("cocina_disabled.png")));
    EXPECT_FALSE(lists.wait(300));  // announced once
    EXPECT_FALSE(client->isDownloadingCovers());
    EXPECT_NE(-1, client->getContents(1, false));
}

// An answer no cover server sends is refused quickly and cheaply, its
// retry too, and the GUI thread is never held up meanwhile.
TEST_F(ServerInterfaceCovers, HostileAnswersFailTheBatchQuicklyWithTheWindowFree)
{
    ASSERT_FALSE(GzipEncoding::bomb(Behaviour().bombBytes).isEmpty());
    QSignalSpy done(client.get(), &ServerInterface::contentImagesReceived);
    const Behaviour::Action actions[] = {Behaviour::GzipBomb, Behaviour::HeaderFlood, Behaviour::HugeChunkSize};
    int number = 0;
    for (const Behaviour::Action action : actions) {
        SCOPED_TRACE(int(action));
        const QString name = QStringLiteral("hostile%1.png").arg(++number);
        publishAll({name});
        Behaviour hostile;
        hostile.action = action;
        coverServer.queueBehaviour(hostile);
        coverServer.queueBehaviour(hostile);  // the retry's answer
        done.clear();
        GuiThreadWatch watch;
        client->requestContentImages(contentsWith({name}));
        ASSERT_TRUE(!done.isEmpty() || done.wait(120000));
        std::printf("  cover, action %d: %lld ms, longest GUI stall %lld ms, memory +%lld MB\n", int(action),
                    static_cast<long long>(watch.elapsedMs()), static_cast<long long>(watch.longestGapMs()),
                    static_cast<long long>(watch.peakGrowthBytes() / (1024 * 1024)));
        EXPECT_NE(0, done.takeFirst().at(0).toInt());
        EXPECT_LT(watch.elapsedMs(), 2 * TestingSettings::instance()->timeoutMsecs() + 2000);
        EXPECT_LT(watch.longestGapMs(), 500);
        EXPECT_LT(watch.peakGrowthBytes(), 200LL * 1024 * 1024);
        EXPECT_TRUE(ContentImages::instance()->image(base + name).isNull());
        EXPECT_FALSE(client->isDownloadingCovers());
        coverServer.clearBehaviours();
    }
}

TEST_F(ServerInterfaceCovers, WindowBatchesEndByTheirRules)
{
    QSignalSpy done(client.get(), &ServerInterface::contentImagesReceived);
    struct Row {
        const char* name;
        QStringList covers;
        std::function<void()> setUp;
        int result;
        int requests;
    };
    const Row rows[] = {
        {"all arrive", {"a1.png", "a2.png", "a3.png", "a4.png", "a5.png"}, [] {}, 0, 5},
        {"all cached", {"a1.png", "a2.png"}, [] {}, 0, 0},
        {"one retry", {"b1.png"}, [this] { covers->failNext(QStringLiteral("b1.png"), 1); }, 0, 2},
        {"failed twice", {"c1.png"}, [this] { covers->failNext(QStringLiteral("c1.png"), 2); }, 1, 2},
        {"not an image", {"d1.png"}, [this] { covers->setNotAnImage(QStringLiteral("d1.png"), true); }, 2, 1},
        {"other scheme", {"file:///etc/passwd"}, [] {}, 1, 0},
        {"a time-out, then the retry",
         {"e1.png"},
         [this] {
             Behaviour silent;
             silent.action = Behaviour::Silence;
             coverServer.queueBehaviour(silent);
             TestingSettings::instance()->setTimeoutMsecs(ShortTimeoutMs);
         },
         0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        done.clear();
        coverServer.clearRequests();
        publishAll(row.covers);
        row.setUp();
        client->requestContentImages(contentsWith(row.covers));
        ASSERT_TRUE(!done.isEmpty() || done.wait(WaitMs));
        TestingSettings::instance()->setTimeoutMsecs(TimeoutMs);
        EXPECT_EQ(row.result, done.takeFirst().at(0).toInt());
        EXPECT_EQ(row.requests, coverServer.requestCount());
        EXPECT_FALSE(done.wait(50));
        EXPECT_FALSE(client->isDownloadingCovers());
        for (const QString& name : row.covers) {
            if (row.result == 0) {
                EXPECT_FALSE(ContentImages::instance()->image(base + name).isNull());
            }
        }
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("TIMEOUT!")));
    EXPECT_LE(coverServer.maxRequestsInFlight(), 3);

    // An address never fetched reads as a null image, and is skipped later.
    const QString never = base + QStringLiteral("never.png");
    EXPECT_TRUE(ContentImages::instance()->image(never).isNull());
    coverServer.clearRequests();
    client->requestContentImages(contentsWith({QStringLiteral("never.png")}));
    ASSERT_EQ(1, done.count());
    EXPECT_EQ(0, done.takeFirst().at(0).toInt());
    EXPECT_EQ(0, coverServer.requestCount());
}

// Whatever a cover server sends, only a PNG or a JPEG within the limits
// becomes a cover; anything else is dropped with a log line and its cover
// stays blank, and no picture holds up the window while it is decoded.
// Covers are decoded to the size the shelf shows them at, in the image
// program: a dozen distinct 4096 x 4096 covers (64 MiB of pixels each at
// full size) cost the window's process a few hundred KiB.
TEST_F(ServerInterfaceCovers, LargeCoversAreKeptAtTheSizeTheyAreShownAt)
{
#if defined(__SANITIZE_ADDRESS__)
    const qint64 memoryBound = 1024LL * 1024 * 1024;
#else
    const qint64 memoryBound = 200LL * 1024 * 1024;
#endif
    const QSize shown(84, 123);
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("large%1.%2").arg(i).arg(i < 10 ? QStringLiteral("png") : QStringLiteral("jpg"));
        const QColor color(20 * i, 255 - 20 * i, 7 * i);
        covers->publish(name, i < 10 ? HostileImages::png(4096, 4096, color) : HostileImages::jpeg(4096, 4096, color));
        names << name;
    }
    ContentImages* cache = ContentImages::instance();
    const qint64 storedBefore = cache->storedBytes();
    const QSize before = client->coverSize();
    client->setCoverSize(shown);
    QSignalSpy done(client.get(), &ServerInterface::contentImagesReceived);
    GuiThreadWatch watch;
    client->requestContentImages(contentsWith(names));
    ASSERT_TRUE(done.wait(120000));
    EXPECT_EQ(0, done.first().at(0).toInt());
    std::printf("[          ] 12 covers of 4096 x 4096: %lld ms, memory +%lld MB, cache +%lld KB\n",
                static_cast<long long>(watch.elapsedMs()),
                static_cast<long long>(watch.peakGrowthBytes() / (1024 * 1024)),
                static_cast<long long>((cache->storedBytes() - storedBefore) / 1024));
    for (const QString& name : names) {
        EXPECT_TRUE(cache->contains(base + name)) << name.toStdString();
        EXPECT_EQ(shown, cache->image(base + name).size()) << name.toStdString();
    }
    EXPECT_LT(cache->storedBytes() - storedBefore, 12 * (shown.width() * shown.height() * 4 + 1024));
    EXPECT_LT(watch.peakGrowthBytes(), memoryBound);
    client->setCoverSize(before);
}

TEST_F(ServerInterfaceCovers, HostileCoversAreDroppedWithoutHoldingUpTheWindow)
{
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    // A local picture a hostile SVG would draw into the cover.
    const QString localPicture = local.filePath(QStringLiteral("private.png"));
    {
        QFile file(localPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HostileImages::png(40, 50, Qt::red));
    }
    const QByteArray scanBomb = HostileImages::jpegOfScans(2048, 2048, 20000);
    ASSERT_EQ(20000, HostileImages::scanCount(scanBomb));
    ASSERT_LT(scanBomb.size(), 2 * 1024 * 1024);

    struct Row {
        const char* name;
        QByteArray bytes;
        ImageLimits limits;  // 0: the shipped limit
        QSize shown;         // empty: dropped
        QString logged;
        int withinMs = 0;    // 0: no bound on the time it takes
    };
    const ImageLimits shipped{ 0, 0, 0, 0, 0 };
    const Row rows[] = {
        { "a good PNG", HostileImages::png(12, 16, Qt::blue), shipped, QSize(12, 16), QString() },
        { "a good JPEG", HostileImages::jpeg(24, 32, QColor(30, 160, 60)), shipped, QSize(24, 32), QString() },
        { "a good progressive JPEG", HostileImages::jpeg(64, 48, QColor(200, 60, 60), true), shipped, QSize(64, 48),
          QString() },
        { "a JPEG under a .png name", HostileImages::jpeg(20, 20, Qt::gray), shipped, QSize(20, 20), QString() },
        { "an SVGZ padded with 8 MiB of blanks", HostileImages::svgzPaddedWith(8 << 20), shipped, QSize(),
          QStringLiteral("neither PNG nor JPEG") },
        { "an SVG drawing a local file", HostileImages::svgDrawing(localPicture), shipped, QSize(),
          QStringLiteral("neither PNG nor JPEG") },
        { "a BMP under a .png name", HostileImages::bmp(12, 16, Qt::green), shipped, QSize(),
          QStringLiteral("neither PNG nor JPEG") },
        { "a PNG claiming 100000 x 100000 pixels", HostileImages::pngClaiming(100000, 100000), shipped, QSize(),
          QStringLiteral("100000 x 100000 pixels, more than 4096 a side") },
        // Refused from its markers, before a pass is made: at once even on a
        // busy machine (the decoder made 256 passes first, about 2 s).
        { "a progressive JPEG of 20,000 scans", scanBomb, shipped, QSize(), QStringLiteral("more than 256 scans"),
          1500 },
        { "the same, decoding past its time limit", scanBomb, ImageLimits{ 300, 0, 0, 1000000, 0 }, QSize(),
          QStringLiteral("decoding stopped after 300 ms") },
        { "a JPEG past the memory limit", HostileImages::jpeg(2048, 2048, Qt::gray, true),
          ImageLimits{ 0, 4, 0, 0, 0 }, QSize(), QStringLiteral("more than 4 MB of memory") },
        { "a JPEG larger than a developer's side limit", HostileImages::jpeg(64, 64, Qt::gray),
          ImageLimits{ 0, 0, 32, 0, 0 }, QSize(), QStringLiteral("64 x 64 pixels, more than 32 a side") },
    };
    struct RestoreLimits {
        ~RestoreLimits() { TestingSettings::instance()->setImageLimits(ImageLimits{ 0, 0, 0, 0, 0, 0 }); }
    } restoreLimits;

    QSignalSpy done(client.get(), &ServerInterface::contentImagesReceived);
    GuiThreadWatch gaps;
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QStringLiteral("hostile%1.png").arg(++index);
        covers->publish(name, row.bytes);
        TestingSettings::instance()->setImageLimits(row.limits);
        done.clear();
        QElapsedTimer clock;
        clock.start();
        client->requestContentImages(contentsWith({ name }));
        ASSERT_TRUE(!done.isEmpty() || done.wait(WaitMs));
        const qint64 took = clock.elapsed();
        const QImage cover = ContentImages::instance()->image(base + name);
        if (row.shown.isEmpty()) {
            EXPECT_EQ(2, done.first().at(0).toInt());
            EXPECT_TRUE(cover.isNull());
            const QString line = QStringLiteral("cover %1 dropped: ").arg(base + name);
            EXPECT_TRUE(logText().contains(line + row.logged)) << logText().right(400).toStdString();
        } else {
            EXPECT_EQ(0, done.first().at(0).toInt());
            EXPECT_EQ(row.shown, cover.size());
        }
        std::printf("[          ] %s: %lld ms\n", row.name, static_cast<long long>(took));
        if (row.withinMs > 0) {
            EXPECT_LT(took, row.withinMs);
        }
    }
    // A picture the program would have decoded for seconds held the window
    // up for all that time.
    std::printf("[          ] longest GUI gap: %lld ms\n", static_cast<long long>(gaps.longestGapMs()));
    EXPECT_LT(gaps.longestGapMs(), 1000);
    EXPECT_FALSE(client->isDownloadingCovers());
}

// A cover still being decoded when its batch ends is never shown: the batch
// has been announced without it.
TEST_F(ServerInterfaceCovers, ACoverDecodedAfterItsBatchEndedIsDropped)
{
    struct RestoreLimits {
        ~RestoreLimits() { TestingSettings::instance()->setImageLimits(ImageLimits{ 0, 0, 0, 0, 0, 0 }); }
    } restoreLimits;
    // Decoding this one takes seconds once its scans are allowed.
    TestingSettings::instance()->setImageLimits(ImageLimits{ 60000, 0, 0, 1000000, 0 });
    covers->publish(QStringLiteral("slow.png"), HostileImages::jpegOfScans(2048, 2048, 20000));
    covers->publish(QStringLiteral("missing.png"), HostileImages::png(12, 16, Qt::blue));
    covers->failNext(QStringLiteral("missing.png"), 2);
    Behaviour late;
    late.delayMs = 300;
    coverServer.setDefaultBehaviour(late);
    QSignalSpy done(client.get(), &ServerInterface::contentImagesReceived);
    QSignalSpy arrived(client.get(), &ServerInterface::signalSingleCoverFrontReceived);

    client->requestContentImages(contentsWith({ QStringLiteral("slow.png"), QStringLiteral("missing.png") }));
    ASSERT_TRUE(!done.isEmpty() || done.wait(WaitMs));
    EXPECT_EQ(1, done.first().at(0).toInt());
    EXPECT_EQ(0, arrived.count());
    // Longer than the decoding would take.
    EXPECT_FALSE(arrived.wait(5000));
    EXPECT_FALSE(ContentImages::instance()->contains(base + QStringLiteral("slow.png")));
    EXPECT_FALSE(client->isDownloadingCovers());
}

}  // namespace
