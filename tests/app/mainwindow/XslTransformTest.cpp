/*
 * Runs whole transformations through transformXslt() and checks the page, the reason given for a
 * failure and the time taken. Most inputs are built by small helpers that wrap template bodies
 * into a style sheet, some of them made to multiply work, strings or nodes until a limit stops
 * them. Compiled sheets live in a cache shared by the whole process, so tests that count compiles
 * compare with the count they started from. The last tests plant a marked file or a listening
 * socket and check that neither a style sheet nor a result can reach it. Time bounds are far wider
 * than the limits under test, to hold on a busy machine.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "mainwindow/XslSheetCache.h"
#include "mainwindow/XslTransform.h"

namespace {

// A file that does not open fails the test but does not stop it: the caller goes on with an empty
// text.
QString readFixture(const QString& name)
{
    QFile file(QStringLiteral(ZELTO_TEST_FIXTURES_MAINWINDOW "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Both places are filled by one arg() call, in a single pass, so a "%1" inside `body` would stay
// as it is. Chained calls would replace it.
QString styleSheet(const QString& body, const QString& extraNamespaces = QString())
{
    return QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" %1>"
                          "<xsl:output method=\"html\"/>%2</xsl:stylesheet>")
        .arg(extraNamespaces, body);
}

TEST(XslTransformTest, SmallFixtureGivesTheExpectedPage)
{
    QString output, why;
    ASSERT_TRUE(transformXslt(readFixture("result.xml"), readFixture("result.xsl"), output, &why))
        << why.toStdString();
    const QString expected = QString::fromUtf8(
        "<html><body>\n"
        "<div class=\"dictionary\">Español-Inglés</div>\n"
        "<p class=\"entry\">casa</p>\n"
        "<p class=\"definition\">house; home</p>\n"
        "<div class=\"dictionary\">Sinónimos</div>\n"
        "<p class=\"entry\">casa</p>\n"
        "<p class=\"definition\">hogar, vivienda</p>\n"
        "<a class=\"service\" onclick=\"searchInSelectedServices('l'eau','', new Array('31'));\">l'eau</a>\n"
        "</body></html>\n");
    // Compared to the last character, line breaks included, so a change in how the page is written
    // out fails here too.
    EXPECT_EQ(output.toStdString(), expected.toStdString());
}

TEST(XslTransformTest, DeclaredEncodingOfTheTextIsIgnored)
{
    // The texts are already Unicode: a Latin-1 declaration must not garble them.
    const QString xml = QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>niño</r>");
    QString output;
    ASSERT_TRUE(transformXslt(xml, styleSheet("<xsl:template match=\"/\"><p><xsl:value-of select=\"r\"/></p></xsl:template>"), output));
    EXPECT_TRUE(output.contains(QString::fromUtf8("<p>niño</p>"))) << output.toStdString();
}

// The style sheet last compiled is kept for the next page: a page through
// the same sheet, another sheet, a broken one and the first again each come
// out as that sheet alone makes them.
TEST(XslTransformTest, EachPageIsMadeByTheStyleSheetItCameWith)
{
    // The "!" and the <b> mark which sheet made a page; a kept sheet used for the wrong page would
    // show in the output, not only in the text.
    const QString upper = styleSheet("<xsl:template match=\"/\"><p><xsl:value-of select=\"r\"/>!</p></xsl:template>");
    const QString bold = styleSheet("<xsl:template match=\"/\"><b><xsl:value-of select=\"r\"/></b></xsl:template>");
    const QString broken = styleSheet("<xsl:template match=\"/\"><xsl:value-of select=\"r[[\"/></xsl:template>");
    // A null `expected` stands for a page that must fail. Failures sit between good pages so that
    // one which spoiled the kept sheets would break the row after it.
    const struct { const char* name; QString xsl; QString xml; const char* expected; } rows[] = {
        { "first sheet", upper, "<r>uno</r>", "<p>uno!</p>" },
        { "same sheet, another text", upper, "<r>dos</r>", "<p>dos!</p>" },
        { "another sheet", bold, "<r>tres</r>", "<b>tres</b>" },
        { "the first sheet again", upper, "<r>cuatro</r>", "<p>cuatro!</p>" },
        { "a broken sheet fails", broken, "<r>cinco</r>", nullptr },
        { "not XML fails", "<xsl:stylesheet", "<r>seis</r>", nullptr },
        { "the first sheet after failures", upper, "<r>siete</r>", "<p>siete!</p>" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString output;
        const bool made = transformXslt(row.xml, row.xsl, output);
        EXPECT_EQ(made, row.expected != nullptr);
        if (row.expected)
            EXPECT_EQ(output.trimmed().toStdString(), std::string(row.expected));
        else
            EXPECT_TRUE(output.isEmpty());
    }
}

TEST(XslTransformTest, BrokenInputsFailWithAReason)
{
    const QString goodXsl = styleSheet("<xsl:template match=\"/\"><p>x</p></xsl:template>");
    // The rows fail at different stages: reading the result, reading the sheet, compiling it, and
    // running it. The last sheet compiles and only then stops itself with a terminating message.
    const struct { const char* name; QString xml; QString xsl; } rows[] = {
        { "result is not XML", "<results><item>", goodXsl },
        { "result is plain text", "error", goodXsl },
        { "result is empty", "", goodXsl },
        { "no style sheet yet", "<r/>", "" },
        { "style sheet is not XML", "<r/>", "<xsl:stylesheet" },
        { "style sheet is not XSLT", "<r/>", "<html><body/></html>" },
        { "style sheet calling a missing template",
          "<r/>", styleSheet("<xsl:template match=\"/\"><xsl:call-template name=\"missing\"/></xsl:template>") },
        { "style sheet with a broken expression",
          "<r/>", styleSheet("<xsl:template match=\"/\"><xsl:value-of select=\"1 +\"/></xsl:template>") },
        { "style sheet that terminates", "<r/>",
          styleSheet("<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop</xsl:message></xsl:template>") },
    };
    for (const auto& row : rows) {
        // Starts with a text, so that an empty output shows a failure clears what the caller had,
        // and no old page can be taken for the new one.
        QString output = "stale", why;
        EXPECT_FALSE(transformXslt(row.xml, row.xsl, output, &why)) << row.name;
        EXPECT_TRUE(output.isEmpty()) << row.name;
        EXPECT_FALSE(why.isEmpty()) << row.name;
    }
}

TEST(XslTransformTest, OversizedTextIsRefusedBeforeParsing)
{
    // The content alone has the permitted length; the seven characters of the two tags take it
    // past.
    const QString huge = "<r>" + QString(maxXslInputChars, QLatin1Char('a')) + "</r>";
    QString output, why;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(transformXslt(huge, styleSheet("<xsl:template match=\"/\"/>"), output, &why));
    // The reason tells a refusal for size from a parse that failed later.
    EXPECT_TRUE(why.contains("too large")) << why.toStdString();
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(XslTransformTest, LargeResultStillTransforms)
{
    QString xml = "<r>";
    for (int i = 0; i < 20000; ++i)
        xml += QString("<i>entry %1</i>").arg(i);
    xml += "</r>";
    QString output;
    ASSERT_TRUE(transformXslt(xml, styleSheet("<xsl:template match=\"/\"><p><xsl:value-of select=\"count(r/i)\"/></p></xsl:template>"), output));
    EXPECT_TRUE(output.contains("<p>20000</p>"));
}

TEST(XslTransformTest, EntityExpansionBombDoesNotRunAway)
{
    // Entity a is ten characters and each later one is ten of the one before: b makes 100, c makes
    // 1,000, and j, the ninth step, ten thousand million.
    QString xml = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i)
        xml += QString("<!ENTITY %1 \"%2\">").arg(QChar('a' + i)).arg(QString("&%1;").arg(QChar('a' + i - 1)).repeated(10));
    xml += "]><r>&j;</r>";
    QString output;
    QElapsedTimer timer;
    timer.start();
    // The result is not checked: a refusal is as good as a short page. What counts is that neither
    // the time nor the output follows the expansion.
    transformXslt(xml, styleSheet("<xsl:template match=\"/\"><p><xsl:value-of select=\"r\"/></p></xsl:template>"), output);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_LT(output.size(), 1024 * 1024);
}

// Style sheets whose work multiplies: unlimited, each would run for hours.
QString runawayStyleSheet(int which)
{
    // The calls double at each level, so n = 40 leads to 2^40 calls at the bottom, about a million
    // million. None of them writes anything, so the page stays empty and time is the limit left to
    // stop it.
    if (which == 0) {
        // Every call makes two more, forty deep.
        return styleSheet(
            "<xsl:template match=\"/\"><xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"40\"/>"
            "</xsl:call-template></xsl:template>"
            "<xsl:template name=\"t\"><xsl:param name=\"n\"/><xsl:if test=\"$n &gt; 0\">"
            "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
            "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
            "</xsl:if></xsl:template>");
    }
    // Loops over ten nodes nested twelve deep.
    QString body = "<xsl:if test=\"false()\"/>";
    // Wraps the body from the inside out. The path /r/a starts at the root, so each level goes
    // over all ten nodes again whatever the current node: 10^12 rounds of an empty test.
    for (int i = 0; i < 12; ++i)
        body = "<xsl:for-each select=\"/r/a\">" + body + "</xsl:for-each>";
    return styleSheet("<xsl:template match=\"/\"><p>" + body + "</p></xsl:template>");
}

TEST(XslTransformTest, ARunawayTransformationIsStoppedAtItsTimeLimit)
{
    // The ten nodes are what the nested loops run over; the sheet with the multiplying templates
    // does not look at them.
    const QString tenNodes = "<r>" + QString("<a/>").repeated(10) + "</r>";
    const struct { const char* name; QString xsl; } rows[] = {
        { "templates that multiply", runawayStyleSheet(0) },
        { "loops nested deep", runawayStyleSheet(1) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString output, why;
        QElapsedTimer timer;
        timer.start();
        // The last argument is the time limit alone, in milliseconds.
        EXPECT_FALSE(transformXslt(tenNodes, row.xsl, output, &why, 200));
        // Far below the hours it would take, however busy the machine.
        EXPECT_LT(timer.elapsed(), 30000);
        EXPECT_TRUE(why.contains("stopped after 200 ms")) << why.toStdString();
        EXPECT_TRUE(output.isEmpty());
    }
    // The limit belongs to one transformation: the next one runs in full.
    QString output, why;
    // Given the same 200 ms, so a clock or a stop mark left over from the runs before would make
    // this page fail.
    EXPECT_TRUE(transformXslt(readFixture("result.xml"), readFixture("result.xsl"), output, &why, 200))
        << why.toStdString();
    EXPECT_TRUE(output.contains("hogar, vivienda"));
}

// A template `t` called `levels` deep, with `param` as its parameter `s`:
// `recurse` passes a new `s` on, `step` runs at every level and `end` at the
// bottom.
QString recursiveStyleSheet(int levels, const QString& param, const QString& recurse, const QString& step,
                            const QString& end = "<p>end</p>")
{
    // The first arg() fills %1, and the second then fills %2 to %5 in one pass, in the order
    // param, recurse, step, end. `step` stands before the choice, so it also runs at the bottom:
    // with 500 levels it runs 501 times.
    return styleSheet(QString(
        "<xsl:template match=\"/\"><xsl:call-template name=\"t\">%2"
        "<xsl:with-param name=\"n\" select=\"%1\"/></xsl:call-template></xsl:template>"
        "<xsl:template name=\"t\"><xsl:param name=\"s\"/><xsl:param name=\"n\"/>%4<xsl:choose>"
        "<xsl:when test=\"$n &gt; 0\"><xsl:call-template name=\"t\">%3"
        "<xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template></xsl:when>"
        "<xsl:otherwise>%5</xsl:otherwise></xsl:choose></xsl:template>")
                          .arg(levels).arg(param, recurse, step, end));
}

// A string that doubles at every level: forty levels would ask for
// terabytes.
QString doublingStyleSheet(int levels)
{
    // Starts from two characters, so the length at the bottom is 2^(levels + 1): 16 levels give
    // 131,072. Only the length is written, which keeps the page small however long the string
    // gets.
    return recursiveStyleSheet(levels, "<xsl:with-param name=\"s\" select=\"'ab'\"/>",
                               "<xsl:with-param name=\"s\" select=\"concat($s, $s)\"/>", QString(),
                               "<p><xsl:value-of select=\"string-length($s)\"/></p>");
}

TEST(XslTransformTest, AStyleSheetWhoseValuesGrowIsStoppedAtItsLimits)
{
    // 64 KB is well below the 1 MB limits on its own. Sixteen copies reach 1 MB, so it takes many
    // levels together to pass it.
    const QString longText = "<r>" + QString(64 * 1024, QLatin1Char('a')) + "</r>";
    const QString fromText = "<xsl:with-param name=\"s\" select=\"string(/r)\"/>";
    const QString passOn = "<xsl:with-param name=\"s\" select=\"$s\"/>";
    // Each of the three sets tightens one limit and leaves the others at their defaults, so the
    // reason in a row shows which limit did the stopping.
    XslLimits strings;
    strings.stringBytes = 1024 * 1024;
    XslLimits nodes;
    nodes.treeNodes = 10000;
    XslLimits text;
    text.treeBytes = 1024 * 1024;
    // The second row has no single long string: the limit must count the strings held by all
    // levels together. In the fourth, text written side by side joins into one node, so the node
    // count stays low and the bytes must be counted. The last writes 501 times 100 elements, some
    // 50,000 against 10,000 allowed.
    const struct { const char* name; QString xml; QString xsl; XslLimits limits; const char* why; } rows[] = {
        { "a string doubled at every level", "<r/>", doublingStyleSheet(40), strings, "strings outgrew" },
        { "a long string passed on at every level", longText, recursiveStyleSheet(500, fromText, passOn, QString()),
          strings, "strings outgrew" },
        { "a tree doubled at every level", "<r/>",
          recursiveStyleSheet(40, "<xsl:with-param name=\"s\"><a>x</a></xsl:with-param>",
                              "<xsl:with-param name=\"s\"><xsl:copy-of select=\"$s\"/><xsl:copy-of select=\"$s\"/>"
                              "</xsl:with-param>", QString()),
          nodes, "page outgrew" },
        { "one text node written to at every level", longText,
          recursiveStyleSheet(500, fromText, passOn, "<xsl:value-of select=\"$s\"/>"), text, "page outgrew" },
        { "many elements written at every level", "<r/>",
          recursiveStyleSheet(500, QString(), QString(), QString("<b/>").repeated(100)), nodes, "page outgrew" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString output, why;
        QElapsedTimer timer;
        timer.start();
        // No time limit is set here, so the reason checked below must come from the size limits.
        EXPECT_FALSE(transformXslt(row.xml, row.xsl, output, &why, row.limits));
        EXPECT_LT(timer.elapsed(), 30000);
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        EXPECT_TRUE(output.isEmpty());
        // Limits this small still leave room for a result page.
        EXPECT_TRUE(transformXslt(readFixture("result.xml"), readFixture("result.xsl"), output, &why, row.limits))
            << why.toStdString();
        EXPECT_TRUE(output.contains("hogar, vivienda"));
    }
}

TEST(XslTransformTest, TheShippedLimitsStopAStringThatDoubles)
{
    // Twenty-six doublings make a string of 128 MB, built in a few steps.
    QString output, why;
    // Called without limits, so the defaults apply. 2^27 characters is the 128 MB string, and the
    // last doubling alone adds half of it: a check made only now and then could come too late.
    EXPECT_FALSE(transformXslt("<r/>", doublingStyleSheet(26), output, &why));
    EXPECT_TRUE(why.contains("strings outgrew")) << why.toStdString();
    // What stays below the limits is made in full.
    ASSERT_TRUE(transformXslt("<r/>", doublingStyleSheet(16), output, &why)) << why.toStdString();
    EXPECT_TRUE(output.contains("<p>131072</p>")) << output.toStdString();
}

TEST(XslTransformTest, OneExpressionCannotRunFarPastTheTimeLimit)
{
    // Three nested axes over two thousand nodes: billions of steps in one
    // expression, where no instruction begins.
    const QString nodes = "<r>" + QString("<a/>").repeated(2000) + "</r>";
    // The work is all inside one select, so a clock looked at only when an instruction begins
    // would not be read until the count is done.
    const QString xsl =
        styleSheet("<xsl:template match=\"/\"><p><xsl:value-of select=\"count(//a/following::a/following::a)\"/></p>"
                   "</xsl:template>");
    QString output, why;
    QElapsedTimer timer;
    timer.start();
    // Only the failure and the time are checked here, not the wording of the reason. The bound is
    // wider than for the other runaway sheets.
    EXPECT_FALSE(transformXslt(nodes, xsl, output, &why, 200));
    EXPECT_LT(timer.elapsed(), 60000);
    EXPECT_TRUE(output.isEmpty());
}

TEST(XslTransformTest, AnAbandonedTransformationStopsAtOnce)
{
    const QString tenNodes = "<r>" + QString("<a/>").repeated(10) + "</r>";
    // Set by one thread and read by the other while the transformation runs, hence atomic. It is
    // handed over by address, so it has to outlive the call.
    std::atomic_bool cancelled(false);
    // An hour is far beyond the 30 seconds allowed below, so only the flag can end the run in
    // time.
    XslLimits hour;
    hour.timeMsecs = 3600 * 1000;
    QString output, why;
    QElapsedTimer timer;
    timer.start();
    std::thread canceller([&cancelled] {
        QThread::msleep(200);
        cancelled = true;
    });
    // The sheet would run for hours, so it is still at work when the flag is set after 200 ms.
    EXPECT_FALSE(transformXslt(tenNodes, runawayStyleSheet(0), output, &why, hour, &cancelled));
    canceller.join();
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_TRUE(why.contains("abandoned")) << why.toStdString();
    // Given up before it starts, it does not start.
    EXPECT_FALSE(transformXslt(readFixture("result.xml"), readFixture("result.xsl"), output, &why, hour, &cancelled));
}

// A template whose one pattern is a union of `count` alternatives: its
// compile takes time and memory for every one of them.
QString unionStyleSheet(int count, const QString& marker = QString())
{
    // The pattern has 2 * count - 1 characters: 2,048 alternatives give 4,095, and a count of 1
    // gives plain "a". The marker goes into the other template, where it shows in the page and
    // makes the sheet's text differ from others of the same count.
    return styleSheet("<xsl:template match=\"/\"><p>" + marker + "</p></xsl:template><xsl:template match=\"a"
                      + QString("|a").repeated(count - 1) + "\"/>");
}

TEST(XslTransformTest, AStyleSheetBeyondTheCompileLimitsIsRefusedBeforeItIsCompiled)
{
    XslLimits total;
    total.sheetTotalAttributeChars = 1000;
    XslLimits elements;
    elements.sheetElements = 50;
    const QString attributes =
        QString("<xsl:template match=\"/\"><p><xsl:value-of select=\"'%1'\"/></p></xsl:template>")
            .arg(QString(100, QLatin1Char('a')));
    // An entity of 3,000 characters, twice in one pattern.
    const QString entity = "<!DOCTYPE s [<!ENTITY u \"a" + QString("|a").repeated(1500) + "\">]>"
                           + unionStyleSheet(1).replace("match=\"a\"", "match=\"&u;|&u;\"");
    // The entity row is seven characters as written but 6,003 once expanded, so attributes must be
    // measured after expansion. In the third row each value has 102 characters, harmless alone,
    // but twelve make 1,224 against 1,000. The fourth has 50 templates plus the stylesheet and
    // output elements, 52 against 50.
    const struct {
        const char* name;
        QString xsl;
        XslLimits limits;
        const char* why;
    } rows[] = {
        // Compiled, seconds and hundreds of megabytes.
        { "one pattern of 400,000 alternatives", unionStyleSheet(400000), XslLimits(),
          "style sheet refused: an attribute longer than 4096 characters" },
        { "an entity that makes a long pattern", entity, XslLimits(),
          "style sheet refused: an attribute longer than 4096 characters" },
        { "many values together", styleSheet(attributes.repeated(12)), total,
          "style sheet refused: attributes of more than 1000 characters in all" },
        { "many elements", styleSheet(QString("<xsl:template name=\"t\"/>").repeated(50)), elements,
          "style sheet refused: more than 50 elements" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Read anew for each row, since the shared cache also counts the sheets of earlier rows
        // and tests.
        const int compiles = XslSheetCache::shared().compiles();
        QElapsedTimer clock;
        clock.start();
        QString output, why;
        EXPECT_FALSE(transformXslt("<r/>", row.xsl, output, &why, row.limits));
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        EXPECT_LT(clock.elapsed(), 20000);
        // Refused once: asked for again, it is not measured again.
        EXPECT_FALSE(transformXslt("<r/>", row.xsl, output, &why, row.limits));
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        // A refusal counts as one compile and is kept with its reason, so two requests add one.
        // This is checked before the fixture below, whose sheet may add a compile of its own under
        // this row's limits.
        EXPECT_EQ(XslSheetCache::shared().compiles(), compiles + 1);
        // The result sheet stays well within the same limits.
        EXPECT_TRUE(transformXslt(readFixture("result.xml"), readFixture("result.xsl"), output, &why, row.limits))
            << why.toStdString();
    }
    // At the limits, a sheet is compiled and used.
    QString output, why;
    // 4,095 characters in the pattern, one below the 4,096 allowed by default.
    EXPECT_TRUE(transformXslt("<r/>", unionStyleSheet(2048, "ok"), output, &why)) << why.toStdString();
    EXPECT_TRUE(output.contains("<p>ok</p>")) << output.toStdString();
}

// Two threads ask for a page through a sheet that takes seconds to
// compile: it is compiled once, and the thread that waits for it waits
// within its own time.
TEST(XslTransformTest, ASheetIsCompiledOnceWhileItsPagesWait)
{
    // The sheet limits are raised as far as the longest text accepted, since the pattern used here
    // has 299,999 characters and would be refused under the defaults.
    XslLimits loose;
    loose.timeMsecs = 3600 * 1000;
    loose.sheetAttributeChars = maxXslInputChars;
    loose.sheetTotalAttributeChars = maxXslInputChars;
    // The compile takes some 150 ms on an idle machine: a page that waits
    // a millisecond gives up while it runs, however fast the machine.
    XslLimits soon = loose;
    // Copied from `loose` and changed only in its time. The sheet limits have to match, because
    // the cache treats the same text under other sheet limits as another sheet, and the second
    // thread would then start its own compile.
    soon.timeMsecs = 1;
    // No other test here uses this text, so the sheet cannot be in the cache yet and the first
    // thread has to compile it.
    const QString xsl = unionStyleSheet(150000, "slow");
    const int compiles = XslSheetCache::shared().compiles();
    bool made = false;
    QString output;
    std::thread first([&] {
        QString why;
        made = transformXslt("<r/>", xsl, output, &why, loose);
    });
    // Relies on the count going up when a compile starts, not when it ends: the second request
    // must come while the first is still at work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return XslSheetCache::shared().compiles() > compiles; }, 30000));
    QString second, why;
    EXPECT_FALSE(transformXslt("<r/>", xsl, second, &why, soon));
    EXPECT_TRUE(why.contains("stopped after 1 ms")) << why.toStdString();
    // The thread writes `made` and `output` without a lock, so they may be read only after the
    // join.
    first.join();
    EXPECT_TRUE(made);
    EXPECT_TRUE(output.contains("<p>slow</p>"));
    // The page that gave up did not start a compile of its own, and the
    // next one takes the compiled sheet.
    EXPECT_TRUE(transformXslt("<r/>", xsl, second, &why, loose)) << why.toStdString();
    // Three requests, one of them given up, and a single compile. It also shows that the time
    // limit plays no part in finding a kept sheet.
    EXPECT_EQ(XslSheetCache::shared().compiles(), compiles + 1);
}

// A file with a marker that no page may ever show.
class SecretFile : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test passes merely because the
    // file was never there. The file is closed at the end of this function, which puts its content
    // on disk before a test looks for it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("secret.xml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<secret>TOP-SECRET-MARKER</secret>");
    }
    // Removes the directory and what is in it when the test is over.
    QTemporaryDir dir;
    QString path;
};

TEST_F(SecretFile, StyleSheetReadsNoLocalFile)
{
    const QString url = QUrl::fromLocalFile(path).toString();
    // The same file in three spellings: a plain path, a file URL, and a relative path that climbs
    // eight directories before going down again. Steps above the root stay at the root, so it
    // works from any working directory up to eight deep.
    const QString rows[] = { path, url, "../../../../../../../.." + path };
    for (const QString& target : rows) {
        // Both calls get the same target: value-of would show the file's text, copy-of its
        // elements.
        const QString xsl = styleSheet(QString("<xsl:template match=\"/\"><p><xsl:value-of select=\"document('%1')\"/></p>"
                                               "<xsl:copy-of select=\"document('%1')\"/></xsl:template>").arg(target));
        QString output;
        // Whether the transformation fails or gives an empty page is left open; only the marker
        // must not appear.
        transformXslt("<r/>", xsl, output);
        EXPECT_FALSE(output.contains("TOP-SECRET-MARKER")) << target.toStdString();
    }
}

TEST_F(SecretFile, StyleSheetImportAndIncludeOfALocalFileFail)
{
    QFile sheet(dir.filePath("other.xsl"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    // A complete, valid sheet: if it were loaded, the transformation would succeed and write the
    // marker. A failure therefore comes from the loading, not from what the file holds.
    sheet.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                "<xsl:template match=\"/\">TOP-SECRET-MARKER</xsl:template></xsl:stylesheet>");
    // Closed so that the content is on disk, not in a buffer, when the style sheet refers to it.
    sheet.close();
    const QString url = QUrl::fromLocalFile(sheet.fileName()).toString();
    // The two elements load a sheet in different ways, and both must make the whole sheet fail
    // rather than be skipped.
    for (const char* element : { "import", "include" }) {
        const QString xsl = QString("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                    "<xsl:%1 href=\"%2\"/></xsl:stylesheet>").arg(element, url);
        QString output;
        EXPECT_FALSE(transformXslt("<r/>", xsl, output)) << element;
        EXPECT_FALSE(output.contains("TOP-SECRET-MARKER")) << element;
    }
}

TEST_F(SecretFile, ExternalEntityOfTheResultIsNotLoaded)
{
    // Here the reference comes from the result, not from the style sheet, so it is the XML parser
    // that must leave the file alone.
    const QString xml = QString("<!DOCTYPE r [<!ENTITY x SYSTEM \"%1\">]><r>&x;</r>").arg(QUrl::fromLocalFile(path).toString());
    QString output;
    transformXslt(xml, styleSheet("<xsl:template match=\"/\"><p><xsl:value-of select=\"r\"/></p><xsl:copy-of select=\"r\"/></xsl:template>"), output);
    EXPECT_FALSE(output.contains("TOP-SECRET-MARKER")) << output.toStdString();
}

TEST_F(SecretFile, StyleSheetWritesNoFile)
{
    const QString target = dir.filePath("written.html");
    // Two instructions that write a second document: libxslt's own in the XSLT namespace, and the
    // EXSLT one. The prefix has to be declared as an extension, or exsl:document would be copied
    // to the page as an ordinary element and prove nothing.
    const QString rows[] = {
        styleSheet(QString("<xsl:template match=\"/\"><xsl:document href=\"%1\"><p>x</p></xsl:document></xsl:template>").arg(target)),
        styleSheet(QString("<xsl:template match=\"/\"><exsl:document href=\"%1\"><p>x</p></exsl:document></xsl:template>").arg(target),
                   "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\""),
    };
    for (const QString& xsl : rows) {
        QString output;
        transformXslt("<r/>", xsl, output);
        // The result of the call does not matter, only that nothing was created at the target.
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST(XslTransformTest, StyleSheetReachesNoNetworkAddress)
{
    QTcpServer server;
    // Port 0 lets the system choose a free one, so the test does not clash with whatever else is
    // listening.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString url = QString("http://127.0.0.1:%1/page.xml").arg(server.serverPort());
    const QString xsl = styleSheet(QString("<xsl:template match=\"/\"><p><xsl:value-of select=\"document('%1')\"/></p></xsl:template>").arg(url));
    QString output;
    transformXslt("<r/>", xsl, output);
    // The second way out is through the result: an external DTD that a parser set to load it would
    // fetch from the same server.
    const QString xml = QString("<!DOCTYPE r SYSTEM \"%1\"><r/>").arg(url);
    transformXslt(xml, styleSheet("<xsl:template match=\"/\"><p/></xsl:template>"), output);
    // The wait also runs the event loop, which the server needs to take notice of a connection;
    // without it the check below would pass even if one had been made.
    QTest::qWait(100);  // a connection would have come by now
    EXPECT_FALSE(server.hasPendingConnections());
}

} // namespace
