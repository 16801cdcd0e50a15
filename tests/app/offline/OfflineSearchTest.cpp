// Offline searches through ManagerOffline and its thread over the sample
// dictionaries: replies, numbering, refusal, bad input and shutdown.

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <functional>
#include <memory>

#include "ConfigFileWriter.h"
#include "OfflineTestSupport.h"
#include "offline/ManagerOffline.h"
#include "offline/OfflineSearchThread.h"

namespace {

// The two blocks differ only in the capture marker, and both hold the callbacks marker. A test can
// therefore tell which one reached a page by looking for the capture text, but not by looking for
// the callbacks text.
const QString kCallbacks = QStringLiteral("<script type=\"text/javascript\">\n/*callbacks*/\n</script>\n");
const QString kCapture =
    QStringLiteral("<script type=\"text/javascript\">\n/*capture*/\n/*callbacks*/\n</script>\n");

using ControlData = ServerInterface::ControlData;

// A copy of the sample folder whose configuration keeps English-Spanish out
// of the definitions group (the sample puts both dictionaries in both
// groups), so that the content flags tell the dictionaries apart.
QString folderWithEnglishForTranslationsOnly(const QString& parent)
{
    // The copy goes into a fixed subfolder of parent, and QFile::copy refuses to overwrite, so a
    // second call with the same parent would fail its expectations.
    const QString folder = parent + QStringLiteral("/flags");
    const QDir sample(sampleFolder());
    QDirIterator files(sampleFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // The relative path keeps the sample's subfolders in the copy. The configuration is left
        // out here because a different one is written below.
        const QString relative = sample.relativeFilePath(files.next());
        if (relative == QLatin1String("dictionaries.cfg"))
            continue;
        // QFile::copy does not create folders, so the target's folder has to exist first. mkpath
        // also succeeds when it is already there.
        QDir().mkpath(QFileInfo(folder + '/' + relative).path());
        EXPECT_TRUE(QFile::copy(sample.filePath(relative), folder + '/' + relative)) << relative.toStdString();
    }
    // Only the definitions value of 000102 is 0. A search for definitions alone can then use
    // 000101 only, while a search for translations can use both.
    const char xml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<dictionaries version="1.0">
  <dictionary>
    <id>000101</id><name>freedict_spa_eng</name><copyright>FreeDict</copyright><parser>text2html</parser>
    <dictionaryDescription>Spanish-English</dictionaryDescription>
    <languages><language>es</language></languages>
    <definitions>1</definitions><translations>1</translations>
  </dictionary>
  <dictionary>
    <id>000102</id><name>freedict_eng_spa</name><copyright>FreeDict</copyright><parser>text2html</parser>
    <dictionaryDescription>English-Spanish</dictionaryDescription>
    <languages><language>en</language></languages>
    <definitions>0</definitions><translations>1</translations>
  </dictionary>
</dictionaries>
)";
    std::string error;
    EXPECT_TRUE(ConfigFileWriter::write((folder + QStringLiteral("/dictionaries.cfg")).toStdString(), xml, error))
        << error;
    return folder;
}

// Fixture that gives each test a fresh manager over the sample folder, with numbering that starts
// at 0. Tests that need another folder or a restart replace the manager themselves.
class OfflineSearch : public OfflineTest
{
protected:
    void SetUp() override
    {
        OfflineTest::SetUp();
        ASSERT_SAMPLE_BUILT();
        // The base class set-up has to run first, because the manager is given its dir. If the
        // engine does not initialize, the fatal assertion keeps the test body from running.
        manager.reset(new ManagerOffline({sampleFolder()}, dir.path()));
        ASSERT_TRUE(manager->isEngineInitialized());
    }

    void TearDown() override
    {
        // Tear-down reverses the set-up: the manager goes while the base class's directory is
        // still in place.
        manager.reset();
        OfflineTest::TearDown();
    }

    // Searches with definitions and translations both switched on and returns the number the
    // manager gave, or -1 if it refused. The reply comes later through searchReceived, so a spy
    // has to be connected before this call.
    int searchFor(const QString& word, const QString& context = QString())
    {
        return manager->searchNoDelay(word, context, true, true, false, 0, QStringLiteral("es"), kCallbacks,
                                      kCapture);
    }

    // Waits for the one reply of a search and returns it (the sample
    // dictionaries may take long on a busy machine).
    ControlData replyOf(QSignalSpy& spy, int timeoutMs = 120000)
    {
        // QSignalSpy::wait only notices signals that arrive after it starts. A reply that is
        // already recorded must therefore skip it, or the call would sit out the whole timeout.
        if (spy.isEmpty())
            spy.wait(timeoutMs);
        EXPECT_EQ(1, spy.count());
        // Taking the record out leaves the spy empty, so the same spy can serve the next search
        // and the count is 1 again. Without a reply a default ControlData comes back, and the
        // caller's own checks go on without touching an empty list.
        return spy.isEmpty() ? ControlData() : spy.takeFirst().at(0).value<ControlData>();
    }

