#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QHash>
#include <QImageReader>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWebFrame>
#include <QWebView>

#include <phonon/MediaObject>

#include <memory>

#include "EnvironmentValue.h"
#include "SettingsSaveCounter.h"
#include "HttpExchange.h"
#include "LoopbackHttpServer.h"
#include "NoDefaultRoute.h"
#include "StandInService.h"
#include "capture/CapturedTextEvent.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/LookupBridge.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/PageCallGate.h"
#include "mainwindow/ScriptBridge.h"
#include "offline/ManagerOffline.h"
#include "offline/OfflineSearchThread.h"
#include "offline/PageText.h"
#include "AnalyticsQueue.h"
#include "LanguageKeeper.h"
#include "WindowSizeKeeper.h"
#include "PrivateHome.h"
#include "services/Analytics.h"
#include "services/Stopwatch.h"

namespace {

QString readFixture(const QString& name)
{
    QFile file(QStringLiteral(ZELTO_TEST_FIXTURES_MAINWINDOW "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A mono 16-bit PCM WAV file of a tone lasting the given time.
QByteArray toneWav(int milliseconds)
{
    const int rate = 8000;
    const int samples = rate * milliseconds / 1000;
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        const qint16 value = (i / 10) % 2 ? 8000 : -8000;
        data.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    auto le32 = [](quint32 v) { return QByteArray(1, char(v)) + char(v >> 8) + char(v >> 16) + char(v >> 24); };
    auto le16 = [](quint16 v) { return QByteArray(1, char(v)) + char(v >> 8); };
    return "RIFF" + le32(36 + data.size()) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(rate)
           + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(data.size()) + data;
}

// Sounds of a pronunciation service: GET /sounds/<name> answers the bytes
// published under that name as a WAV file, 404 for others.
class SoundStandIn : public StandInService
{
public:
    bool handles(const HttpRequest& request) const override { return request.path.startsWith("/sounds/"); }
    void answer(const HttpRequest& request, const Behaviour&, HttpResponse& response, RecordedRequest&) override
    {
        const QByteArray bytes = sounds.value(request.path.mid(8));
        response.status = bytes.isEmpty() ? 404 : 200;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/x-wav")));
        response.body = bytes;
    }
    QHash<QByteArray, QByteArray> sounds;  // filled before the server starts
};

// One window per test, offline over the sample dictionary, in a private home.
class MainWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir home;
        enterPrivateHome(home);
    }

    void SetUp() override
    {
        window = new MainWindow(nullptr);
        window->show();
        window->showLoggedInUi();
        view = window->findChild<QWebView*>("webView");
        term = window->findChild<QComboBox*>("lineEditTerm");
        ASSERT_TRUE(view && term);
        // The sample's dictionaries are translation dictionaries.
        window->findChild<QPushButton*>("pushButtonTranslateTab")->click();
    }
    void TearDown() override { delete window; }

    QString pageText() const { return view->page()->mainFrame()->toPlainText(); }

    // The next message box the window runs is closed as soon as it shows;
    // `shown` gets its type.
    static void closeNextMessage(MessageWindow::MessageType& shown)
    {
        QTimer::singleShot(0, [&shown] {
            if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000))
                if (auto* message = qobject_cast<MessageWindow*>(QApplication::activeModalWidget())) {
                    shown = message->messageType();
                    message->reject();
                }
        });
    }
    // The awaited search fails with a lost connection; the type of the
    // message box it shows.
    MessageWindow::MessageType failSearchWithLostConnection(int awaited)
    {
        MessageWindow::MessageType shown = MessageWindow::NewPasswordSent;
        closeNextMessage(shown);
        ServerInterface::ControlData data;
        data.seqNum = awaited;
        data.errCode = ServerInterface::ConnectionError;
        window->slotEndSearch(data);
        return shown;
    }
    QString pageHtml() const { return view->page()->mainFrame()->toHtml(); }
    QVariant runInPage(const QString& script) { return view->page()->mainFrame()->evaluateJavaScript(script); }

    // Types the word into the search box and presses Return, as a user does.
    void typeAndSearch(const QString& word)
    {
        term->lineEdit()->selectAll();
        QTest::keyClicks(term->lineEdit(), word);
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    }

    // Waits until the window shows results and the page has finished loading.
    bool waitForResults(const QString& expectedText, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && pageText().contains(expectedText);
        }, timeoutMs);
    }

    ServerInterface::ControlData replyFor(int seqNum, const QString& text)
    {
        ServerInterface::ControlData data;
        data.seqNum = seqNum;
        data.search.text = text;
        data.search.results.append(ServerInterface::SearchResultItem());
        return data;
    }

    MainWindow* window = nullptr;
    QWebView* view = nullptr;
    QComboBox* term = nullptr;
};

TEST_F(MainWindowTest, TypedWordIsFoundInTheSampleDictionary)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house")) << pageText().left(400).toStdString();
    EXPECT_EQ(window->history().groupCount(), 1);
    EXPECT_EQ(window->history().current().word(), QString("casa"));
    // The offline page came with the capture scripts and the bridge.
    EXPECT_EQ(runInPage("typeof dblclick").toString(), QString("function"));
    EXPECT_EQ(runInPage("typeof mainWindow").toString(), QString("object"));
    EXPECT_TRUE(pageHtml().contains("transparentBackground")) << "waiting overlay inserted";
}

TEST_F(MainWindowTest, OfflineTimingFiguresLieWithinTheSearch)
{
    // Each stage of the timing line is measured on this search's road: none
    // may exceed the time from Return to the loaded page.
    QElapsedTimer elapsed;
    elapsed.start();
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house")) << pageText().left(400).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return !renderStopwatch.isRunning(); }, 30000));
    const qint64 total = elapsed.elapsed();
    const struct {
        const char* stage;
        const Stopwatch& watch;
    } stages[] = {
        {"prepare", prepareStopwatch}, {"server", serverStopwatch},
        {"process", processStopwatch}, {"render", renderStopwatch},
    };
    qint64 sum = 0;
    for (const auto& stage : stages) {
        EXPECT_FALSE(stage.watch.isRunning()) << stage.stage;
        EXPECT_LE(stage.watch.milliseconds(), total) << stage.stage;
        sum += stage.watch.milliseconds();
    }
    EXPECT_LE(sum, total);
}

