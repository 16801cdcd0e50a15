#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <memory>

#include "mainwindow/XslPageMaker.h"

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

} // namespace