    std::unique_ptr<ManagerOffline> manager;
};

TEST_F(OfflineSearch, AnswersOnTheGuiThreadWithThePageAndItsNumber)
{
    QSignalSpy spy(manager.get(), &ManagerOffline::searchReceived);
    QList<QThread*> threads;
    // The connection has no context object, so the lambda runs directly in whichever thread emits
    // the signal. That makes currentThread a true record of where the manager emits; a receiver
    // object could have moved the call to its own thread.
    QObject::connect(manager.get(), &ManagerOffline::searchReceived,
                     [&threads](const ControlData&) { threads << QThread::currentThread(); });

    const int first = searchFor(QStringLiteral("casa"));
    EXPECT_EQ(0, first);
    // Never inside the call: the caller keeps its number first.
    EXPECT_EQ(0, spy.count());
    ControlData reply = replyOf(spy);
    EXPECT_EQ(first, reply.seqNum);
    EXPECT_EQ(0, reply.opCode);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_TRUE(reply.search.isAlternativeSearch);
    // The whole answer is in the page text. The results list holds one blank entry even so, while
    // resultCount stays 0.
    ASSERT_EQ(1, reply.search.results.size());
    EXPECT_TRUE(reply.search.results.at(0).entry.isEmpty());
    EXPECT_FALSE(reply.search.results.at(0).isTypeDict10);
    EXPECT_EQ(0, reply.search.resultCount);
    EXPECT_TRUE(reply.contents.isEmpty());

    const QString& page = reply.search.text;
    EXPECT_TRUE(page.startsWith("<!DOCTYPE")) << page.left(80).toStdString();
    EXPECT_TRUE(page.contains("<B>casa</B>")) << page.toStdString();
    // The capture-and-callbacks block sits right behind the style block;
    // the callbacks-only block is not used offline.
    EXPECT_TRUE(page.contains("</style>\n" + kCapture + "\n")) << page.toStdString();
    // The sample page has one style block, so the script block goes in once. Text with two style
    // blocks gets it twice, as the buildReply test shows.
    EXPECT_EQ(1, page.count("/*capture*/"));
    EXPECT_TRUE(page.contains("<body bgcolor=\"#ffffff\" ondblclick=\"dblclick()\">"));
    EXPECT_FALSE(page.contains("{dovodir_javascript}"));

    // A search right after the reply is accepted and numbered on.
    EXPECT_EQ(1, searchFor(QStringLiteral("gatos")));
    reply = replyOf(spy);
    EXPECT_EQ(1, reply.seqNum);
    EXPECT_TRUE(reply.search.text.contains("<B>gato</B>"));

    // One entry for each of the two replies; the size is asserted because the next lines index the
    // list.
    ASSERT_EQ(2, threads.size());
    EXPECT_EQ(qApp->thread(), threads.at(0));
    EXPECT_EQ(qApp->thread(), threads.at(1));
}