// The window opens on the definitions tab: every word the README gives, and
// the English ones a new user tries, shows its entry there.
TEST_F(MainWindowTest, ReadmeWordsShowTheirEntryOnTheTabTheWindowOpensOn)
{
    delete window;
    window = new MainWindow(nullptr);
    window->show();
    window->showLoggedInUi();
    view = window->findChild<QWebView*>("webView");
    term = window->findChild<QComboBox*>("lineEditTerm");
    ASSERT_EQ(window->group(), 0);
    const struct {
        const char* word;
        const char* headword;
    } rows[] = {
        { "casa", "casa" }, { "cant\u00e1bamos", "cantar" }, { "houses", "house" }, { "dog", "dog" }, { "tree", "tree" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        term->setEditText(QString::fromUtf8(row.word));
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        const auto headword = [&] {
            return runInPage("var h = document.querySelector('.eLema'); h ? h.textContent : ''").toString();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && headword() == QString::fromUtf8(row.headword);
        }, 30000)) << headword().toStdString() << " / " << pageText().left(300).toStdString();
    }
    EXPECT_EQ(window->group(), 0);
}

TEST_F(MainWindowTest, StaleReplyIsIgnored)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    const QString shown = pageText();
    window->setPendingSearch(4242);
    window->setSearchState(MainWindow::Waiting);
    window->slotEndSearch(replyFor(4241, "<!DOCTYPE html><html><body>STALE</body></html>"));
    QTest::qWait(200);
    EXPECT_EQ(window->history().groupCount(), 1);
    EXPECT_TRUE(window->isSearchState(MainWindow::Waiting));
    EXPECT_FALSE(pageText().contains("STALE"));

    // Back drops the awaited reply: when it comes, it is stale too.
    window->setSearchState(MainWindow::Results);
    window->slotSearchBack();
    window->slotEndSearch(replyFor(4242, "<!DOCTYPE html><html><body>LATE</body></html>"));
    QTest::qWait(200);
    EXPECT_EQ(window->history().groupCount(), 1);
    EXPECT_FALSE(pageText().contains("LATE"));
}

// The time of the last search is kept for the idle reminder: an answered
// search stores it with one save, which the window does not wait for; a
// stale reply stores nothing.
TEST_F(MainWindowTest, EachAnsweredSearchStoresItsTimeWithOneSaveOffTheWindowsThread)
{
    Settings* settings = Settings::instance();
    // A size of the user's, larger than the compact panel the window shows
    // now: the first answer takes the window back to it, with nothing new
    // to save.
    const QSize kept = window->size() + QSize(60, 40);
    const WindowSizeKeeper userSize(kept);
    const struct {
        const char* what;
        int awaited;
        int answered;
        int saves;
    } rows[] = {
        {"stale", 5242, 5241, 0},
        {"awaited", 5243, 5243, 1},
        {"after the search was dropped", -1, 5244, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QDateTime before = QDateTime::currentDateTime().addDays(-5);
        settings->setLastSearchTime(before);
        const SettingsSaveCounter saves;
        window->setPendingSearch(row.awaited);
        window->setSearchState(MainWindow::Waiting);
        window->slotEndSearch(replyFor(row.answered, readFixture("result.xml")));
        settings->finishSaves();
        EXPECT_EQ(saves.here(), 0);
        EXPECT_EQ(saves.elsewhere(), row.saves);
        EXPECT_EQ(settings->lastSearchTime() == before, row.saves == 0);
    }
    EXPECT_EQ(window->size(), kept);

    // Typed searches, whole: the first may also grow the window to show
    // the result tabs, whose size is kept with the same kind of save; the
    // next one saves once.
    for (const char* word : { "casa", "house" }) {
        SCOPED_TRACE(word);
        const SettingsSaveCounter saves;
        typeAndSearch(word);
        ASSERT_TRUE(waitForResults(word == QString("casa") ? "house" : "casa"));
        settings->finishSaves();
        EXPECT_EQ(saves.here(), 0);
        EXPECT_GE(saves.elsewhere(), 1);
        if (word == QString("house")) {
            EXPECT_EQ(saves.elsewhere(), 1);
        }
    }
}

TEST_F(MainWindowTest, BackAndForwardShowEarlierPages)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    typeAndSearch("perro");
    ASSERT_TRUE(waitForResults("dog"));
    auto* back = window->findChild<QToolButton*>("toolButtonBack");
    auto* forward = window->findChild<QToolButton*>("toolButtonForward");
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    back->click();
    ASSERT_TRUE(waitForResults("house"));
    EXPECT_EQ(term->currentText(), QString("casa"));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    forward->click();
    ASSERT_TRUE(waitForResults("dog"));
    EXPECT_EQ(term->currentText(), QString("perro"));
}

// The search button shows one of two icons, the same two whatever is typed:
// a new icon per keystroke would leave new pixmaps in the pixmap cache each
// time, and a long session would pile them up.
TEST_F(MainWindowTest, TheSearchButtonKeepsItsTwoIconsWhateverIsTyped)
{
    auto* button = window->findChild<QPushButton*>("pushButtonSearch");
    ASSERT_TRUE(button);
    QLineEdit* edit = term->lineEdit();
    edit->clear();
    const qint64 disabled = button->icon().cacheKey();
    QTest::keyClicks(edit, "c");
    const qint64 enabled = button->icon().cacheKey();
    EXPECT_NE(enabled, disabled);
    QTest::keyClicks(edit, "asa");
    EXPECT_EQ(button->icon().cacheKey(), enabled);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitForResults("house"));
    for (const QString& word : { QStringLiteral("perro"), QStringLiteral("gato") }) {
        edit->clear();
        EXPECT_EQ(button->icon().cacheKey(), disabled) << word.toStdString();
        QTest::keyClicks(edit, word);
        EXPECT_EQ(button->icon().cacheKey(), enabled) << word.toStdString();
    }
}

