// What a page fetches from outside reaches the web engine within its
// budgets: a picture past the pixel budget shows as broken, whatever its
// format and content type; an SVG that fans out is refused as a picture, an
// object or a page; markup deeper than the engine handles cheaply is cut.
#include <gtest/gtest.h>

#include <QColor>
#include <QSignalSpy>
#include <QTest>
#include <QTextCodec>
#include <QWebElement>
#include <QWebFrame>

#include <functional>

#include "EnvironmentValue.h"
#include "FixedAnswers.h"
#include "HostileImages.h"
#include "HttpExchange.h"
#include "LogLines.h"
#include "LoopbackHttpServer.h"
#include "core/TestingSettings.h"
#include "dialogs/QZeltoWebPage.h"
#include "services/PageNetworkAccess.h"

namespace {

using HostileImages::svgFanOut;

// The root's width of 120 is what the tests look for: as naturalWidth when this is shown as a
// picture, and as the root's width attribute when it is shown as an object. It is the small SVG
// that has to get through where a fanned-out one is refused.
const QByteArray kThumbnail =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"90\" viewBox=\"0 0 120 90\">"
    "<rect width=\"120\" height=\"90\" fill=\"#eef\"/><polygon points=\"20,50 60,15 100,50\" fill=\"#c44\"/></svg>";

// Each test registers its answers by path, makes a LogLines before the load, loads a page and then
// compares two things: what the page shows and how many log lines name that path. Width alone
// cannot tell a refusal from a picture that failed to decode, so the log count is checked beside
// it.
class PageContentLimitsTest : public ::testing::Test
{
protected:
    // The address is put together only after start() has succeeded. A failed assertion here keeps
    // the test body from running, so no test works with an empty base.
    void SetUp() override
    {
        server.addService(answers);
        ASSERT_TRUE(server.start());
        base = "http://" + server.hostAndPort();
    }
    void TearDown() override { server.stop(); }

    // Loads `html` as a page of the program's own, which fetches from the
    // stand-in; false when it did not finish.
    bool loadOwnPage(QZeltoWebPage& page, const QString& html)
    {
        // The spy is connected before setHtml so that a loadFinished emitted during that call is
        // counted too. Only the signal's arrival matters here, not its success flag; a test that
        // cares about the flag has to read it itself.
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->setHtml(html, QUrl("qrc:/root/resources/"));
        return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000);
    }

    // The log's lines that refuse something fetched from `path`.
    static int refusals(const LogLines& log, const QByteArray& path)
    {
        // Each matching message adds 1, since a bool converts to 0 or 1. The path is matched at
        // the end of the message, so "/pictures/1" does not count a line about "/pictures/12";
        // paths used within one log must not be endings of one another.
        int count = 0;
        for (const QString& message : log.messages())
            count += message.contains("Page content refused") && message.endsWith(QString::fromLatin1(path));
        return count;
    }

    // Members are constructed in order of declaration and destroyed in reverse, so this one exists
    // before the server and outlives it.
    const EnvironmentValue online{ "ZELTO_FORCE_ONLINE", "1" };
    // Shared with the server through addService, while the tests keep this handle to add answers
    // after the server has started.
    std::shared_ptr<FixedAnswers> answers = std::make_shared<FixedAnswers>();
    LoopbackHttpServer server;
    QString base;
};