TEST_F(OfflineSearch, EveryEntryPointSearchesWithItsFlags)
{
    // The old manager is destroyed in a step of its own. A single reset with a new object would
    // construct the second manager while the first still existed, and both would work on the same
    // directory and search thread.
    manager.reset();
    manager.reset(new ManagerOffline({folderWithEnglishForTranslationsOnly(dir.path())}, dir.path()));
    ASSERT_TRUE(manager->isEngineInitialized());
    QSignalSpy spy(manager.get(), &ManagerOffline::searchReceived);
    // No such service exists in the dictionaries, yet the rows that pass this list still find
    // their words, so the list does not limit an offline search.
    const QStringList services{QStringLiteral("ignored")};
    const QString es = QStringLiteral("es");
    const QString word = QStringLiteral("hotel");
    const QString english = QStringLiteral("house");
    ManagerOffline* m = manager.get();
    // One call through a public entry point, with whether the headword should show up in bold on
    // the page. The lambdas capture the locals above by reference, so they must run inside this
    // test.
    struct Row {
        const char* name;
        std::function<int()> call;
        bool found;
        QString headword = QStringLiteral("hotel");
    };
    const Row rows[] = {
        {"search", [&] { return m->search(word, QString(), true, true, false, 0, es, kCallbacks, kCapture); },
         true},
        // In this folder only Spanish-English offers definitions; "house"
        // is in English-Spanish alone.
        {"searchInServices, definitions only",
         [&] { return m->searchInServices(english, QString(), services, true, false, false, 0, es, kCallbacks, kCapture); },
         false, english},
        {"searchInServices, translations only",
         [&] { return m->searchInServices(english, QString(), services, false, true, false, 0, es, kCallbacks, kCapture); },
         true, english},
        {"searchInSelectedServices, translations only",
         [&] {
             return m->searchInSelectedServices(word, QString(), services, false, true, false, 1, es, kCallbacks,
                                                kCapture);
         },
         true},
        {"searchInServicesCorporate",
         [&] {
             return m->searchInServicesCorporate(word, QString(), services, true, true, true, 1, es, kCallbacks,
                                                 kCapture);
         },
         true},
        // Neither definitions nor translations: no dictionary qualifies.
        {"searchNoDelay without flags",
         [&] { return m->searchNoDelay(word, QString(), false, false, false, 0, es, kCallbacks, kCapture); }, false},
    };
    int expected = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int number = row.call();
        // The entry points share one counter, so the six rows get 0 to 5 in order. Searches that
        // find nothing use up a number as well.
        EXPECT_EQ(expected++, number);
        const ControlData reply = replyOf(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(0, reply.errCode);
        // Absence counts as much as presence here: a row with found set to false fails if its
        // headword appears, which would mean a dictionary was used against the flags.
        EXPECT_EQ(row.found, reply.search.text.contains("<B>" + row.headword + "</B>"));
    }
}

TEST_F(OfflineSearch, ASecondSearchWhileOneRunsIsRefusedWithoutAReply)
{
    QSignalSpy spy(manager.get(), &ManagerOffline::searchReceived);
    // A long context keeps the first search busy well past the second call.
    const QString context = QString(QStringLiteral("Voy a la <w> grande de mi padre en el campo. ")).repeated(40);
    const int first = searchFor(QStringLiteral("casa"), context);
    const int second = searchFor(QStringLiteral("gatos"));
    EXPECT_EQ(0, first);
    // Valid numbers start at 0, so refusal needs the negative value; a caller must not treat 0 as
    // failure.
    EXPECT_EQ(-1, second);
    EXPECT_TRUE(logText().contains("Discard new offline search as a previous search is in process ..."));

    const ControlData reply = replyOf(spy);
    EXPECT_EQ(first, reply.seqNum);
    // Nothing more arrives for the refused search.
    EXPECT_FALSE(spy.wait(300));

    // The refusal left the numbering alone.
    EXPECT_EQ(1, searchFor(QStringLiteral("gatos")));
    EXPECT_EQ(1, replyOf(spy).seqNum);
}

TEST_F(OfflineSearch, AWordNotFoundGetsTheNotFoundPage)
{
    QSignalSpy spy(manager.get(), &ManagerOffline::searchReceived);
    struct Row {
        QString word;
        QString shown;
    };
    // Each row pairs a typed word with its form in the page source. Every ampersand is escaped,
    // even one that already begins an entity, so "&amp;" becomes "&amp;amp;" and the browser shows
    // what was typed. The percent row would change if the word went through chained QString::arg
    // calls, which read %1 as a place marker.
    const Row rows[] = {
        {QStringLiteral("xyzzy"), QStringLiteral("xyzzy")},
        // Percent signs are shown as typed.
        {QStringLiteral("100%1 %2x"), QStringLiteral("100%1 %2x")},
        // Markup in a captured word never becomes part of the page.
        {QStringLiteral("<img src=x onerror=\"alert(1)\">"),
         QStringLiteral("&lt;img src=x onerror=&quot;alert(1)&quot;&gt;")},
        // Entities are shown as typed, not read.
        {QStringLiteral("xyzzy &amp; &lt;b&gt;"), QStringLiteral("xyzzy &amp;amp; &amp;lt;b&amp;gt;")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word.toStdString());
        const int number = searchFor(row.word);
        // A refused search sends no reply, so going on after -1 would only wait for the timeout.
        ASSERT_NE(-1, number);
        const ControlData reply = replyOf(spy);
        EXPECT_EQ(number, reply.seqNum);
        // Finding nothing is a normal answer: the error code stays 0 and the reply has one result
        // entry, as for a word that is found.
        EXPECT_EQ(0, reply.errCode);
        ASSERT_EQ(1, reply.search.results.size());
        // The word is joined in with plus signs, so percent signs in it stay as they are. The full
        // page is compared, which means that any change to its wording or style has to be made
        // here too.
        const QString expected =
            QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
                           "<meta http-equiv=\"Content-Type\" content=\"text/html; bgcolor=\"#ffffff\"></head><body>"
                           "<p style=\"font-family:arial;font-size:16px;color:#f2644d;word-wrap:break-word;"
                           "word-break:break-word\">Lo sentimos, la palabra \"") +
            row.shown +
            QStringLiteral("\" no se encuentra en los diccionarios que tienes disponibles sin conexi\u00f3n.</p>"
                           "</body></html>");
        EXPECT_EQ(expected.toStdString(), reply.search.text.toStdString());
    }
    // One log line for each row, so four in all.
    EXPECT_EQ(int(std::size(rows)), logText().count("Search for a word returns nothing"));
}