TEST_F(MainWindowTest, PressingReturnOnTheShownWordDoesNotSearchAgain)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_TRUE(window->isSearchState(MainWindow::Results));
    EXPECT_EQ(window->history().groupCount(), 1);
}

// Return on the word shown searches nothing new, but the word is selected
// again and the keyboard is in the box: the next word typed replaces it.
TEST_F(MainWindowTest, ReturnOnTheShownWordSelectsItForTheNextWord)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(term->lineEdit()->selectedText(), QStringLiteral("casa"));
    QTest::keyClicks(term->lineEdit(), "perro");
    EXPECT_EQ(term->currentText(), QStringLiteral("perro"));
}

// Lines pasted into the search box are one text, each break a blank: the
// box, the search and the history keep the user's words, never an escape.
TEST_F(MainWindowTest, PastedLinesAreSearchedAndShownAsOneLine)
{
    const struct {
        const char* given;
        const char* shown;
    } rows[] = {
        { "casa\nhouse\nperro", "casa house perro" },
        { "casa\r\nhouse\r\n", "casa house" },
        { "\ncasa\rperro", "casa perro" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        const int groups = window->history().groupCount();
        term->lineEdit()->selectAll();
        term->lineEdit()->insert(QString::fromLatin1(row.given));
        EXPECT_FALSE(term->currentText().contains(QLatin1Char('\n')));
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && window->history().groupCount() > groups;
        }, 30000));
        EXPECT_EQ(window->history().current().word(), QString::fromLatin1(row.shown));
        EXPECT_EQ(term->currentText(), QString::fromLatin1(row.shown));
        // A captured text with line breaks too.
        const int captured = window->history().groupCount();
        window->slotJSCaptureText(QString::fromLatin1(row.given), QString(), false);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && window->history().groupCount() >= captured;
        }, 30000));
        EXPECT_EQ(term->currentText(), QString::fromLatin1(row.shown));
        for (int i = 0; i < term->count(); ++i)
            EXPECT_FALSE(term->itemText(i).contains(QLatin1Char('\n'))) << term->itemText(i).toStdString();
    }
}

// The result text size of the preferences scales the text of the offline
// engine's pages, shown again at once when it changes.
TEST_F(MainWindowTest, TheTextSizeScalesTheOfflinePage)
{
    Settings* settings = Settings::instance();
    const SearchPreferences kept = settings->searchPreferences();
    auto textAt = [&](int textSize) -> double {
        SearchPreferences preferences = kept;
        preferences.textSize = textSize;
        settings->setSearchPreferences(preferences);
        view->setHtml(QString());
        window->slotSearchTabChanged(0);
        if (!waitForResults("house"))
            return -1;
        // The size the page's text is drawn at.
        return runInPage("parseFloat(getComputedStyle(document.body).fontSize)").toDouble();
    };
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    const double small = textAt(1);
    const double normal = textAt(3);
    const double large = textAt(5);
    settings->setSearchPreferences(kept);
    EXPECT_GT(small, 0);
    EXPECT_LT(small, normal);
    EXPECT_LT(normal, large);
}

// The engine runs one search at a time: a search asked for meanwhile is
// refused and changes nothing, so that the running one's reply is filed
// under its own word and the refused word can be searched again: no timing,
// no "first search" mark, no counted event.
TEST_F(MainWindowTest, ASearchRefusedWhileAnotherRunsChangesNothing)
{
    const QString context = QStringLiteral("Voy a la <w> grande de mi padre.");
    const struct {
        const char* name;
        std::function<void()> second;
        QString box;  // the search box after the refusal
        bool listed;  // the refused word among the box's items
    } rows[] = {
        // The box keeps what the user typed; its list takes a typed word
        // on Return by itself, as an editable box does.
        { "typed", [&] { typeAndSearch("perro"); }, "perro", true },
        { "from the page", [&] { window->slotJSCaptureText("perro", QString(), false); }, "casa", false },
        { "captured", [&] {
              CapturedTextEvent captured(1, "perro", QStringLiteral("un <w> negro"));
              QCoreApplication::sendEvent(window, &captured);
          }, "casa", false },
    };
    const QStringList counted = {
        "Global.Search", "UI.Search.Manual", "UI.Search.CaptureOk", "UI.Search.SubSearch.CaptureOk",
        "Global.FirstManualSearch", "Global.ResponseTime.SearchManual",
    };
    Settings* settings = Settings::instance();
    const bool firstManualSearch = settings->isFirstManualSearch();
    OfflineSearchThread* engine = OfflineSearchThread::instance();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        settings->setFirstManualSearch(true);
        window->slotJSCaptureText("casa", context, false);
        ASSERT_TRUE(window->isSearchState(MainWindow::Waiting));
        const int awaited = window->pendingSearch();
        ASSERT_FALSE(prepareStopwatch.isRunning());
        const qint64 prepared = prepareStopwatch.microseconds();
        // The first search's reply waits in the event queue; holding the
        // engine's thread as a running search does makes the next one wait.
        ASSERT_TRUE(engine->wait(30000));
        ASSERT_TRUE(engine->claim());
        clearAnalytics();
        row.second();
        // A run without a request gives the thread back (its reply matches no search).
        engine->setRequest(OfflineSearchThread::Request());
        engine->start();
        ASSERT_TRUE(engine->wait(30000));

        EXPECT_EQ(window->pendingSearch(), awaited);
        EXPECT_EQ(term->currentText(), row.box);
        EXPECT_EQ(term->findText("perro") != -1, row.listed);
        EXPECT_FALSE(prepareStopwatch.isRunning());
        EXPECT_EQ(prepareStopwatch.microseconds(), prepared);
        EXPECT_TRUE(settings->isFirstManualSearch());

        ASSERT_TRUE(waitForResults("house", 30000));
        EXPECT_EQ(window->history().groupCount(), 1);
        EXPECT_EQ(window->history().current().word(), QString("casa"));
        EXPECT_EQ(window->history().current().searchContext(), context);
        // The running search's reply is timed as the search from the page it is.
        for (const QString& name : counted)
            EXPECT_EQ(countEvents(name), 0) << name.toStdString();
        EXPECT_EQ(countEvents("Global.ResponseTime.SearchCapture"), 1);

        // Asked for again, the refused word is searched.
        typeAndSearch("perro");
        ASSERT_TRUE(waitForResults("dog", 30000));
        EXPECT_EQ(window->history().current().word(), QString("perro"));
    }
    settings->setFirstManualSearch(firstManualSearch);
}