TEST_F(PageContentLimitsTest, PicturesPastThePixelBudgetShowAsBroken)
{
    using namespace HostileImages;
    // The bodies sent as text/plain and text/html check that a wrong type does not get a picture
    // past the budget. In the GIF with comments, the first 13 bytes are the signature and screen
    // descriptor, then 20560 blocks of 1 + 255 bytes make 5,263,360 bytes, just over 5 MiB
    // (5,242,880), and a zero byte ends the comment. Its frame is only 16 x 16, yet it is expected
    // to be refused, because its size comes so late. The last three rows are ordinary pictures
    // that must show.
    const struct {
        const char* name;
        QByteArray type;
        QByteArray body;
        int width;  // as the page sees it; 0 for a broken picture
    } rows[] = {
        { "PNG of 20000 x 20000", "image/png", pngClaiming(20000, 20000), 0 },
        { "JPEG of 20000 x 20000", "image/jpeg", jpegClaiming(20000, 20000), 0 },
        { "GIF whose frame is 20000 x 20000", "image/gif", gifClaiming(20000, 20000), 0 },
        { "WebP of 16384 x 16384", "image/webp", webpClaiming(16384, 16384), 0 },
        { "BMP of 20000 x 20000", "image/bmp", bmpClaiming(20000, 20000), 0 },
        { "icon holding a PNG of 20000 x 20000", "image/x-icon", iconHolding(pngClaiming(20000, 20000)), 0 },
        { "PNG of 20000 x 20000 sent as text", "text/plain", pngClaiming(20000, 20000), 0 },
        { "PNG of 20000 x 20000 sent as a page", "text/html", pngClaiming(20000, 20000), 0 },
        { "GIF whose frame comes after 5 MiB of comments", "image/gif",
          gifClaiming(16, 16).left(13) + "\x21\xFE" + QByteArray("\xFF" + QByteArray(255, 'c')).repeated(20560)
              + QByteArray(1, '\0') + gifClaiming(16, 16).mid(13), 0 },
        { "PNG of 3000 x 2000", "image/png", png(3000, 2000, Qt::darkCyan), 3000 },
        { "JPEG of 40 x 30", "image/jpeg", jpeg(40, 30, Qt::blue), 40 },
        { "the image search's SVG thumbnail", "image/svg+xml", kThumbnail, 120 },
    };
    // Raised before use, so the rows get /pictures/1 to /pictures/12 and each log count belongs to
    // one row.
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LogLines log;
        const QByteArray path = "/pictures/" + QByteArray::number(++index);
        answers->set(path, row.type, row.body);
        QZeltoWebPage page;
        ASSERT_TRUE(loadOwnPage(page, "<html><body><img id=\"picture\" src=\"" + base + path + "\"></body></html>"));
        QWebElement picture = page.mainFrame()->findFirstElement("#picture");
        EXPECT_EQ(picture.evaluateJavaScript("this.naturalWidth").toInt(), row.width);
        // A broken picture needs exactly one refusal in the log, which ties its zero width to the
        // budget and not to a failed decode; a picture that shows must have none.
        EXPECT_EQ(refusals(log, path), row.width == 0 ? 1 : 0) << log.messages().join('\n').toStdString();
    }

    // Written into an outside page or its style sheet as data: addresses,
    // which the engine decodes itself.
    {
        // The same oversized picture is put once in the style sheet and once in the markup, so
        // each of the two replies carries one data: address to refuse.
        const QByteArray big = "data:image/png;base64," + pngClaiming(20000, 20000).toBase64();
        answers->set("/inline.css", "text/css", "#box { background-image: url(" + big + "); }");
        answers->set("/inline.html", "text/html",
                     "<html><head><link rel=\"stylesheet\" href=\"/inline.css\"></head><body><div id=\"box\">"
                     "</div><img id=\"picture\" src=\"" + big + "\"><img id=\"small\" src=\"data:image/png;base64,"
                     + png(30, 20, Qt::red).toBase64() + "\"></body></html>");
        const LogLines log;
        QZeltoWebPage page;
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        // Loaded by address and not through setHtml, so that the markup itself arrives as a reply
        // from the server.
        page.mainFrame()->load(QUrl(base + "/inline.html"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        EXPECT_EQ(page.mainFrame()->findFirstElement("#picture").evaluateJavaScript("this.naturalWidth").toInt(), 0);
        // The small picture in the same markup still shows, so refusing one data: address leaves
        // the rest of the document usable.
        EXPECT_EQ(page.mainFrame()->findFirstElement("#small").evaluateJavaScript("this.naturalWidth").toInt(), 30);
        // A data: picture has no path of its own, so its refusal is logged under the document or
        // style sheet that holds it, once for each.
        for (const QByteArray& path : { QByteArray("/inline.html"), QByteArray("/inline.css") })
            EXPECT_EQ(refusals(log, path), 1) << path.data();
    }

    // The developer's budget holds in place of the shipped one.
    TestingSettings* testing = TestingSettings::instance();
    // The settings are one shared instance, so the old limits are kept to be put back for the
    // tests that follow.
    const PageLimits shipped = testing->pageLimits();
    // The JPEG of 40 x 30 has 1200 pixels, past the 1000 set here. The same picture shows in the
    // table above under the shipped limits, so only the changed budget can account for a width of
    // 0.
    testing->setPageLimits(PageLimits{ 1000, 0, 0 });
    answers->set("/pictures/small", "image/jpeg", jpeg(40, 30, Qt::blue));
    QZeltoWebPage page;
    const bool loaded = loadOwnPage(page, "<html><body><img id=\"picture\" src=\"" + base + "/pictures/small\">");
    // Restored before the assertion below: ASSERT_TRUE returns from the test when it fails, and
    // the small budget would then stay in force for later tests.
    testing->setPageLimits(shipped);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(page.mainFrame()->findFirstElement("#picture").evaluateJavaScript("this.naturalWidth").toInt(), 0);
}

TEST_F(PageContentLimitsTest, SvgThatFansOutIsRefusedAsPictureObjectOrPage)
{
    // 10^9 copies of a rectangle in 2 KB.
    answers->set("/fan.svg", "image/svg+xml", svgFanOut(9, 10));
    // An empty content type, so the reply has only its bytes to show that it is an SVG.
    answers->set("/fan-untyped.svg", "", svgFanOut(9, 10));
    answers->set("/thumb.svg", "image/svg+xml", kThumbnail);
    const auto picture = [](const QString& url) { return "<img id=\"shown\" src=\"" + url + "\">"; };
    const auto object = [](const QString& url) {
        return "<object id=\"shown\" type=\"image/svg+xml\" data=\"" + url + "\">fallback</object>";
    };
    // The picture's width as the page sees it; the width of the object's SVG
    // (read through the frame: the page's script may not reach it).
    const auto pictureWidth = [](QZeltoWebPage& page) {
        return page.mainFrame()->findFirstElement("#shown").evaluateJavaScript("this.naturalWidth").toString();
    };
    // Joins the root widths of the child frames. The result is empty when the object got no frame
    // or its frame's root has no width, and "120" when the thumbnail loaded as the one child
    // frame.
    const auto objectWidth = [](QZeltoWebPage& page) {
        QStringList widths;
        for (QWebFrame* frame : page.mainFrame()->childFrames())
            widths << frame->documentElement().attribute("width");
        return widths.join(',');
    };
    // The builders and probes are lambdas of different types; std::function lets one table hold
    // them, so picture and object rows run through the same loop.
    const struct {
        const char* name;
        QByteArray path;
        std::function<QString(const QString&)> page;
        std::function<QString(QZeltoWebPage&)> probe;
        QString expected;
    } rows[] = {
        { "picture", "/fan.svg", picture, pictureWidth, "0" },
        { "picture with no type", "/fan-untyped.svg", picture, pictureWidth, "0" },
        { "picture of a small SVG", "/thumb.svg", picture, pictureWidth, "120" },
        { "object", "/fan.svg", object, objectWidth, "" },
        { "object of a small SVG", "/thumb.svg", object, objectWidth, "120" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LogLines log;
        QZeltoWebPage page;
        ASSERT_TRUE(loadOwnPage(page, "<html><body>" + row.page(base + row.path) + "</body></html>"));
        EXPECT_EQ(row.probe(page), row.expected);
        // The expected width also decides the log count: a row that shows 120 must have no
        // refusal, the others exactly one.
        EXPECT_EQ(refusals(log, row.path), row.expected == "120" ? 0 : 1);
    }

    // As a page of its own, or in one: the load fails.
    QByteArray inlinePage = svgFanOut(7, 10);
    inlinePage = "<html><body><p>before</p>" + inlinePage.mid(inlinePage.indexOf("<svg")) + "</body></html>";
    answers->set("/inline.html", "text/html", inlinePage);
    for (const QByteArray& path : { QByteArray("/fan.svg"), QByteArray("/inline.html") }) {
        SCOPED_TRACE(path.data());
        const LogLines log;
        QZeltoWebPage page;
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->load(QUrl(base + path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        // Here the refused reply is the main document itself, so the refusal has to reach
        // loadFinished as false. In the rows above only a part of the page is lost, and the flag
        // is not looked at.
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_EQ(refusals(log, path), 1);
    }
}

// What a reply is comes from its bytes: an SVG that fans out is refused
// whatever type it is sent with (or written in a data: address with), and
// a small one still shows; an XML page's own style-sheet transform is not
// run, so the page shows as it came.
TEST_F(PageContentLimitsTest, WhatAReplyIsComesFromItsBytesNotItsType)
{
    // 12^5 is 248,832 copies, far fewer than the fan above but still to be refused, and short
    // enough to write into a page as a data: address.
    const QByteArray fan = svgFanOut(5, 12);
    // The last row repeats the first with the thumbnail in place of the fan: the same type and
    // element must give no refusal, so it is the content that decides.
    const struct {
        const char* type;
        const char* element;
        bool small;
    } rows[] = {
        { "text/xsl", "iframe", false },
        { "text/xsl", "object", false },
        { "text/plain", "iframe", false },
        { "application/octet-stream", "iframe", false },
        { "application/x-unheard-of", "object", false },
        { "text/html; charset=utf-16", "iframe", false },
        { "text/xsl", "iframe", true },
    };
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.element + (row.small ? " small" : ""));
        const QByteArray path = "/typed-" + QByteArray::number(++made);
        QByteArray body = row.small ? kThumbnail : fan;
        // The codec starts its output with a byte order mark; mid(2) drops it, leaving the charset
        // in the content type as the only statement of the encoding.
        if (QByteArray(row.type).contains("utf-16"))
            body = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromUtf8(body)).mid(2);
        answers->set(path, row.type, body);
        const LogLines log;
        QZeltoWebPage page;
        // An iframe names its address in src and an object in data. Wrapping "iframe" in a
        // QByteArray makes the comparison one of text and not of pointers.
        const QString element = QString("<%1 id=\"shown\" %2=\"%3\"></%1>")
                                    .arg(row.element, row.element == QByteArray("iframe") ? "src" : "data",
                                         base + path);
        ASSERT_TRUE(loadOwnPage(page, "<html><body>" + element + "</body></html>"));
        EXPECT_EQ(refusals(log, path), row.small ? 0 : 1);
    }

    // Written in a page as a data: address of any type.
    answers->set("/with-data.html", "text/html",
                 "<html><body><iframe src=\"data:text/xsl;base64," + fan.toBase64()
                     + "\"></iframe><iframe src=\"data:application/octet-stream," + fan.toPercentEncoding()
                     + "\"></iframe></body></html>");
    {
        const LogLines log;
        QZeltoWebPage page;
        ASSERT_TRUE(loadOwnPage(page, "<html><body><iframe src=\"" + base + "/with-data.html\"></iframe></body></html>"));
        // The fan is written once as base64 and once percent-encoded, under two different types.
        // Both must be caught, and both are logged under the page that holds them, hence 2.
        int taken = 0;
        for (const QString& message : log.messages())
            taken += message.contains("in a data: address") && message.endsWith("/with-data.html");
        EXPECT_EQ(taken, 2);
    }

    // A transform the page names, by address or within itself, or in a
    // data: address: the document stays as it came.
    const QByteArray sheet = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                             "<xsl:template match=\"/\"><html><body><p id=\"made\">made</p></body></html>"
                             "</xsl:template></xsl:stylesheet>";
    // Were this sheet run, the result's root would be html with a paragraph "made" in it, so a
    // root that is still doc shows the transform did not happen.
    answers->set("/sheet.xsl", "text/xsl", sheet);
    answers->set("/transformed.xml", "text/xml",
                 "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/xsl\" href=\"/sheet.xsl\"?><doc>as it came</doc>");
    // The contrast to the page above: an xml-stylesheet instruction that names CSS is no transform
    // and must not be reported as one. It also has single quotes and href ahead of type, so the
    // reading of it cannot depend on one spelling.
    answers->set("/styled.xml", "application/xml",
                 "<?xml version=\"1.0\"?>\n<?xml-stylesheet href='/plain.css' type='text/css'?><doc>styled</doc>");
    answers->set("/plain.css", "text/css", "doc { color: red; }");
    const struct {
        const char* path;
        const char* root;
        int notRun;
    } transforms[] = {
        { "/transformed.xml", "doc", 1 },
        { "/styled.xml", "doc", 0 },
    };
    for (const auto& row : transforms) {
        SCOPED_TRACE(row.path);
        const LogLines log;
        QZeltoWebPage page;
        ASSERT_TRUE(loadOwnPage(page, "<html><body><iframe src=\"" + base + row.path + "\"></iframe></body></html>"));
        // Asserted, not just expected, because first() on an empty list is invalid.
        ASSERT_EQ(page.mainFrame()->childFrames().size(), 1);
        QWebFrame* frame = page.mainFrame()->childFrames().first();
        // The outer page's loadFinished is not relied on for the frame's content; the root element
        // is waited for before its name is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->documentElement().isNull(); }, 30000));
        EXPECT_EQ(frame->documentElement().tagName().toLower(), QString(row.root));
        int notRun = 0;
        for (const QString& message : log.messages())
            notRun += message.contains("style-sheet transform not run");
        EXPECT_EQ(notRun, row.notRun);
    }
}

// The pictures of one document share one budget of pixels, however they
// come (by address, or in data: addresses of its markup): each picture
// under the budget of one, they show until the page's budget is spent,
// and a new document starts anew.
TEST_F(PageContentLimitsTest, PicturesOfOnePageShareOneBudget)
{
    const PageLimits limits = PageNetworkAccess::limits();
    const int side = 2048;
    // The whole pictures of 2048 x 2048, or 4,194,304 pixels, that fit in the page's budget. With
    // a budget of 40,000,000, say, it would be 9, taking 37,748,736.
    const int fits = int(limits.pagePixels / (side * side));
    // Each picture must pass the budget of a single one, or the refusals counted below would have
    // another cause than the shared budget.
    ASSERT_LT(side * side, limits.imagePixels);
    // Two more than fit, so every load must show `fits` pictures and refuse two.
    const int count = fits + 2;
    QByteArray byAddress, inData, halves;
    for (int i = 0; i < count; ++i) {
        // The red value changes with i, so the pictures differ in their bytes and none stands in
        // for another. It stays within a colour's range of 255 up to i = 25.
        const QByteArray png = HostileImages::png(side, side, QColor(i * 10, 100, 200));
        const QByteArray path = "/large-" + QByteArray::number(i) + ".png";
        answers->set(path, "image/png", png);
        const QByteArray fromAddress = "<img src=\"" + base.toUtf8() + path + "\">";
        const QByteArray fromData = "<img src=\"data:image/png;base64," + png.toBase64() + "\">";
        byAddress += fromAddress;
        inData += fromData;
        // Even pictures come as data: addresses and odd ones by address. If the two ways were
        // counted apart, more than `fits` would show here.
        halves += i % 2 ? fromAddress : fromData;
    }
    answers->set("/by-address.html", "text/html", "<html><body>" + byAddress + "</body></html>");
    answers->set("/in-data.html", "text/html", "<html><body>" + inData + "</body></html>");
    answers->set("/halves.html", "text/html", "<html><body>" + halves + "</body></html>");
    // document.images is not an array, so filter is borrowed from Array.prototype. A refused
    // picture has a naturalWidth other than 2048 and is left out of the count.
    const QString shown = QString("Array.prototype.filter.call(document.images, function (i) {"
                                  " return i.naturalWidth == %1; }).length").arg(side);
    for (const char* path : { "/by-address.html", "/in-data.html", "/halves.html" }) {
        SCOPED_TRACE(path);
        QZeltoWebPage page;
        // The same page object loads the document twice, with a new log and spy each time. If the
        // first load's pixels were still counted, the second would show too few pictures.
        for (int load = 0; load < 2; ++load) {
            const LogLines log;
            QSignalSpy finished(&page, &QWebPage::loadFinished);
            page.mainFrame()->load(QUrl(base + path));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
            EXPECT_EQ(page.mainFrame()->evaluateJavaScript(shown).toInt(), fits);
            int refused = 0;
            for (const QString& message : log.messages())
                refused += message.contains("past the") && message.contains("pixels of pictures of its page");
            EXPECT_EQ(refused, count - fits);
        }
    }
}

TEST_F(PageContentLimitsTest, MarkupDeeperThanTheBudgetIsCut)
{
    const int depth = PageNetworkAccess::limits().markupDepth;
    // 100,000 div elements are opened and none is closed, so each nests in the one before and the
    // paragraph lies deepest of all.
    const QByteArray deep = QByteArray("<div>").repeated(100000) + "<p id=\"after\">after</p>";
    const QByteArray deepHtml = "<html><body>" + deep + "</body></html>";
    QByteArray deepUtf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromLatin1(deepHtml));
    deepUtf16.prepend("\xFF\xFE");
    // Each repeat opens a row, two cells and a paragraph and closes none, 12,000 open tags in all.
    // HTML closes them implicitly when the next cell or row begins, so the real nesting stays
    // shallow, and a depth count that ignored this would cut the table. Two cells in each of 3000
    // repeats give the 6000 expected.
    const QByteArray table = "<html><body><table>" + QByteArray("<tr><td>cell<td><p>text").repeated(3000)
                             + "</table></body></html>";
    const struct {
        const char* name;
        QByteArray type;
        QByteArray body;
        int divs;  // -1: any number up to the depth
        int cells;
    } rows[] = {
        { "HTML", "text/html", deepHtml, -1, 0 },
        { "HTML with no type", "", deepHtml, -1, 0 },
        { "HTML in UTF-16", "text/html; charset=utf-16", deepUtf16, -1, 0 },
        { "XHTML", "application/xhtml+xml",
          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + deep + "</body></html>", -1, 0 },
        { "a long table that leaves its ends out", "text/html", table, 0, 6000 },
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LogLines log;
        const QByteArray path = "/deep/" + QByteArray::number(++index);
        answers->set(path, row.type, row.body);
        QZeltoWebPage page;
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->load(QUrl(base + path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        const int divs = page.mainFrame()->evaluateJavaScript("document.getElementsByTagName('div').length").toInt();
        if (row.divs < 0) {
            // The lower bound makes sure that the cut keeps a good part of the allowed nesting and
            // does not simply empty the page; the upper one is the budget itself.
            EXPECT_GT(divs, depth / 2);
            EXPECT_LE(divs, depth);
        } else {
            EXPECT_EQ(divs, row.divs);
        }
        // For the table, all 6000 cells must be there, so nothing was cut from it; the deep
        // documents have no cells.
        EXPECT_EQ(page.mainFrame()->evaluateJavaScript("document.getElementsByTagName('td').length").toInt(),
                  row.cells);
        int cuts = 0;
        for (const QString& message : log.messages())
            cuts += message.startsWith("Page markup cut at") && message.endsWith(QString::fromLatin1(path));
        // The cut is logged once for a document, however many elements lie past the budget, and
        // not at all for the table.
        EXPECT_EQ(cuts, row.divs < 0 ? 1 : 0);
    }
}

} // namespace
