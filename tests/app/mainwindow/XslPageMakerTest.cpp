#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <thread>

#include <unistd.h>

#include "mainwindow/XslPageMaker.h"
#include "mainwindow/XslSheetCache.h"

namespace {

QString readFixture(const QString& name)
{
    QFile file(QStringLiteral(ZELTO_TEST_FIXTURES_MAINWINDOW "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A result whose root has the attribute "slow" runs for hours, one whose
// root has "stuck" spends seconds to minutes in one expression; any other
// is shown as "pagina" and its text.
const QString styleSheet = QStringLiteral(
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:template match=\"/\"><xsl:choose>"
    "<xsl:when test=\"/*/@slow\"><xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"40\"/>"
    "</xsl:call-template></xsl:when>"
    "<xsl:when test=\"/*/@stuck\"><p><xsl:value-of select=\"count(//a | //b)\"/></p></xsl:when>"
    "<xsl:otherwise><p>pagina <xsl:value-of select=\"/*\"/></p></xsl:otherwise></xsl:choose></xsl:template>"
    "<xsl:template name=\"t\"><xsl:param name=\"n\"/><xsl:if test=\"$n &gt; 0\">"
    "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
    "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
    "</xsl:if></xsl:template></xsl:stylesheet>");

// What one page answered.
struct Answer {
    bool came = false;
    bool made = false;
    QString page;
    QString why;
};

XslPageMaker::Done into(const std::shared_ptr<Answer>& answer)
{
    return [answer](bool made, const QString& page, const QString& why) {
        EXPECT_FALSE(answer->came) << "a page answers once";
        answer->came = true;
        answer->made = made;
        answer->page = page;
        answer->why = why;
    };
}

XslLimits limitOf(int msecs)
{
    XslLimits limits;
    limits.timeMsecs = msecs;
    return limits;
}

TEST(XslPageMakerTest, EachPageAnswersOnceWithItsOutcome)
{
    XslPageMaker maker;
    const struct { const char* name; QString xml; int msecs; bool made; const char* contains; } rows[] = {
        { "a page", "<r>uno</r>", 5000, true, "pagina uno" },
        { "a page past its time", "<r slow=\"1\"/>", 200, false, "stopped after 200 ms" },
        { "a result that is no XML", "<r>", 5000, false, "not XML" },
        { "a page after failures", "<r>dos</r>", 5000, true, "pagina dos" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto answer = std::make_shared<Answer>();
        maker.make(row.xml, styleSheet, limitOf(row.msecs), into(answer));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer->came; }, 30000));
        EXPECT_EQ(answer->made, row.made);
        EXPECT_TRUE((row.made ? answer->page : answer->why).contains(row.contains))
            << answer->page.toStdString() << answer->why.toStdString();
    }
}

TEST(XslPageMakerTest, ALaterPageTakesThePlaceOfAnEarlierOne)
{
    XslPageMaker maker;
    auto slow = std::make_shared<Answer>();
    auto fast = std::make_shared<Answer>();
    auto given = std::make_shared<Answer>();
    QElapsedTimer clock;
    clock.start();
    maker.make("<r slow=\"1\"/>", styleSheet, limitOf(3600 * 1000), into(slow));
    maker.make("<r>dos</r>", styleSheet, limitOf(5000), into(fast));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fast->came; }, 30000));
    EXPECT_TRUE(fast->page.contains("pagina dos"));
    // The hour-long page was stopped, not waited for.
    EXPECT_LT(clock.elapsed(), 30000);
    // A page abandoned does not answer either.
    maker.make("<r>tres</r>", styleSheet, limitOf(5000), into(given));
    maker.abandon();
    auto last = std::make_shared<Answer>();
    maker.make("<r>cuatro</r>", styleSheet, limitOf(5000), into(last));
    ASSERT_TRUE(QTest::qWaitFor([&] { return last->came; }, 30000));
    EXPECT_FALSE(slow->came);
    EXPECT_FALSE(given->came);
}

TEST(XslPageMakerTest, AStepThatRunsOnPastTheLimitIsLeftBehind)
{
    // One expression over a hundred and twenty thousand nodes: many seconds
    // of work in one step, which the limit cannot cut short. It must outlast
    // the limit and its grace also on a fast machine: a step that ends
    // within them leaves no thread behind.
    const QString nodes = "<r stuck=\"1\">" + QString("<a/><b/>").repeated(60000) + "</r>";
    {
        XslPageMaker maker;
        auto stuck = std::make_shared<Answer>();
        QElapsedTimer clock;
        clock.start();
        maker.make(nodes, styleSheet, limitOf(200), into(stuck));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stuck->came; }, 60000));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(stuck->made);
        EXPECT_TRUE(stuck->why.contains("stopped after 200 ms")) << stuck->why.toStdString();
        EXPECT_EQ(XslPageMaker::threadsLeftBehind(), 1);

        // The next page is made at once, on a thread of its own.
        auto next = std::make_shared<Answer>();
        maker.make(readFixture("result.xml"), readFixture("result.xsl"), limitOf(5000), into(next));
        ASSERT_TRUE(QTest::qWaitFor([&] { return next->came; }, 15000));
        EXPECT_TRUE(next->page.contains("hogar, vivienda"));
    }
    // The thread left behind ends with its step.
    EXPECT_TRUE(QTest::qWaitFor([] { return XslPageMaker::threadsLeftBehind() == 0; }, 600000));
}

// The page style sheet with a comment of its own: a sheet no page has been
// made through yet.
QString freshStyleSheet()
{
    static int made = 0;
    return QString(styleSheet).replace("</xsl:stylesheet>", QString("<!-- %1 --></xsl:stylesheet>").arg(++made));
}