// A capture that fails before any search brings the results panel with the
// page that says so; the welcome panel does not hide it.
TEST_F(MainWindowTest, AFailedCaptureOnTheWelcomePanelShowsItsPage)
{
    const struct {
        const char* name;
        int success;
        const char* word;
    } rows[] = {
        { "nothing captured", 0, "" },
        { "a blank word", 1, "  " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        window->showPanel(9, true);
        QWidget* welcome = window->findChild<QWidget*>("frameWelcome");
        ASSERT_TRUE(welcome && welcome->isVisible());
        ASSERT_FALSE(view->isVisible());
        CapturedTextEvent captured(row.success, QString::fromUtf8(row.word), QString());
        QCoreApplication::sendEvent(window, &captured);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return pageText().contains(QString::fromUtf8("no se ha podido capturar"));
        }, 30000)) << pageText().left(300).toStdString();
        EXPECT_TRUE(window->isSearchState(MainWindow::UnableToCapture));
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(welcome->isVisible());
    }
}

// The waiting wheel turns over the page without a square of its own: every
// frame is clear around the wheel.
TEST_F(MainWindowTest, TheWaitingWheelHasNoBackgroundOfItsOwn)
{
    QImageReader reader(QStringLiteral(":/root/resources/img/loading.gif"));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    int frames = 0;
    QImage frame;
    while (reader.read(&frame)) {
        SCOPED_TRACE(frames);
        ++frames;
        const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
        const int w = image.width() - 1, h = image.height() - 1;
        for (const QPoint corner : { QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, h / 2) })
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        int opaque = 0;
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, 100);
    }
    EXPECT_GT(frames, 1);
}

// The overlay shows the wheel at the size it is drawn, so it is not blurred,
// and seen through the overlay (its blue at 40 % over a white page) the
// wheel's turning head stands out of the blue and moves from frame to frame.
TEST_F(MainWindowTest, TheWaitingWheelIsDrawnAtItsShownSizeAndItsHeadStandsOut)
{
    const QRegularExpression shownSize(QStringLiteral("#centeredImage \\{[^}]*width: (\\d+)px; height: (\\d+)px"));
    const QRegularExpressionMatch shown = shownSize.match(QString::fromLatin1(waitingImageBlock));
    ASSERT_TRUE(shown.hasMatch());
    const QSize size(shown.captured(1).toInt(), shown.captured(2).toInt());
    // What one pixel of the picture looks like through the overlay.
    const QColor overlay(0x35, 0xab, 0xd2);
    auto seen = [&](QRgb pixel) {
        const QColor under = qAlpha(pixel) ? QColor(pixel) : overlay;
        return 0.6 * 255 + 0.4 * (0.299 * under.red() + 0.587 * under.green() + 0.114 * under.blue());
    };
    const double background = seen(qRgba(0, 0, 0, 0));
    QImageReader reader(QStringLiteral(":/root/resources/img/loading.gif"));
    QImage frame;
    QList<QPoint> heads;
    while (reader.read(&frame)) {
        SCOPED_TRACE(heads.size());
        ASSERT_EQ(frame.size(), size);
        const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
        double darkest = background;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, seen(image.pixel(x, y)));
        EXPECT_GT(background - darkest, 25.0);
        // The head is where the darkest pixels lie.
        QPoint sum;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (seen(image.pixel(x, y)) < darkest + 2.0) {
                    sum += QPoint(x, y);
                    ++count;
                }
        heads << sum / count;
    }
    ASSERT_GT(heads.size(), 1);
    for (int i = 1; i < heads.size(); ++i)
        EXPECT_GT((heads[i] - heads[i - 1]).manhattanLength(), size.width() / 16) << i;
}

// The corporate start's waiting page shows the wheel small, whatever size it
// is drawn at for the results view's overlay.
TEST_F(MainWindowTest, TheCorporateWaitingPageShowsTheWheelSmall)
{
    QFile file(QStringLiteral(":/root/resources/desktop_waiting.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QWebView page;
    QSignalSpy loaded(&page, &QWebView::loadFinished);
    page.setHtml(QString::fromUtf8(file.readAll()), QUrl(QStringLiteral("qrc:/root/resources/")));
    ASSERT_TRUE(!loaded.isEmpty() || loaded.wait(30000));
    auto run = [&](const char* script) { return page.page()->mainFrame()->evaluateJavaScript(script).toInt(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return run("document.images[0].complete ? 1 : 0") == 1; }, 30000));
    EXPECT_EQ(run("document.images[0].width"), 64);
    EXPECT_EQ(run("document.images[0].height"), 64);
}

TEST_F(MainWindowTest, BlankAndHugeWords)
{
    typeAndSearch("   ");
    QTest::qWait(200);
    EXPECT_TRUE(window->isSearchState(MainWindow::Idle));
    EXPECT_FALSE(window->isPendingSearch());

    term->setEditText(QString(10000, QLatin1Char('a')));
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    EXPECT_EQ(window->history().current().word().size(), 10000);
}

// A word longer than the line breaks on our own pages instead of widening
// them past the view: no horizontal scroll bar.
TEST_F(MainWindowTest, AWordLongerThanTheLineBreaksOnOurOwnPages)
{
    const QString word = QString("palabrotas").repeated(20);
    ASSERT_EQ(word.size(), 200);
    const auto fitsItsView = [](QWebView* shown) {
        QWebFrame* frame = shown->page()->mainFrame();
        return frame->contentsSize().width() <= shown->page()->viewportSize().width()
               && frame->scrollBarMaximum(Qt::Horizontal) == 0;
    };

    // The offline no-result page, in the window.
    typeAndSearch(word);
    ASSERT_TRUE(waitForResults(word)) << pageText().left(400).toStdString();
    ASSERT_GT(view->width(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fitsItsView(view); }, 10000))
        << view->page()->mainFrame()->contentsSize().width() << " > " << view->width();

    // The web definition page with the word as its heading and definition.
    QWebView define;
    define.resize(view->size());
    define.show();
    QFile file(":/root/resources/googleDefine.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSignalSpy loaded(&define, &QWebView::loadFinished);
    define.setHtml(QString::fromUtf8(file.readAll()), QUrl("qrc:/root/resources/"));
    ASSERT_TRUE(!loaded.isEmpty() || loaded.wait(30000));
    define.page()->mainFrame()->evaluateJavaScript(
        QString("googleDefineResultsFound = function () {}; g_word = '%1';"
                "defineText({ webDefinitions: [{ entries: [{ terms: [{ text: '%1' }] }] }] });").arg(word));
    ASSERT_TRUE(define.page()->mainFrame()->toPlainText().contains(word));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fitsItsView(&define); }, 10000))
        << define.page()->mainFrame()->contentsSize().width() << " > " << define.width();
}