TEST_F(OfflineSearch, BadInputStillGetsAnAnswer)
{
    QSignalSpy spy(manager.get(), &ManagerOffline::searchReceived);
    struct Row {
        const char* name;
        QString word;
        QString context;
    };
    // fromUtf8 turns malformed bytes into replacement characters, so that row tests what is left
    // after decoding. The lone surrogate is built from a QChar instead and reaches the manager as
    // it is; it has no valid UTF-8 form. In the long context, 9996 letters and the four characters
    // of "<w> " make 10,000.
    const Row rows[] = {
        {"control characters in the word", QString::fromUtf8("ca\x01sa\x1b[0m\x7f"), QString()},
        {"control characters in the context", QStringLiteral("casa"), QString::fromUtf8("la <w>\x02\x03 grande")},
        {"invalid UTF-8", QString::fromUtf8("\xff\xfe\xc3("), QString::fromUtf8("\xed\xa0\x80 <w>")},
        {"lone surrogate", QString(QChar(0xd800)) + "casa", QString()},
        {"10,000 characters of word", QString(10000, QLatin1Char('a')), QString()},
        {"10,000 characters of context", QStringLiteral("casa"), QString(9996, QLatin1Char('b')) + "<w> "},
        {"a word of 10,000 words", QStringLiteral("casa ").repeated(2000), QString()},
        {"only punctuation", QStringLiteral("?!\u00bf\u00a1.,;:()\"'-"), QStringLiteral("... <w> !!!")},
        {"empty word", QString(), QString()},
        {"blank word", QStringLiteral("   \t "), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QElapsedTimer timer;
        // The clock starts before the call, so time spent inside searchNoDelay counts as well as
        // the wait for the reply.
        timer.start();
        const int number = searchFor(row.word, row.context);
        ASSERT_NE(-1, number);
        // The wait is twice the limit checked below. An answer after 40 seconds, say, is still
        // received and fails on its time alone, not as a missing reply.
        const ControlData reply = replyOf(spy, 60000);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(0, reply.errCode);
        // Found and not-found pages both begin this way, so the check holds whichever of the two a
        // row produces.
        EXPECT_TRUE(reply.search.text.startsWith("<!DOCTYPE")) << reply.search.text.left(100).toStdString();
        EXPECT_LT(timer.elapsed(), 30000);
    }
}

TEST_F(OfflineSearch, FinalizingWhileASearchRunsWaitsForIt)
{
    QSignalSpy spy(manager.get(), &ManagerOffline::searchReceived);
    const QString context = QString(QStringLiteral("Voy a la <w> grande de mi padre en el campo. ")).repeated(40);
    const int number = searchFor(QStringLiteral("casa"), context);
    ASSERT_EQ(0, number);
    manager->finalizeEngine();
    EXPECT_FALSE(manager->isEngineInitialized());
    // finalizeEngine returns only when the search thread has ended. The reply may still be waiting
    // in the event queue then, and replyOf picks it up below.
    EXPECT_FALSE(OfflineSearchThread::instance()->isRunning());
    // The search had the engine to itself until it ended.
    ControlData reply = replyOf(spy);
    EXPECT_EQ(number, reply.seqNum);
    EXPECT_EQ(0, reply.errCode);
    EXPECT_TRUE(reply.search.text.contains("<B>casa</B>"));

    // Later searches meet no engine: a platform error, never a page.
    manager->finalizeEngine();
    const int late = searchFor(QStringLiteral("casa"));
    // Unlike a search refused because another is running, this one is accepted and takes the next
    // number. The failure reaches the caller only through the reply's error code.
    EXPECT_EQ(1, late);
    reply = replyOf(spy);
    EXPECT_EQ(late, reply.seqNum);
    EXPECT_EQ(ServerInterface::PlatformError, reply.errCode);
    EXPECT_TRUE(reply.search.text.isEmpty());
    EXPECT_TRUE(reply.search.results.isEmpty());
    EXPECT_TRUE(logText().contains("Offline search failed: the dictionary engine is not initialized"));
}

TEST_F(OfflineSearch, ShutdownWhileASearchRunsSendsNothingToDeletedReceivers)
{
    const QString context = QString(QStringLiteral("Voy a la <w> grande de mi padre en el campo. ")).repeated(40);
    auto receiver = std::make_unique<QObject>();
    int delivered = 0;
    // The receiver is the context object of this connection, so destroying it disconnects the
    // lambda. Without it the lambda would stay connected until the manager was gone.
    QObject::connect(manager.get(), &ManagerOffline::searchReceived, receiver.get(),
                     [&delivered](const ControlData&) { ++delivered; });
    ASSERT_EQ(0, searchFor(QStringLiteral("casa"), context));

    // The window goes first, then the manager with the engine.
    receiver.reset();
    manager.reset();
    EXPECT_FALSE(OfflineSearchThread::instance()->isRunning());
    // Events still queued from the ended search are forced through now, so a late delivery would
    // be counted before the check instead of slipping past it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(0, delivered);

    // A new manager binds the engine again and searches normally.
    manager.reset(new ManagerOffline({sampleFolder()}, dir.path()));
    ASSERT_TRUE(manager->isEngineInitialized());
    // A spy is tied to one sender, so the new manager needs a new one. Its numbering starts again
    // at 0, although the earlier manager had already used that number.
    QSignalSpy spy(manager.get(), &ManagerOffline::searchReceived);
    const int number = searchFor(QStringLiteral("casa"));
    EXPECT_EQ(0, number);
    EXPECT_EQ(0, replyOf(spy).errCode);
}

// buildReply is called directly, with no manager, engine or running thread, so outcomes that are
// hard to provoke in a real search can be checked too.
TEST(OfflineSearchReply, EngineAnswersBecomeReplies)
{
    using Outcome = OfflineSearchThread::Outcome;
    const QString script = QStringLiteral("<script>s</script>");
    struct Row {
        const char* name;
        Outcome outcome;
        QString text;
        int errCode;
        QString page;  // expected page; "*" for the not-found page
    };
    // The three failures give code 2 and drop their text, even the "error" string. An empty text
    // with outcome Page is no failure: it becomes the not-found page with code 0. Otherwise each
    // "</style>" is followed by a newline, the script and another newline, and the body tag gains
    // the double-click handler after its existing attributes. An upper-case "<BODY>" is matched
    // too and comes out in lower case.
    const Row rows[] = {
        {"engine error", Outcome::EngineError, QStringLiteral("error"), 2, QString()},
        {"no dictionary", Outcome::NoDictionary, QString(), 2, QString()},
        {"engine not bound", Outcome::NotBound, QString(), 2, QString()},
        {"empty page", Outcome::Page, QString(), 0, QStringLiteral("*")},
        {"page", Outcome::Page,
         QStringLiteral("<style>a{}</style><meta></head><body bgcolor=\"#ffffff\">x</body></html>"), 0,
         QStringLiteral("<style>a{}</style>\n<script>s</script>\n<meta></head>"
                        "<body bgcolor=\"#ffffff\" ondblclick=\"dblclick()\">x</body></html>")},
        // Two style blocks each get the script block.
        {"two style blocks", Outcome::Page, QStringLiteral("</style></style><BODY>"), 0,
         QStringLiteral("</style>\n<script>s</script>\n</style>\n<script>s</script>\n"
                        "<body ondblclick=\"dblclick()\">")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ServerInterface::ControlData reply =
            OfflineSearchThread::buildReply(7, row.outcome, row.text, QStringLiteral("w"), script);
        EXPECT_EQ(7, reply.seqNum);
        EXPECT_EQ(0, reply.opCode);
        EXPECT_EQ(row.errCode, reply.errCode);
        // A failed reply carries no result entry and no alternative-search mark, unlike the
        // not-found reply. The page checks below do not apply to it.
        if (row.errCode != 0) {
            EXPECT_TRUE(reply.search.text.isEmpty());
            EXPECT_TRUE(reply.search.results.isEmpty());
            EXPECT_FALSE(reply.search.isAlternativeSearch);
            continue;
        }
        EXPECT_EQ(1, reply.search.results.size());
        EXPECT_TRUE(reply.search.isAlternativeSearch);
        // Only the choice of page is checked here; the exact wording is compared in
        // AWordNotFoundGetsTheNotFoundPage.
        if (row.page == "*")
            EXPECT_EQ(OfflineSearchThread::notFoundPage("w"), reply.search.text);
        else
            EXPECT_EQ(row.page.toStdString(), reply.search.text.toStdString());
    }
}

}  // namespace
