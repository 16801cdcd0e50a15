// What a page fetches from outside reaches the web engine within its
// budgets: a picture past the pixel budget shows as broken, whatever its
// format and content type; an SVG that fans out is refused as a picture, an
// object or a page; markup deeper than the engine handles cheaply is cut.
#include <gtest/gtest.h>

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

// Groups of `fanOut` uses of the group below, `levels` high.
QByteArray svgFanOut(int levels, int fanOut)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "width=\"120\" height=\"90\"><defs><g id=\"l0\"><rect width=\"120\" height=\"90\"/></g>";
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int i = 0; i < fanOut; ++i)
            svg += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        svg += "</g>";
    }
    return svg + "</defs><use xlink:href=\"#l" + QByteArray::number(levels) + "\"/></svg>";
}

const QByteArray kThumbnail =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"90\" viewBox=\"0 0 120 90\">"
    "<rect width=\"120\" height=\"90\" fill=\"#eef\"/><polygon points=\"20,50 60,15 100,50\" fill=\"#c44\"/></svg>";

class PageContentLimitsTest : public ::testing::Test
{
protected:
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
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->setHtml(html, QUrl("qrc:/root/resources/"));
        return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000);
    }

    // The log's lines that refuse something fetched from `path`.
    static int refusals(const LogLines& log, const QByteArray& path)
    {
        int count = 0;
        for (const QString& message : log.messages())
            count += message.contains("Page content refused") && message.endsWith(QString::fromLatin1(path));
        return count;
    }

    const EnvironmentValue online{ "ZELTO_FORCE_ONLINE", "1" };
    std::shared_ptr<FixedAnswers> answers = std::make_shared<FixedAnswers>();
    LoopbackHttpServer server;
    QString base;
};

TEST_F(PageContentLimitsTest, PicturesPastThePixelBudgetShowAsBroken)
{
    using namespace HostileImages;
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
        EXPECT_EQ(refusals(log, path), row.width == 0 ? 1 : 0) << log.messages().join('\n').toStdString();
    }

    // Written into an outside page or its style sheet as data: addresses,
    // which the engine decodes itself.
    {
        const QByteArray big = "data:image/png;base64," + pngClaiming(20000, 20000).toBase64();
        answers->set("/inline.css", "text/css", "#box { background-image: url(" + big + "); }");
        answers->set("/inline.html", "text/html",
                     "<html><head><link rel=\"stylesheet\" href=\"/inline.css\"></head><body><div id=\"box\">"
                     "</div><img id=\"picture\" src=\"" + big + "\"><img id=\"small\" src=\"data:image/png;base64,"
                     + png(30, 20, Qt::red).toBase64() + "\"></body></html>");
        const LogLines log;
        QZeltoWebPage page;
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->load(QUrl(base + "/inline.html"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
        EXPECT_EQ(page.mainFrame()->findFirstElement("#picture").evaluateJavaScript("this.naturalWidth").toInt(), 0);
        EXPECT_EQ(page.mainFrame()->findFirstElement("#small").evaluateJavaScript("this.naturalWidth").toInt(), 30);
        for (const QByteArray& path : { QByteArray("/inline.html"), QByteArray("/inline.css") })
            EXPECT_EQ(refusals(log, path), 1) << path.data();
    }

    // The developer's budget holds in place of the shipped one.
    TestingSettings* testing = TestingSettings::instance();
    const PageLimits shipped = testing->pageLimits();
    testing->setPageLimits(PageLimits{ 1000, 0, 0 });
    answers->set("/pictures/small", "image/jpeg", jpeg(40, 30, Qt::blue));
    QZeltoWebPage page;
    const bool loaded = loadOwnPage(page, "<html><body><img id=\"picture\" src=\"" + base + "/pictures/small\">");
    testing->setPageLimits(shipped);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(page.mainFrame()->findFirstElement("#picture").evaluateJavaScript("this.naturalWidth").toInt(), 0);
}

TEST_F(PageContentLimitsTest, SvgThatFansOutIsRefusedAsPictureObjectOrPage)
{
    // 10^9 copies of a rectangle in 2 KB.
    answers->set("/fan.svg", "image/svg+xml", svgFanOut(9, 10));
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
    const auto objectWidth = [](QZeltoWebPage& page) {
        QStringList widths;
        for (QWebFrame* frame : page.mainFrame()->childFrames())
            widths << frame->documentElement().attribute("width");
        return widths.join(',');
    };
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
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_EQ(refusals(log, path), 1);
    }
}

TEST_F(PageContentLimitsTest, MarkupDeeperThanTheBudgetIsCut)
{
    const int depth = PageNetworkAccess::limits().markupDepth;
    const QByteArray deep = QByteArray("<div>").repeated(100000) + "<p id=\"after\">after</p>";
    const QByteArray deepHtml = "<html><body>" + deep + "</body></html>";
    QByteArray deepUtf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromLatin1(deepHtml));
    deepUtf16.prepend("\xFF\xFE");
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
            EXPECT_GT(divs, depth / 2);
            EXPECT_LE(divs, depth);
        } else {
            EXPECT_EQ(divs, row.divs);
        }
        EXPECT_EQ(page.mainFrame()->evaluateJavaScript("document.getElementsByTagName('td').length").toInt(),
                  row.cells);
        int cuts = 0;
        for (const QString& message : log.messages())
            cuts += message.startsWith("Page markup cut at") && message.endsWith(QString::fromLatin1(path));
        EXPECT_EQ(cuts, row.divs < 0 ? 1 : 0);
    }
}

} // namespace