TEST_F(MainWindowTest, PageSearchFromTheResultExtendsTheGroup)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    runInPage("search('perro', '');");
    ASSERT_TRUE(waitForResults("dog"));
    EXPECT_EQ(window->history().groupCount(), 1);
    EXPECT_EQ(window->history().groupAt(0).entryCount(), 2);
}

TEST_F(MainWindowTest, ResultXmlIsTransformedWithTheLanguagesStyleSheet)
{
    window->slotXslResultsReceived(Settings::instance()->language(), readFixture("result.xsl"));
    window->setPendingSearch(900);
    window->setSearchState(MainWindow::Waiting);
    window->slotEndSearch(replyFor(900, readFixture("result.xml")));
    ASSERT_TRUE(waitForResults("hogar, vivienda"));
    const QString html = pageHtml();
    EXPECT_TRUE(html.contains("searchInSelectedServices('l\\'eau','', new Array('31'))")) << html.toStdString();
    EXPECT_EQ(runInPage("typeof mainWindow").toString(), QString("object"));
}

TEST_F(MainWindowTest, UnrenderableResultsShowTheUnablePage)
{
    const struct { const char* name; QString xsl; QString text; } rows[] = {
        { "xml before any style sheet", QString(), readFixture("result.xml") },
        { "style sheet that does not parse", "<xsl:stylesheet", readFixture("result.xml") },
        { "result that is not XML", readFixture("result.xsl"), "error" },
    };
    int seqNum = 1000;
    for (const auto& row : rows) {
        window->slotXslResultsReceived(Settings::instance()->language(), row.xsl);
        window->setPendingSearch(++seqNum);
        window->setSearchState(MainWindow::Waiting);
        window->slotEndSearch(replyFor(seqNum, row.text));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pageText().contains("no se ha podido mostrar"); }, 30000))
            << row.name << ": " << pageText().toStdString();
    }
}

// Every call makes two more, forty deep: hours of work unlimited. A result
// whose root has the attribute "slow" takes that road; any other is shown as
// "pagina" and its text.
const QString runawayXsl = QStringLiteral(
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:template match=\"/\"><xsl:choose><xsl:when test=\"/*/@slow\">"
    "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"40\"/></xsl:call-template></xsl:when>"
    "<xsl:otherwise><html><body><p>pagina <xsl:value-of select=\"/*\"/></p></body></html></xsl:otherwise>"
    "</xsl:choose></xsl:template>"
    "<xsl:template name=\"t\"><xsl:param name=\"n\"/><xsl:if test=\"$n &gt; 0\">"
    "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
    "<xsl:call-template name=\"t\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
    "</xsl:if></xsl:template></xsl:stylesheet>");
const QString slowResult = QStringLiteral("<r slow=\"1\">uno</r>");

// Sets the result pages' limits through the developer overrides, as a user
// would, while it lives.
class XslLimitsOverride
{
public:
    explicit XslLimitsOverride(const QString& attributes)
    {
        TestingSettings* testing = TestingSettings::instance();
        previousDir = testing->dataDir();
        QFile file(dir.filePath("testing_settings.xml"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString("<TestingSettings><XslLimits %1/></TestingSettings>").arg(attributes).toUtf8());
        file.close();
        testing->setDataDir(dir.path());
        testing->load();
    }
    ~XslLimitsOverride()
    {
        TestingSettings::instance()->setDataDir(previousDir);
        TestingSettings::instance()->load();
    }

private:
    QTemporaryDir dir;
    QString previousDir;
};

TEST_F(MainWindowTest, AStyleSheetThatRunsAwayShowsTheUnablePageAtItsTimeLimit)
{
    // A result page first, so that the unable page seen later is this search's.
    window->slotXslResultsReceived(Settings::instance()->language(), readFixture("result.xsl"));
    window->setPendingSearch(1100);
    window->setSearchState(MainWindow::Waiting);
    window->slotEndSearch(replyFor(1100, readFixture("result.xml")));
    ASSERT_TRUE(waitForResults("hogar, vivienda", 30000));

    XslLimitsOverride limits("msecs=\"200\"");
    window->slotXslResultsReceived(Settings::instance()->language(), runawayXsl);
    window->setPendingSearch(1101);
    window->setSearchState(MainWindow::Waiting);
    QElapsedTimer held;
    held.start();
    window->slotEndSearch(replyFor(1101, slowResult));
    EXPECT_LT(held.elapsed(), 30000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageText().contains("no se ha podido mostrar"); }, 30000))
        << pageText().toStdString();
}