TEST(XslPageMakerTest, PagesOfTwoMakersThroughOneSheetCompileItOnce)
{
    XslPageMaker first;
    XslPageMaker second;
    const QString xsl = freshStyleSheet();
    const int compiles = XslSheetCache::shared().compiles();
    auto one = std::make_shared<Answer>();
    auto two = std::make_shared<Answer>();
    first.make("<r>uno</r>", xsl, limitOf(30000), into(one));
    second.make("<r>dos</r>", xsl, limitOf(30000), into(two));
    ASSERT_TRUE(QTest::qWaitFor([&] { return one->came && two->came; }, 60000));
    EXPECT_TRUE(one->page.contains("pagina uno")) << one->why.toStdString();
    EXPECT_TRUE(two->page.contains("pagina dos")) << two->why.toStdString();
    // And the next pages of either take it as it is.
    auto three = std::make_shared<Answer>();
    first.make("<r>tres</r>", xsl, limitOf(30000), into(three));
    ASSERT_TRUE(QTest::qWaitFor([&] { return three->came; }, 60000));
    EXPECT_TRUE(three->page.contains("pagina tres")) << three->why.toStdString();
    EXPECT_EQ(XslSheetCache::shared().compiles(), compiles + 1);
}

TEST(XslPageMakerTest, ASheetBeyondTheCompileLimitsLeavesNoThreadCompiling)
{
    // One pattern of 400,000 alternatives: compiled, it held its thread for
    // seconds past the limit.
    const QString xsl = QString(styleSheet).replace(
        "</xsl:stylesheet>", "<xsl:template match=\"a" + QString("|a").repeated(400000 - 1) + "\"/></xsl:stylesheet>");
    XslPageMaker maker;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        auto answer = std::make_shared<Answer>();
        QElapsedTimer clock;
        clock.start();
        maker.make("<r>uno</r>", xsl, limitOf(200), into(answer));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer->came; }, 60000));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_FALSE(answer->made);
        EXPECT_TRUE(answer->why.contains("style sheet refused")) << answer->why.toStdString();
        EXPECT_EQ(XslPageMaker::threadsLeftBehind(), 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return XslPageMaker::pagesBeingMade() == 0; }, 10000));
    EXPECT_EQ(XslPageMaker::threadsLeftBehind(), 0);
}

// One expression over a hundred and twenty thousand nodes, half a minute
// or more of work in one step; a global variable's, so that the step
// begins as soon as the page has been read, before any instruction.
const QString heldStyleSheet = QStringLiteral(
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:variable name=\"held\" select=\"count(//a | //b)\"/>"
    "<xsl:template match=\"/\"><p><xsl:value-of select=\"$held\"/></p></xsl:template></xsl:stylesheet>");

// Makes the held page with no time limit to speak of, and waits until it
// is being made.
void startHeldPage(XslPageMaker& maker, const std::shared_ptr<Answer>& answer)
{
    const QString page = "<r>" + QString("<a/><b/>").repeated(60000) + "</r>";
    maker.make(page, heldStyleSheet, limitOf(3600 * 1000), into(answer));
    ASSERT_TRUE(QTest::qWaitFor([] { return XslPageMaker::pagesBeingMade() == 1; }, 60000));
}

TEST(XslPageMakerTest, AMakerGoesAtOnceWhileItsPageIsHeldInOneStep)
{
    auto maker = std::make_unique<XslPageMaker>();
    auto held = std::make_shared<Answer>();
    startHeldPage(*maker, held);
    QElapsedTimer clock;
    clock.start();
    maker.reset();
    // Far below the step's own time, whatever the load.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(XslPageMaker::threadsLeftBehind(), 1);
    // The thread left behind ends with its step, and its page never comes.
    EXPECT_TRUE(QTest::qWaitFor([] { return XslPageMaker::threadsLeftBehind() == 0; }, 900000));
    EXPECT_EQ(XslPageMaker::pagesBeingMade(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(held->came);
}

// The program ends while a page it no longer waits for is still held in
// one step: at once, and cleanly.
TEST(XslPageMakerDeathTest, TheProgramEndsAtOnceWhileAPageIsHeldInOneStep)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    QElapsedTimer clock;
    clock.start();
    EXPECT_EXIT(
        {
            auto* maker = new XslPageMaker;
            startHeldPage(*maker, std::make_shared<Answer>());
            delete maker;
            std::exit(XslPageMaker::threadsLeftBehind() == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    // The child starts a whole test program; the step alone takes longer.
    EXPECT_LT(clock.elapsed(), 20000);
}

// Whether the page maker's thread sleeps: "S" in its status.
bool pageThreadSleeps()
{
    const QDir tasks("/proc/self/task");
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        QFile stat(tasks.filePath(task + "/stat"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "XslPageMaker"
            || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray status = stat.readAll();
        const int afterName = status.lastIndexOf(')');
        return afterName > 0 && status.mid(afterName + 2, 1) == "S";
    }
    return false;
}

// Runs at exit after the program has marked its end: waits until the page
// held in one step is no longer being made (it went on into the end) or
// its thread sleeps in it (it stays there).
void waitForTheHeldStep()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300000) {
        if (XslPageMaker::pagesBeingMade() == 0)
            _exit(5);
        if (pageThreadSleeps())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    _exit(6);
}

// A step that ends while the program ends goes no further: its page is
// still being made when everything else has gone.
TEST(XslPageMakerDeathTest, AStepThatEndsWhileTheProgramEndsGoesNoFurther)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            // Runs after the program's own end marks.
            std::atexit(waitForTheHeldStep);
            auto* maker = new XslPageMaker;
            startHeldPage(*maker, std::make_shared<Answer>());
            delete maker;
            std::exit(XslPageMaker::threadsLeftBehind() == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
