/*
 * Runs small scripts in a real QWebPage and checks which calls get through ScriptBridge to the
 * object behind it. A BridgedPage ties a page, a bridge and a Recorder together: load brings in
 * HTML under a base address, and that address decides whether the script sees an object called
 * mainWindow. A call made on it in run is delivered later, from the event loop, and ends as one
 * line of text in the Recorder. So a test loads first, then runs its script, then waits with
 * waitForCalls or settle, and only then compares the recorded lines.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>

#include "mainwindow/ScriptBridge.h"

namespace {

// The slots a page may reach, as the page scripts call them.
const QSet<QString> listedSlots = {
    "slotJSCaptureText(QString,QString,bool)",
    "slotJSOpenBrowser(QString)",
    "slotJSSearchNoDelay(QString,QString)",
    "slotJSSearchInServices(QString,QString,QStringList)",
    "slotJSSearchInSelectedServices(QString,QString,QStringList)",
    "slotJSActivateServiceAndSearch(QString,QString,QString)",
    "slotJSGoogleTranslateOk()",
    "slotJSGoogleTranslateError()",
    "slotJSGoogleTranslateTimeOut()",
    "slotJSGoogleTranslateDailyLimitExceeded()",
    "slotJSGoogleDefineResultsFound()",
    "slotJSGoogleDefineNoResultsFound()",
    "slotJSTTS(QString)",
    "slotJSPlaySound(QString)",
};

// Stands for the window: records every call that reaches it, including
// calls of slots that pages must never reach.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // One entry for each call, in order of arrival: a tag, then the arguments with '|' between
    // them. Tests compare the whole list, so an extra, missing or reordered call fails them too.
    QStringList calls;

public slots:
    // The bool is written as a number: ('casa', 'la <w> blanca', true) gives "capture:casa|la <w>
    // blanca|1".
    void slotJSCaptureText(const QString& w, const QString& c, bool b) { calls << QString("capture:%1|%2|%3").arg(w, c).arg(b); }
    void slotJSOpenBrowser(const QString& u) { calls << "browser:" + u; }
    void slotJSSearchNoDelay(const QString& w, const QString& c) { calls << QString("search:%1|%2").arg(w, c); }
    void slotJSSearchInServices(const QString& w, const QString& c, const QStringList& s) { calls << QString("services:%1|%2|%3").arg(w, c, s.join(',')); }
    void slotJSSearchInSelectedServices(const QString& w, const QString& c, const QStringList& s) { calls << QString("selected:%1|%2|%3").arg(w, c, s.join(',')); }
    void slotJSActivateServiceAndSearch(const QString& w, const QString& c, const QString& s) { calls << QString("activate:%1|%2|%3").arg(w, c, s); }
    void slotJSGoogleTranslateOk() { calls << "gtOk"; }
    void slotJSGoogleTranslateError() { calls << "gtError"; }
    void slotJSGoogleTranslateTimeOut() { calls << "gtTimeOut"; }
    void slotJSGoogleTranslateDailyLimitExceeded() { calls << "gtLimit"; }
    void slotJSGoogleDefineResultsFound() { calls << "gdFound"; }
    void slotJSGoogleDefineNoResultsFound() { calls << "gdNotFound"; }
    void slotJSTTS(const QString& t) { calls << "tts:" + t; }
    void slotJSPlaySound(const QString& u) { calls << "sound:" + u; }
    // This slot and the next exist on the target but are not among the listed ones, so a bridge
    // that passed on calls by name alone would leave a FORBIDDEN entry here.
    void showResults(const QString&, const QString&) { calls << "FORBIDDEN showResults"; }
    void slotMenuCloseZelto() { calls << "FORBIDDEN close"; }
};

// A page whose main frame gets the bridge on every clearing of its script
// window object, the way the window wires its results view.
class BridgedPage
{
public:
    BridgedPage() : bridge(&recorder)
    {
        // WebKit drops the objects added to a frame whenever it clears the script window object,
        // so adding the bridge once would serve the first page only.
        QObject::connect(page.mainFrame(), &QWebFrame::javaScriptWindowObjectCleared,
                         [this] { added << bridge.addToFrame(page.mainFrame()); });
    }
    // Returns void because ASSERT_TRUE needs it; a load that does not finish ends this function,
    // not the calling test.
    void load(const QString& html, const QUrl& base)
    {
        // The spy is made before setHtml, since loadFinished may come during that call. wait()
        // sees only later signals, hence the look at isEmpty() first.
        QSignalSpy finished(&page, &QWebPage::loadFinished);
        page.mainFrame()->setHtml(html, base);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(30000));
        }
    }
    QVariant run(const QString& script) { return page.mainFrame()->evaluateJavaScript(script); }
    // Calls reach the target from the event loop.
    bool waitForCalls(int count)
    {
        // True as soon as `count` entries are there, so calls arriving after that go unnoticed;
        // use settle where their absence matters.
        return QTest::qWaitFor([&] { return recorder.calls.size() >= count; }, 30000);
    }
    // Everything the page asked before is through once a last call is.
    bool settle()
    {
        // The marker needs a page that has the bridge: without mainWindow the script fails and the
        // wait runs its full 30 seconds before giving false.
        run("mainWindow.slotJSGoogleDefineResultsFound();");
        const bool through = QTest::qWaitFor([&] { return recorder.calls.contains("gdFound"); }, 30000);
        // The marker is taken out again so that expected lists need not name it. A test that makes
        // this same call itself would lose its entry here.
        recorder.calls.removeAll("gdFound");
        return through;
    }

    // The order matters: the recorder is built before the bridge that is given its address, and
    // destroyed after both bridge and page.
    Recorder recorder;
    ScriptBridge bridge;
    QWebPage page;
    QList<bool> added;
};

// The base address of the program's own pages; the tests below load the same kind of HTML under
// other addresses to see the bridge withheld.
const QUrl ownBase("qrc:/root/resources/");

TEST(ScriptBridgeTest, OffersExactlyTheListedSlots)
{
    Recorder recorder;
    ScriptBridge bridge(&recorder);
    const QMetaObject* meta = bridge.metaObject();
    QSet<QString> offered;
    // Starting at methodOffset() leaves out what is inherited, such as deleteLater(); calls of
    // those are tried in UnlistedCallsDoNothing.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        offered << QString::fromLatin1(method.methodSignature());
        // A signal or invokable method with a listed signature would pass the set comparison
        // below, so its kind is checked here.
        EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << method.methodSignature().constData();
        EXPECT_EQ(method.access(), QMetaMethod::Public) << method.methodSignature().constData();
    }
    EXPECT_EQ(offered, listedSlots);
    // Equal numbers mean the class adds no property of its own. Properties and named child objects
    // are looked at because WebKit shows both to scripts.
    EXPECT_EQ(meta->propertyCount(), meta->propertyOffset());
    EXPECT_TRUE(bridge.children().isEmpty());
}

TEST(ScriptBridgeTest, PageCallsReachTheTargetUnchanged)
{
    BridgedPage page;
    page.load("<html><body>x</body></html>", ownBase);
    ASSERT_EQ(page.run("typeof mainWindow").toString(), QString("object"));
    // One search at a time: each is waited for before the next.
    const char* searches[] = {
        "mainWindow.slotJSCaptureText('casa', 'la <w> blanca', true);",
        "mainWindow.slotJSSearchNoDelay('perro', '');",
        "mainWindow.slotJSSearchInServices('gato', 'c', ['1', '2']);",
        "mainWindow.slotJSSearchInSelectedServices(\"l'eau\", '', new Array('31'));",
        "mainWindow.slotJSActivateServiceAndSearch('w', '', '9');",
    };
    int count = 0;
    for (const char* search : searches) {
        page.run(search);
        ASSERT_TRUE(page.waitForCalls(++count)) << search;
    }
    // These five calls are of different kinds, so one script may make them together without one
    // replacing another; with the five searches before, ten entries are awaited.
    page.run("mainWindow.slotJSGoogleTranslateOk(); mainWindow.slotJSGoogleDefineNoResultsFound();"
             "mainWindow.slotJSTTS('hola');"
             "mainWindow.slotJSOpenBrowser('https://example.org/a');"
             "mainWindow.slotJSPlaySound('qrc:/root/resources/s.mp3');");
    ASSERT_TRUE(page.waitForCalls(count + 5));
    const QStringList expected = {
        "capture:casa|la <w> blanca|1", "search:perro|", "services:gato|c|1,2", "selected:l'eau||31",
        "activate:w||9", "gtOk", "gdNotFound", "tts:hola", "browser:https://example.org/a",
        "sound:qrc:/root/resources/s.mp3" };
    EXPECT_EQ(page.recorder.calls, expected);
}

// A page that calls in a flood gets one thing done of each kind: the last
// search, never one inside the page's own script, and the window stays free.
TEST(ScriptBridgeTest, AFloodOfCallsDoesOneThingOfEachKind)
{
    BridgedPage page;
    page.load("<html><body>x</body></html>", ownBase);
    QElapsedTimer clock;
    clock.start();
    page.run("for (var i = 0; i < 5000; ++i) {"
             "  mainWindow.slotJSCaptureText('w' + i, '', false); mainWindow.slotJSSearchNoDelay('s' + i, '');"
             "  mainWindow.slotJSOpenBrowser('https://example.org/' + i); mainWindow.slotJSGoogleTranslateOk(); }");
    EXPECT_TRUE(page.recorder.calls.isEmpty()) << "nothing runs inside the page's script";
    ASSERT_TRUE(page.waitForCalls(3));
    ASSERT_TRUE(page.settle());
    // Captures and searches count as one kind: in the last round, i = 4999, the search for s4999
    // replaces the capture of w4999, so no "capture:" entry is left.
    EXPECT_EQ(page.recorder.calls,
              (QStringList { "search:s4999|", "browser:https://example.org/4999", "gtOk" }));
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(ScriptBridgeTest, UnlistedCallsDoNothing)
{
    BridgedPage page;
    page.load("<html><body>x</body></html>", ownBase);
    const char* scripts[] = {
        "mainWindow.showResults('a', 'b');",
        "mainWindow.slotMenuCloseZelto();",
        "mainWindow.close();",
        "mainWindow.deleteLater();",
        "mainWindow.setParent(null);",
        "mainWindow.objectName = 'x'; mainWindow.blockSignals(true);",
    };
    // Each script runs by itself, so an error thrown by one does not keep the next from being
    // tried.
    for (const char* script : scripts)
        page.run(script);
    QPointer<ScriptBridge> alive(&page.bridge);
    // Deletions asked for with deleteLater() wait as posted events; they are sent now, so that a
    // bridge a page could delete would show as a null pointer below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(20);  // a deletion would have run by now
    ASSERT_FALSE(alive.isNull());
    page.run("mainWindow.slotJSSearchNoDelay('after', '');");
    ASSERT_TRUE(page.waitForCalls(1));
    EXPECT_EQ(page.recorder.calls, QStringList { "search:after|" });
}

TEST(ScriptBridgeTest, WrongTypesAndHugeTextsAreHarmless)
{
    BridgedPage page;
    page.load("<html><body>x</body></html>", ownBase);
    // Each call has its own try, as a failed conversion of arguments may throw and would end the
    // rest of the script.
    page.run("try { mainWindow.slotJSSearchNoDelay(); } catch (e) {}"
             "try { mainWindow.slotJSSearchInServices('a', 'b', 'notalist'); } catch (e) {}"
             "try { mainWindow.slotJSSearchInServices('a', 'b', {length: 1e9}); } catch (e) {}"
             "try { mainWindow.slotJSCaptureText({}, null, 'yes'); } catch (e) {}"
             "try { mainWindow.slotJSTTS(new Array(100).join('x').repeat ? 'x'.repeat(200000) : ''); } catch (e) {}");
    // Doubling from one character passes 100000 at 131072. The list of 1000 comes last so that no
    // later search can replace it and hide that it got through.
    page.run("var big = 'y'; while (big.length < 100000) big += big;"
             "mainWindow.slotJSSearchNoDelay(big, '');"
             "mainWindow.slotJSCaptureText('w', big, true);"
             "var many = []; for (var i = 0; i < 1000; ++i) many.push('s' + i);"
             "mainWindow.slotJSSearchInSelectedServices('w', '', many);");
    ASSERT_TRUE(page.settle());
    for (const QString& call : page.recorder.calls) {
        // An entry holds a tag and may hold two texts, so the bound is wider than one text's
        // limit. Whether a long text is cut or dropped is left open.
        EXPECT_LE(call.size(), 3 * ScriptBridge::maxTextChars) << call.left(60).toStdString();
        EXPECT_FALSE(call.startsWith("selected:")) << "a list of 1000 services is dropped";
    }
}

TEST(ScriptBridgeTest, AddressesFromPagesAreLimited)
{
    BridgedPage page;
    page.load("<html><body>x</body></html>", ownBase);
    const char* refused[] = {
        "file:///etc/passwd", "/etc/passwd", "javascript:alert(1)", "ftp://example.org/x",
        "data:text/html,<b>x</b>", "C:\\\\Windows\\\\notepad.exe", "", "http://", "smb://host/share" };
    for (const char* url : refused) {
        // arg() fills in both places of %1, so each address is tried as a page to open and as a
        // sound. The doubled backslashes of the Windows path become single ones in the script.
        page.run(QString("mainWindow.slotJSOpenBrowser('%1'); mainWindow.slotJSPlaySound('%1');").arg(url));
    }
    ASSERT_TRUE(page.settle());
    EXPECT_TRUE(page.recorder.calls.isEmpty()) << page.recorder.calls.join(" ").toStdString();
    page.run("mainWindow.slotJSOpenBrowser('HTTP://Example.org/'); mainWindow.slotJSPlaySound('http://example.org/a.mp3');"
             "mainWindow.slotJSOpenBrowser('qrc:/root/resources/a.html');");
    ASSERT_TRUE(page.settle());
    // The scheme is matched whatever its case and the address is passed on as written. A qrc
    // address, accepted for a sound earlier, is refused for the browser, and the refused call does
    // not displace the accepted one before it.
    EXPECT_EQ(page.recorder.calls, (QStringList { "browser:HTTP://Example.org/", "sound:http://example.org/a.mp3" }));
}

TEST(ScriptBridgeTest, OutsidePagesGetNoBridge)
{
    const QUrl outside[] = { QUrl("http://127.0.0.1:9/"), QUrl("https://example.org/"),
                             QUrl("file:///tmp/"), QUrl("about:blank"), QUrl() };
    for (const QUrl& base : outside) {
        BridgedPage page;
        page.load("<html><body>x</body></html>", base);
        // typeof gives "undefined" for a name that does not exist instead of throwing, so it can
        // ask for the bridge on any page.
        EXPECT_EQ(page.run("typeof mainWindow").toString(), QString("undefined")) << base.toString().toStdString();
        page.run("try { mainWindow.slotJSSearchNoDelay('x', ''); } catch (e) {}");
        EXPECT_TRUE(page.recorder.calls.isEmpty());
    }
}

TEST(ScriptBridgeTest, BridgeIsRenewedForEveryOwnPageAndDroppedForAnOutsideOne)
{
    // One page object goes through all four loads, so a bridge left over from an own page would
    // show on the outside one, and one lost there would be missing on the last.
    BridgedPage page;
    page.load("<html><body>1</body></html>", ownBase);
    page.load("<html><body>2</body></html>", ownBase);
    EXPECT_EQ(page.run("typeof mainWindow").toString(), QString("object"));
    page.load("<html><body>3</body></html>", QUrl("http://127.0.0.1:9/"));
    EXPECT_EQ(page.run("typeof mainWindow").toString(), QString("undefined"));
    page.load("<html><body>4</body></html>", ownBase);
    EXPECT_EQ(page.run("typeof mainWindow").toString(), QString("object"));
}

} // namespace

#include "ScriptBridgeTest.moc"