TEST_F(MainWindowTest, TheWindowAnswersWhileAHostilePageIsMade)
{
    XslLimitsOverride limits("msecs=\"3000\"");
    window->slotXslResultsReceived(Settings::instance()->language(), runawayXsl);
    window->setPendingSearch(1150);
    window->setSearchState(MainWindow::Waiting);
    QElapsedTimer clock;
    clock.start();
    window->slotEndSearch(replyFor(1150, slowResult));
    // Events posted one after another while the page is made: each waits
    // for the window's loop. A window held by the page would answer none of
    // them before the page's 3 s; the page itself is the control, so a busy
    // machine slows both alike.
    const int posts = 5;
    QVector<qint64> waits;
    bool pageWasMade = false;
    std::function<void()> post = [&] {
        const qint64 postedAt = clock.elapsed();
        QTimer::singleShot(0, window, [&, postedAt] {
            waits.append(clock.elapsed() - postedAt);
            pageWasMade = pageWasMade || pageText().contains("no se ha podido mostrar");
            if (waits.size() < posts)
                post();
        });
    };
    post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waits.size() == posts; }, 30000));
    EXPECT_FALSE(pageWasMade) << "the events came only after the page";
    // Its time spent, the page is the unable page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageText().contains("no se ha podido mostrar"); }, 30000))
        << pageText().toStdString();
}

TEST_F(MainWindowTest, ALaterSearchsPageIsNotReplacedByAnEarlierOne)
{
    // The slow page would take a minute: the next search's page comes first
    // and stays.
    XslLimitsOverride limits("msecs=\"60000\"");
    window->slotXslResultsReceived(Settings::instance()->language(), runawayXsl);
    QElapsedTimer clock;
    clock.start();
    window->setPendingSearch(1160);
    window->setSearchState(MainWindow::Waiting);
    window->slotEndSearch(replyFor(1160, slowResult));
    window->setPendingSearch(1161);
    window->setSearchState(MainWindow::Waiting);
    window->slotEndSearch(replyFor(1161, "<r>dos</r>"));
    ASSERT_TRUE(waitForResults("pagina dos", 30000)) << pageText().toStdString();
    // One page is made at a time: this one came only once the first was
    // given up.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_FALSE(pageText().contains("no se ha podido mostrar"));
}

TEST_F(MainWindowTest, ErrorReplyShowsItsMessageAndRestoresTheState)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    // A second search is under way when its error reply arrives.
    QSignalSpy engineReplies(ManagerOffline::instance(), &ManagerOffline::searchReceived);
    typeAndSearch("perro");
    ASSERT_TRUE(window->isSearchState(MainWindow::Waiting));
    const int awaited = window->pendingSearch();
    EXPECT_EQ(failSearchWithLostConnection(awaited), MessageWindow::ErrorConnexion);
    EXPECT_TRUE(window->isSearchState(MainWindow::Results)) << window->currentSearchState();
    EXPECT_EQ(window->history().groupCount(), 1);
    // The engine's own reply to that search comes later: the number was
    // answered already, so it no longer counts.
    ASSERT_TRUE(engineReplies.count() > 0 || engineReplies.wait(30000));
    EXPECT_EQ(static_cast<int>(engineReplies.first().first().value<ServerInterface::ControlData>().seqNum), awaited);
    EXPECT_EQ(window->history().groupCount(), 1);
    EXPECT_TRUE(pageText().contains("house"));
}

TEST_F(MainWindowTest, AFailedSearchLeavesTheBoxOnTheWordOfThePageShown)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    const struct {
        const char* word;
        int errCode;
        MessageWindow::MessageType message;
    } rows[] = {
        { "perro", ServerInterface::ConnectionError, MessageWindow::ErrorConnexion },
        { "gato", ServerInterface::PlatformError, MessageWindow::ErrorPlatform },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        // The engine takes one search at a time: the last row's may still run.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            typeAndSearch(row.word);
            return window->isSearchState(MainWindow::Waiting);
        }, 30000));
        EXPECT_EQ(term->currentText(), QString::fromLatin1(row.word));
        MessageWindow::MessageType shown = MessageWindow::NewPasswordSent;
        closeNextMessage(shown);
        ServerInterface::ControlData data;
        data.seqNum = window->pendingSearch();
        data.errCode = row.errCode;
        window->slotEndSearch(data);
        EXPECT_EQ(shown, row.message);
        ASSERT_TRUE(waitForResults("house"));
        EXPECT_EQ(term->currentText(), QStringLiteral("casa"));
    }
}

// A first search that fails brings the welcome panel back, and with it the
// compact window: no edge or corner resizes it, and no handle shows a
// resize cursor.
TEST_F(MainWindowTest, TheWelcomePanelAfterAFailedFirstSearchIsNotResizable)
{
    // Presses at a point of the window, drags by `delta` and lets go.
    auto drag = [&](const QPoint& at, const QPoint& delta) {
        const QPoint start = window->mapToGlobal(at);
        auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons, Qt::MouseButton button) {
            const QPointF local = window->mapFromGlobal(global);
            QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + delta, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonRelease, start + delta, Qt::NoButton, Qt::LeftButton);
    };
    QWidget* welcome = window->findChild<QWidget*>("frameWelcome");
    QWidget* welcome2 = window->findChild<QWidget*>("frameWelcome2");
    ASSERT_TRUE(welcome && welcome2);
    ASSERT_TRUE(welcome->isVisible() || welcome2->isVisible());
    typeAndSearch("casa");
    ASSERT_TRUE(window->isSearchState(MainWindow::Waiting));
    // The engine's own answer no longer counts; the failure below does.
    const int awaited = 4343;
    window->setPendingSearch(awaited);
    window->repaint();  // the handles are laid out while the results panel shows
    ASSERT_EQ(failSearchWithLostConnection(awaited), MessageWindow::ErrorConnexion);
    ASSERT_TRUE(window->isSearchState(MainWindow::Idle));
    ASSERT_TRUE(welcome->isVisible() || welcome2->isVisible());
    window->repaint();
    QApplication::processEvents();

    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const Qt::CursorShape shape = child->cursor().shape();
        if (shape == Qt::SizeFDiagCursor || shape == Qt::SizeBDiagCursor || shape == Qt::SizeHorCursor
            || shape == Qt::SizeVerCursor) {
            EXPECT_FALSE(child->isVisible() && child->isEnabled()) << child->x() << "," << child->y();
        }
    }
    const QSize compact = window->size();
    const struct {
        const char* name;
        QPoint at;
    } rows[] = {
        { "corner", QPoint(compact.width() - 20, compact.height() - 20) },
        { "right edge", QPoint(compact.width() - 5, compact.height() / 2) },
        { "bottom edge", QPoint(compact.width() / 2, compact.height() - 5) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint pos = window->pos();
        drag(row.at, QPoint(60, 40));
        EXPECT_EQ(window->size(), compact);
        window->move(pos);  // a press that does not resize drags the window
    }

    // The next search's results make the window resizable again. The engine
    // takes one search at a time: the first one's answer, unused, comes first.
    ASSERT_TRUE(QTest::qWaitFor([] { return !OfflineSearchThread::instance()->isBusy(); }, 60000));
    typeAndSearch("perro");
    ASSERT_TRUE(waitForResults("dog"));
    window->repaint();
    const QSize results = window->size();
    drag(QPoint(results.width() - 20, results.height() - 20), QPoint(60, 40));
    EXPECT_EQ(window->size(), results + QSize(60, 40));
}

TEST_F(MainWindowTest, WindowServesEveryBridgeSlot)
{
    const QMetaObject* bridge = &ScriptBridge::staticMetaObject;
    for (int i = bridge->methodOffset(); i < bridge->methodCount(); ++i) {
        const QByteArray signature = bridge->method(i).methodSignature();
        const int index = window->metaObject()->indexOfSlot(signature.constData());
        EXPECT_GE(index, 0) << signature.constData();
    }
}

TEST_F(MainWindowTest, SpeechRequestsReuseFinishedThreads)
{
    QTemporaryDir out;
    TestingSettings::instance()->setSpeechWavFile(out.filePath(QStringLiteral("speech.wav")));
    QString longText;
    for (int i = 0; i < 300; ++i)
        longText += QStringLiteral("hola ");
    // A second text while the first is spoken gets a thread of its own.
    window->slotJSTTS(longText);
    window->slotJSTTS(QStringLiteral("adi\u00F3s"));
    ASSERT_EQ(window->speechThreads().size(), 2u);
    TTSThreaded* first = window->speechThreads().front().get();
    for (const auto& thread : window->speechThreads())
        EXPECT_TRUE(thread->wait(30000));
    // After both ended the first is taken again.
    window->slotJSTTS(QStringLiteral("gato"));
    EXPECT_EQ(window->speechThreads().size(), 2u);
    EXPECT_EQ(first->text, QStringLiteral("gato"));
    EXPECT_TRUE(first->wait(30000));
    EXPECT_TRUE(QFileInfo(out.filePath(QStringLiteral("speech.wav"))).size() > 44);
    TestingSettings::instance()->setSpeechWavFile(QString());
}

TEST_F(MainWindowTest, OutsidePageInTheResultsViewHasNoBridge)
{
    QSignalSpy loaded(view, &QWebView::loadFinished);
    view->setHtml("<html><body>outside</body></html>", QUrl("http://127.0.0.1:9/"));
    if (loaded.isEmpty()) {
        ASSERT_TRUE(loaded.wait(30000));
    }
    EXPECT_EQ(runInPage("typeof mainWindow").toString(), QString("undefined"));
}

TEST_F(MainWindowTest, EachSoundReplacesThePlayerOfTheLastOneAndDiesWithTheWindow)
{
    // Not forced offline, where no sound is fetched.
    const EnvironmentValue unforced("ZELTO_FORCE_ONLINE", QByteArray(), false);
    auto sounds = std::make_shared<SoundStandIn>();
    sounds->sounds.insert("long.wav", toneWav(30000));
    sounds->sounds.insert("short.wav", toneWav(200));
    LoopbackHttpServer server;
    server.addService(sounds);
    ASSERT_TRUE(server.start());
    const QString base = "http://" + server.hostAndPort() + "/sounds/";
    // A log of its own unless one is open, closed again at the end.
    QTemporaryDir logs;
    struct OwnLog {
        bool opened = !AppLog::instance()->isInitialized();
        ~OwnLog()
        {
            if (opened)
                AppLog::instance()->shutdown();
        }
    } ownLog;
    if (ownLog.opened)
        AppLog::instance()->init(logs.path());
    auto logText = [] {
        QFile file(AppLog::instance()->filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Where there is no sound device the player reports its error (logged)
    // instead of playing; either way it was started.
    auto started = [&](Phonon::MediaObject* player, const QString& url) {
        return player->state() == Phonon::PlayingState || player->state() == Phonon::BufferingState
               || (player->state() == Phonon::ErrorState && logText().contains("Unable to play sound " + url));
    };

    // A page's sound, through the page bridge of a result page. A page that
    // asked WebKit about media first puts WebKit's own web source into
    // GStreamer, which must not be the one to fetch the sound.
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    runInPage("document.createElement('audio').canPlayType('audio/wav');");
    ASSERT_EQ(window->currentSoundPlayer(), nullptr);
    runInPage(QString("mainWindow.slotJSPlaySound('%1long.wav');").arg(base));
    // The page's call comes from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->currentSoundPlayer() != nullptr; }, 30000));
    QPointer<Phonon::MediaObject> first = window->currentSoundPlayer();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return started(first, base + "long.wav"); }, 30000)) << first->state();
    EXPECT_TRUE(logText().contains("Playing sound " + base + "long.wav ("));

    // The next sound stops and deletes the player of the last one.
    window->slotJSPlaySound(base + "short.wav");
    EXPECT_TRUE(first.isNull());
    QPointer<Phonon::MediaObject> second = window->currentSoundPlayer();
    ASSERT_FALSE(second.isNull());
    QSignalSpy finished(second.data(), &Phonon::MediaObject::finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() || second->state() == Phonon::ErrorState; },
                                30000)) << second->state();

    // An address a page may not hand over, or a resource that is not there,
    // stops the last sound and makes no player.
    const struct {
        QString url;
        const char* logged;
    } refused[] = {
        { "file:///etc/passwd", nullptr },
        { "qrc:/root/resources/no-such-sound.wav", "Unable to play sound: no such source" },
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.url.toStdString());
        window->slotJSPlaySound(base + "long.wav");
        QPointer<Phonon::MediaObject> playing = window->currentSoundPlayer();
        window->slotJSPlaySound(row.url);
        EXPECT_TRUE(playing.isNull());
        EXPECT_EQ(window->currentSoundPlayer(), nullptr);
        if (row.logged) {
            EXPECT_TRUE(logText().contains(row.logged));
        }
    }

    // The last player goes with the window.
    window->slotJSPlaySound(base + "long.wav");
    QPointer<Phonon::MediaObject> last = window->currentSoundPlayer();
    ASSERT_FALSE(last.isNull());
    delete window;
    window = nullptr;
    EXPECT_TRUE(last.isNull());
    server.stop();
}

// Offline a page's sound is not fetched: no name is looked up, no connection
// opened, no player made, and the user is told at the pointer. On a machine
// without a network a sound on the loopback still plays.
TEST_F(MainWindowTest, OfflineASoundIsNotFetchedAndTheUserIsTold)
{
    auto sounds = std::make_shared<SoundStandIn>();
    sounds->sounds.insert("short.wav", toneWav(200));
    LoopbackHttpServer server;
    server.addService(sounds);
    ASSERT_TRUE(server.start());
    const NoDefaultRoute noRoute;
    ASSERT_TRUE(noRoute.isValid());
    const QString told = QCoreApplication::translate("MainWindow", "El sonido no est\u00E1 disponible sin conexi\u00F3n.");
    const struct {
        const char* forced;
        bool noRoute;
        QString url;
        bool fetched;
    } rows[] = {
        {"0", false, "http://" + server.hostAndPort() + "/sounds/short.wav", false},
        // A name no resolver knows: refused before any look-up.
        {nullptr, true, QString("http://sounds.zelto.test:%1/sounds/short.wav").arg(server.port()), false},
        {nullptr, true, "http://" + server.hostAndPort() + "/sounds/short.wav", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url.toStdString());
        const EnvironmentValue forced("ZELTO_FORCE_ONLINE", row.forced, row.forced != nullptr);
        const EnvironmentValue routing("ZELTO_ROUTE_TABLE", noRoute.path(), row.noRoute);
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 30000));
        const int connections = server.connectionCount();
        window->slotJSPlaySound(row.url);
        if (row.fetched) {
            ASSERT_NE(window->currentSoundPlayer(), nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() > connections; }, 30000));
            EXPECT_NE(QToolTip::text(), told);
        } else {
            EXPECT_EQ(window->currentSoundPlayer(), nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 30000));
            EXPECT_EQ(QToolTip::text(), told);
            EXPECT_EQ(server.connectionCount(), connections);
        }
    }
    QToolTip::hideText();
    delete window;
    window = nullptr;
    server.stop();
}

// The timing line of a page shown again (back, forward, the tab refreshed, a
// language change) measures that page: no request was made for it, and its
// processing started with it, not at the last search's reply.
TEST_F(MainWindowTest, TheTimingLineOfAPageShownAgainMeasuresThatPage)
{
    const LanguageKeeper keeper;
    Language::instance()->init();
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    typeAndSearch("perro");
    ASSERT_TRUE(waitForResults("dog"));
    const struct {
        const char* how;
        std::function<void()> act;
        const char* shows;
    } rows[] = {
        { "back", [&] { window->slotSearchBack(); }, "house" },
        { "forward", [&] { window->slotSearchForward(); }, "dog" },
        { "tab refreshed", [&] { window->slotSearchTabChanged(0); }, "dog" },
        { "language change", [&] { window->slotActionLanguage(Language::English); }, "dog" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        // Time passes after the last reply, as it does while a person reads.
        QElapsedTimer reading;
        reading.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return reading.elapsed() >= 1200; }, 30000));
        QSignalSpy loaded(view, &QWebView::loadFinished);
        QElapsedTimer elapsed;
        elapsed.start();
        row.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= 1 && !renderStopwatch.isRunning(); }, 30000));
        const qint64 total = elapsed.elapsed();
        EXPECT_TRUE(pageText().contains(row.shows)) << pageText().left(200).toStdString();
        EXPECT_FALSE(processStopwatch.isRunning());
        EXPECT_LE(processStopwatch.milliseconds(), total);
        EXPECT_LE(renderStopwatch.milliseconds(), total);
        EXPECT_EQ(prepareStopwatch.milliseconds(), 0);
        EXPECT_EQ(serverStopwatch.milliseconds(), 0);
    }
    window->slotActionLanguage(Language::Spanish);
}


// Calls from a look-up page are bounded: 5,000 captures before log-in open
// one "not logged in" message, never one inside another, and more calls
// while it is open open nothing; the window stays free.
TEST_F(MainWindowTest, AFloodOfPageCapturesBeforeLogInOpensOneMessage)
{
    window->showLoggedOutUi();
    auto* bridge = window->findChild<LookupBridge*>();
    ASSERT_NE(bridge, nullptr);
    auto flood = [bridge] {
        for (int i = 0; i < 5000; ++i)
            bridge->slotJSCaptureText(QStringLiteral("w%1").arg(i), QString(), false);
    };
    int opened = 0;
    int deepest = 0;
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* message = qobject_cast<MessageWindow*>(QApplication::activeModalWidget());
        if (!message || message->property("counted").toBool())
            return;
        message->setProperty("counted", true);
        ++opened;
        deepest = std::max<int>(deepest, window->findChildren<MessageWindow*>().size());
        if (opened > 1) {
            message->reject();
            return;
        }
        // The page goes on calling while the message is open.
        flood();
        QTimer::singleShot(500, message, [message] { message->reject(); });
    });
    watcher.start();
    QElapsedTimer clock;
    clock.start();
    flood();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened >= 1; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }, 30000));
    // Whatever the page asked is through by now.
    QElapsedTimer after;
    after.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.elapsed() > 3 * PageCallGate::minSpacingMs; }, 30000));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_LT(clock.elapsed(), 15000);
    window->showLoggedInUi();
}

} // namespace
