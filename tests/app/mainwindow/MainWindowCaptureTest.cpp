// The capture entry of the main window, offscreen, with the hook library and
// the capture program in their scripted modes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

#include <sys/stat.h>
#include <sys/wait.h>

#include "PrivateHome.h"
#include "capture/CapturedTextEvent.h"
#include "capture/OrvantisHooks.h"
#include "capture/ReinstallHooksEvent.h"
#include "capture/WordCapture.h"
#include "capture/WordCaptureEventLoop.h"
#include "core/Settings.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QCustomMainMenu.h"
#include "mainwindow/WindowHidden.h"
#include "platform/NativeMessages.h"

namespace {

// Writes each 16-bit unit low byte first, with no byte order mark and no terminator: 'g' (0x0067)
// becomes the bytes 67 00. A character past U+FFFF is two QChars, so it gives four bytes.
QByteArray utf16(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// One UTF-16 terminator, two zero bytes. The tests append it to a payload themselves, so a row can
// also leave it off.
const QByteArray nul(2, '\0');

// Gives each test a window, a capture event loop, a pipe that scripts the hooks, a fixture file
// with the capture program's answers, and a private copy of that program. A test writes clicks
// into the pipe or posts answers straight to the window, then waits on the window's state and on
// the log.
class MainWindowCaptureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static, so the folder outlives this function: the log and the settings of all the
        // suite's tests lie in it until the process ends.
        static QTemporaryDir home;
        const QString data = enterPrivateHome(home);
        AppLog::instance()->setLevel(AppLogger::Debug);
        AppLog::instance()->init(data);
        logPath = data + "/zelto.log";
    }
    // The log is the suite's own: the next suite opens its own.
    static void TearDownTestSuite() { AppLog::instance()->shutdown(); }

    void SetUp() override
    {
        // The log is shared by the suite and only grows. Its size is taken before anything is
        // started, so the lines of this very set-up count for the test and those of earlier tests
        // do not.
        logStart = QFileInfo(logPath).size();
        ASSERT_TRUE(dir.isValid());
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        fifo = dir.path() + "/hooks";
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Both variables are set before load() and init() below, so that what those start finds
        // the pipe and the answers in place.
        qputenv("ZELTO_HOOKS_SCRIPT", QFile::encodeName(fifo));
        fixture = dir.path() + "/fixture";
        // The default answer: the word, a semicolon, then its context with <w> standing where the
        // word was. Tests that need another answer rewrite the file.
        writeFixture("answer gato;el <w> negro\n");
        qputenv("ZELTO_CAPTURE_FIXTURE", QFile::encodeName(fixture));
        // A name of this test's own (starting the program ends others of its name).
        const QString program = dir.path() + QString("/ZizavedIV-mw-%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(QFile::copy(ZELTO_PROGRAM_DIR "/ZizavedIV", program));
        WordCapture::setProgramPath(program);
        WordCapture::setRestartPauseMsecs(50);
        OrvantisHooks::setLibraryPath(ZELTO_PROGRAM_DIR "/libOrvantisHooks.so");

        // The placing test at the end depends on this: it expects the window to move itself near
        // the clicked point.
        Settings::instance()->setZeltoDecidesWindowPosition(true);
        window = new MainWindow(nullptr);
        window->show();
        window->showLoggedInUi();
        window->findChild<QPushButton*>("pushButtonTranslateTab")->click();
        view = window->findChild<QWebView*>("webView");
        ASSERT_TRUE(view);

        WordCapture::load();
        loop = new WordCaptureEventLoop;
        loop->start(QThread::InheritPriority);
        OrvantisHooks::init(qApp, static_cast<quintptr>(window->winId()), window, 1);
        // init() returning is not enough: a test's first record must not be sent before the hooks
        // report that they are ready.
        ASSERT_TRUE(waitForLog("OrvantisHooks correctly initialized", 1));
    }

    void TearDown() override
    {
        // Taken down in the reverse order of the set-up. The hooks hold the window's id and
        // pointer, so they go before the window, and the thread is stopped and waited for before
        // its object is deleted, because Qt aborts when a running QThread is destroyed.
        OrvantisHooks::deinit();
        loop->stop();
        loop->wait();
        delete loop;
        WordCapture::unload();
        // The paths are static and would outlive the test, still naming a program copy in a folder
        // that is about to be removed.
        WordCapture::setProgramPath(QString());
        OrvantisHooks::setLibraryPath(QString());
        delete window;
        qunsetenv("ZELTO_HOOKS_SCRIPT");
        qunsetenv("ZELTO_CAPTURE_FIXTURE");
    }

    void writeFixture(const QByteArray& text)
    {
        // QSaveFile writes beside the target and renames on commit(), so a program reading the
        // fixture meanwhile sees the old text or the new one, never half of it. The ASSERTs leave
        // only this helper; the calling test runs on with a failure recorded.
        QSaveFile file(fixture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        ASSERT_TRUE(file.commit());
    }
    void script(const QByteArray& lines)
    {
        QFile file(fifo);
        // Opening a FIFO for writing blocks until some process has it open for reading, so this
        // needs hooks that are already running. Unbuffered, the record goes out in the write
        // itself.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        file.write(lines);
    }
    // How often the line was logged since the test began.
    int logCount(const QString& line) const
    {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(logStart))
            return 0;
        // Counts occurrences of the text, not whole lines, so part of a message is enough. A log
        // that cannot be read counts as 0, which the waiting callers take as "not yet".
        return QString::fromUtf8(file.readAll()).count(line);
    }
    bool waitForLog(const QString& line, int count) const
    {
        // The count is a total since logStart, not the number of new lines: to wait for a second
        // occurrence, pass 2. Events are processed during the wait, so the window goes on working.
        return QTest::qWaitFor([&] { return logCount(line) >= count; }, 30000);
    }

    // A point on the screen outside the window.
    QPoint pointElsewhere() const
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = window->frameGeometry();
        // Tries the four corners, five pixels in. On a 1024 x 768 screen at the origin right() is
        // 1023 and bottom() 767, so the first candidate is (1018, 762).
        for (const QPoint p : { QPoint(screen.right() - 5, screen.bottom() - 5), QPoint(screen.left() + 5, screen.top() + 5),
                                QPoint(screen.right() - 5, screen.top() + 5), QPoint(screen.left() + 5, screen.bottom() - 5) }) {
            if (!frame.contains(p))
                return p;
        }
        // Reached when the window covers all four candidates; this point may then lie inside the
        // window too.
        return QPoint(screen.right() - 1, screen.bottom() - 1);
    }

    // Returns once the record is written, before the window has heard of the click. Tests
    // therefore wait for isCapturePending() or a search state before they look at anything.
    void captureElsewhere()
    {
        const QPoint p = pointElsewhere();
        script(QString("capture %1 %2\n").arg(p.x()).arg(p.y()).toUtf8());
    }

    QString pageText() const { return view->page()->mainFrame()->toPlainText(); }

    // The window's running timer of this interval (the capture watchdog's,
    // when the interval is one of its waits).
    QTimer* runningTimer(int interval) const
    {
        // A timer is told apart by its interval alone and the first match wins, so a test picks a
        // wait that no other timer of the window is likely to share. Gives null when none is
        // running.
        for (QTimer* timer : window->findChildren<QTimer*>()) {
            if (timer->isActive() && timer->interval() == interval)
                return timer;
        }
        return nullptr;
    }

    // An answer to the pending capture, or to the given request.
    void postCopyData(const QByteArray& payload, qint64 request = -1)
    {
        // Any negative request stands for the one pending at the moment of the call. Zero is
        // passed on as it is, which lets a test send an answer with request 0.
        NativeMessages::postNativeMessage(static_cast<quintptr>(window->winId()), NativeMessages::WmCopyData,
                                          request < 0 ? static_cast<qint64>(window->pendingCaptureRequest()) : request,
                                          0, payload);
    }

    static inline QString logPath;
    QTemporaryDir dir;
    QString fifo, fixture;
    MainWindow* window = nullptr;
    // Belongs to the window and goes with it; only window and loop are deleted by TearDown().
    QWebView* view = nullptr;
    WordCaptureEventLoop* loop = nullptr;
    qint64 logStart = 0;
};

TEST_F(MainWindowCaptureTest, CapturedWordIsSearchedWithItsContext)
{
    captureElsewhere();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Both conditions are needed: the state alone does not show that the page with the
        // translation has been loaded.
        return window->isSearchState(MainWindow::Results) && pageText().contains("cat");
    }, 30000)) << pageText().left(300).toStdString();
    EXPECT_FALSE(window->isCapturePending());
    EXPECT_EQ(window->history().current().word(), QString("gato"));
    EXPECT_EQ(window->history().current().searchContext(), QString("el <w> negro"));
    EXPECT_EQ(window->findChild<QComboBox*>("lineEditTerm")->currentText(), QString("gato"));
    EXPECT_EQ(logCount("Capturing at another window"), 1);
}

TEST_F(MainWindowCaptureTest, SilenceGivesTheUnableToCapturePageAfterTheWatchdog)
{
    writeFixture("silent\n");
    // Two short waits, one after the other; the capture is given up only after the second. The
    // program is nevertheless asked just once, as the count of sent messages below checks.
    window->setCaptureWaits(100, 300);
    captureElsewhere();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isCapturePending(); }, 30000));
    EXPECT_TRUE(window->isSearchState(MainWindow::Waiting));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::UnableToCapture); }, 30000));
    EXPECT_FALSE(window->isCapturePending());
    EXPECT_TRUE(waitForLog("Unable to capture <timeout>!!", 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageText().contains(QString::fromUtf8("no se ha podido capturar")); }, 30000))
        << pageText().left(300).toStdString();
    EXPECT_EQ(logCount("Sending message to ZizavedIV.exe"), 1);

    // An answer after the watchdog gave up is dropped.
    postCopyData(utf16("perro;un <w>") + nul);
    // A dropped answer changes nothing that could be waited for, so the test gives it a fixed time
    // to do harm.
    QTest::qWait(200);
    EXPECT_TRUE(window->isSearchState(MainWindow::UnableToCapture));
}

TEST_F(MainWindowCaptureTest, AnAnswerToAnotherCaptureIsDropped)
{
    writeFixture("silent\n");
    // Longer than the 30 seconds a test waits for anything, so the watchdog cannot be what ends
    // this capture.
    window->setCaptureWaits(60000, 60000);
    captureElsewhere();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isCapturePending(); }, 30000));
    const qint64 request = static_cast<qint64>(window->pendingCaptureRequest());
    // Also keeps request - 1 from being negative, which postCopyData() would turn into the pending
    // request itself.
    ASSERT_GT(request, 0);
    for (const qint64 other : { request - 1, request + 1, qint64(0) })
        postCopyData(utf16("casa;la <w>") + nul, other);
    ASSERT_TRUE(waitForLog("Capture answer dropped: it answers capture", 3));
    EXPECT_TRUE(window->isCapturePending());
    EXPECT_TRUE(window->isSearchState(MainWindow::Waiting));
    postCopyData(utf16("perro;un <w>") + nul, request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    EXPECT_EQ(window->history().current().word(), QString("perro"));
}

// A program that hangs (stopped) is ended at the time-out and replaced: the
// next capture gets its own word, never the hung one's late answer.
TEST_F(MainWindowCaptureTest, StoppedCaptureProgramIsReplacedAtTheTimeOut)
{
    const QPoint first = pointElsewhere();
    // Three pixels aside, towards the left unless the first point is close to the left edge, so
    // that the second point stays on the screen: (1018, 762) gives (1015, 762).
    const QPoint second = first + QPoint(first.x() > 100 ? -3 : 3, 0);
    // The word tells which click was answered: "casa" at the first point only, "pescador" at any
    // other.
    writeFixture(QString("answer pescador;el <w> duerme\nat %1 %2 casa;la <w> azul\n").arg(first.x()).arg(first.y())
                     .toUtf8());
    window->setCaptureWaits(100, 300);
    const pid_t stopped = WordCapture::processId();
    ASSERT_GT(stopped, 0);
    // A stopped process keeps its id and its pending input but does nothing, which is how a hung
    // program looks from outside.
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    script(QString("capture %1 %2\n").arg(first.x()).arg(first.y()).toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::UnableToCapture); }, 30000));
    EXPECT_TRUE(waitForLog("ZizavedIV did not answer capture", 1));

    // The second capture has to last until it is answered; with the short waits it could time out
    // while the replacement starts.
    window->setCaptureWaits(60000, 60000);
    script(QString("capture %1 %2\n").arg(second.x()).arg(second.y()).toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isCapturePending(); }, 30000));
    // Were it still there, it would now answer "casa".
    ::kill(stopped, SIGCONT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    EXPECT_EQ(window->history().current().word(), QString("pescador"));
    EXPECT_NE(WordCapture::processId(), stopped);
    // Signal 9 is SIGKILL, which ends a stopped process as well; SIGTERM would stay undelivered
    // until the process was continued.
    EXPECT_TRUE(waitForLog("ZizavedIV ended (signal 9); starting it again", 1));
}

// The answer came before the time-out, but the window's thread was busy past
// it: the answer wins, and no failure follows.
TEST_F(MainWindowCaptureTest, AnAnswerThatCameBeforeTheTimeOutWins)
{
    writeFixture("silent\n");
    // The second wait has an odd length so that runningTimer(237) finds the watchdog, and finds it
    // only when the first wait of 1 ms is over.
    window->setCaptureWaits(1, 237);
    captureElsewhere();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isCapturePending() && runningTimer(237); }, 30000));
    // Posted while the watchdog still runs. The sleep below blocks this thread without handling
    // events, so when it ends the answer and an expired timer (700 ms against 237) are both due.
    postCopyData(utf16("perro;un <w>") + nul);
    // Busy well past the time-out.
    QThread::msleep(700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000))
        << window->currentSearchState();
    // One more round of events, in which a failure left over from the expired timer would show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isSearchState(MainWindow::Results));
    EXPECT_EQ(window->history().current().word(), QString("perro"));
    EXPECT_EQ(logCount("Unable to capture <timeout>!!"), 0);
}

// Clicks made while a capture waits are logged; once the wait ends (with an
// answer or at the time-out) the newest of them is captured, and only it.
TEST_F(MainWindowCaptureTest, TheNewestClickWinsOnceTheWaitEnds)
{
    for (const bool byTimeOut : { false, true }) {
        SCOPED_TRACE(byTimeOut ? "time-out" : "answer");
        // Both rounds run in one test, so the log mark is moved: the second round must not count
        // the lines of the first.
        logStart = QFileInfo(logPath).size();
        window->setSearchState(MainWindow::Idle);
        const QPoint first = pointElsewhere();
        const QPoint step(first.x() > 100 ? -3 : 3, 0);
        // With the first click at (1018, 762) the next is at (1015, 762) and the newest at (1012,
        // 762). Only the newest has the answer "casa".
        const QPoint newest = first + step + step;
        writeFixture(QString("answer pescador;el <w> duerme\nat %1 %2 casa;la <w> azul\n").arg(newest.x())
                         .arg(newest.y()).toUtf8());
        // The first wait is long; the test ends it.
        window->setCaptureWaits(60000, 1);
        // Stopped, the program cannot answer the first click by itself, so the capture stays
        // pending until the test ends it.
        const pid_t stopped = WordCapture::processId();
        ASSERT_GT(stopped, 0);
        ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
        for (const QPoint p : { first, first + step, newest })
            script(QString("capture %1 %2\n").arg(p.x()).arg(p.y()).toUtf8());
        // Three clicks, two lines: the first one is the capture that waits, and only the later two
        // are logged as waiting behind it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return logCount("while capture") == 2; }, 30000));
        const qint64 request = static_cast<qint64>(window->pendingCaptureRequest());
        ASSERT_GT(request, 0);
        EXPECT_EQ(logCount(QString("Capture click at (%1, %2) while capture %3 waits").arg(newest.x())
                               .arg(newest.y()).arg(request)),
                  1);
        if (byTimeOut) {
            QTimer* watchdog = runningTimer(60000);
            ASSERT_TRUE(watchdog);
            // Fires at the next turn of the event loop, in place of the 60 seconds. The second
            // wait of 1 ms follows, and then the capture times out.
            watchdog->start(0);
        } else {
            // The test answers for the stopped program, naming the request. The program is then
            // continued so that it can serve the newest click; in the time-out round it is ended
            // and replaced instead.
            postCopyData(utf16("perro;un <w>") + nul, request);
            ::kill(stopped, SIGCONT);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000))
            << window->currentSearchState();
        EXPECT_EQ(window->history().current().word(), QString("casa"));
        // The first click and the newest were sent to the program; the one between them never was.
        EXPECT_EQ(logCount("Sending message to ZizavedIV.exe"), 2);
        EXPECT_EQ(logCount("Unable to capture <timeout>!!"), byTimeOut ? 1 : 0);
        EXPECT_EQ(logCount(QString("Capturing the newest click at (%1, %2)").arg(newest.x()).arg(newest.y())), 1);
    }
}

TEST_F(MainWindowCaptureTest, KilledCaptureProgramIsReplacedBeforeTheNextCapture)
{
    const pid_t child = WordCapture::processId();
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
    // Reaped and replaced at once, with no capture asking for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return WordCapture::processId() > 0 && WordCapture::processId() != child; }, 30000));
    siginfo_t info {};
    // WNOWAIT leaves a dead child in place and WNOHANG returns at once. A child that was not yet
    // reaped would give 0; -1 means it is no longer there to wait for.
    EXPECT_EQ(waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT), -1);
    captureElsewhere();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    // The replacement was already running when the click came, so the capture itself had nothing
    // to restart.
    EXPECT_EQ(logCount("Restarting ZizavedIV.exe"), 0);
    EXPECT_EQ(window->history().current().word(), QString("gato"));
}

TEST_F(MainWindowCaptureTest, BadAnswers)
{
    struct Row
    {
        const char* name;
        QByteArray payload;
        bool pending;                      // a capture is pending when it comes
        MainWindow::SearchState state;     // what the window shows then
        // Left empty, the word is not compared.
        QString word;
    };
    // In "odd byte count" the text has 12 characters, so 24 bytes, 2 of terminator and a stray "X"
    // make 27: the last byte is half a unit and must not spoil the word.
    const Row rows[] = {
        { "no separator: all word", utf16("gato") + nul, true, MainWindow::Results, "gato" },
        { "odd byte count", utf16("perro;un <w>") + nul + "X", true, MainWindow::Results, "perro" },
        { "no NUL", utf16("casa;la <w>"), true, MainWindow::Results, "casa" },
        { "empty word", utf16(";el <w>") + nul, true, MainWindow::UnableToCapture, "" },
        { "blank word", utf16("  ;x") + nul, true, MainWindow::UnableToCapture, "" },
        { "huge", utf16(QString(30000, 'a') + ";x") + nul, true, MainWindow::Results, "" },
        { "nothing pending", utf16("libro;x") + nul, false, MainWindow::Idle, "" },
    };
    writeFixture("silent\n");
    window->setCaptureWaits(60000, 60000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Back to Idle first, or the Results state of the row before would satisfy the wait below
        // at once.
        window->setSearchState(MainWindow::Idle);
        if (row.pending) {
            captureElsewhere();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isCapturePending(); }, 30000));
        }
        postCopyData(row.payload);
        if (row.state == MainWindow::Idle) {
            // Nothing is announced when an answer is ignored, hence a fixed pause and not a wait
            // for a state.
            QTest::qWait(300);
            EXPECT_TRUE(window->isSearchState(MainWindow::Idle));
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(row.state); }, 30000))
            << window->currentSearchState();
        EXPECT_FALSE(window->isCapturePending());
        if (!row.word.isEmpty()) {
            EXPECT_EQ(window->history().current().word(), row.word);
        }
    }
}

TEST_F(MainWindowCaptureTest, ReinstallAndShowRecords)
{
    script("reinstall\n");
    EXPECT_TRUE(waitForLog("Reinstall hooks event received (capture thread)!!", 1));
    EXPECT_TRUE(waitForLog("Reinstall hooks event received (main thread)!!", 1));
    // Two, because the first such line comes from SetUp(), after the log mark was taken.
    EXPECT_TRUE(waitForLog("OrvantisHooks correctly initialized", 2));

    window->hide();
    script("show\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 30000));
    EXPECT_FALSE(windowHidden.load());
}

// A dialog of the window refuses the capture, and the user is told so over
// it, once however often the click comes; the main menu gives way instead.
TEST_F(MainWindowCaptureTest, CaptureWithAnOpenDialogOrOnTheSearchBoxFails)
{
    QDialog dialog(window);
    dialog.show();
    // The round number is also the total of refusals logged so far.
    for (int count = 1; count <= 2; ++count) {
        captureElsewhere();
        EXPECT_TRUE(waitForLog("*** Cannot search with an open dialog ***", count));
        EXPECT_FALSE(window->isCapturePending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->captureRefusedMessage(); }, 30000));
        MessageWindow* notice = window->captureRefusedMessage();
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->parentWidget(), &dialog);
        EXPECT_EQ(notice->windowTitle(), QString("No se puede buscar ahora"));
        // Counts the visible message windows of the whole application. It must be 1 in the second
        // round too: the repeated click uses the notice that is there and does not stack another.
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += qobject_cast<MessageWindow*>(widget) && widget->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1);
    }
    window->captureRefusedMessage()->findChild<QPushButton*>("pushButtonAccept")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->captureRefusedMessage(); }, 30000));
    dialog.hide();

    // Only the main menu open: it closes, and the word is captured.
    window->slotShowMainMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->mainMenu()->isVisible(); }, 30000));
    captureElsewhere();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->isSearchState(MainWindow::Results) && pageText().contains("cat");
    }, 30000)) << pageText().left(300).toStdString();
    EXPECT_TRUE(window->mainMenu()->isHidden());
    // Still the two refusals of the dialog: an open main menu does not count as one.
    EXPECT_EQ(logCount("*** Cannot search with an open dialog ***"), 2);

    // Inside the window but not on a page: the capture fails at once.
    auto* term = window->findChild<QComboBox*>("lineEditTerm");
    // The records carry screen coordinates, so the centre of the box is mapped from the widget's
    // own.
    const QPoint p = term->mapToGlobal(term->rect().center());
    script(QString("capture %1 %2\n").arg(p.x()).arg(p.y()).toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::UnableToCapture); }, 30000));
    EXPECT_TRUE(waitForLog(QString("Capturing at MainWindow (%1, %2)").arg(p.x()).arg(p.y()), 1));
}

// The capture program ends while it owes the answer: the capture is asked
// again of the next one, once; when that one ends too, the capture fails at
// once instead of at the time-out.
TEST_F(MainWindowCaptureTest, ACaptureOwedByAnEndedProgramIsAskedAgainOrFailsAtOnce)
{
    // With waits this long, a failure seen within 30 seconds can only come from the program's end,
    // not from the watchdog.
    window->setCaptureWaits(60000, 60000);
    const QString record = dir.path() + "/asked";
    // Counts the lines of the record file, one for each request the silent program took. No file
    // yet means no request.
    const auto asked = [&] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    const struct {
        const char* name;
        int kills;
        MainWindow::SearchState state;
    } rows[] = {
        { "ended once", 1, MainWindow::Results },
        { "ended twice", 2, MainWindow::UnableToCapture },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        logStart = QFileInfo(logPath).size();
        window->setSearchState(MainWindow::Idle);
        writeFixture(("silent\nrecord " + record + "\n").toUtf8());
        // The record file is kept from row to row, so requests are counted from here.
        const int before = asked();
        captureElsewhere();
        for (int kill = 1; kill <= row.kills; ++kill) {
            // The program has the request and keeps silent.
            ASSERT_TRUE(QTest::qWaitFor([&] { return asked() == before + kill; }, 30000));
            // Changed before the kill, so that the replacement finds the answer when it is asked
            // again. In "ended twice" the fixture stays silent and the second kill ends the
            // capture.
            if (kill == row.kills && row.state == MainWindow::Results)
                writeFixture("answer gato;el <w> negro\n");
            const pid_t child = WordCapture::processId();
            ASSERT_GT(child, 0);
            ASSERT_EQ(::kill(child, SIGKILL), 0);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(row.state); }, 30000))
            << window->currentSearchState();
        EXPECT_FALSE(window->isCapturePending());
        EXPECT_EQ(logCount("Asking ZizavedIV again for capture"), 1);
        // None after one kill, as the second program answers; one after two kills, as the request
        // is repeated only once.
        EXPECT_EQ(logCount("Unable to capture <no answer>!!"), row.kills - 1);
        EXPECT_EQ(logCount("Unable to capture <timeout>!!"), 0);
        if (row.state == MainWindow::Results) {
            EXPECT_EQ(window->history().current().word(), QString("gato"));
        }
    }
}

TEST_F(MainWindowCaptureTest, WordCapturedWhileLoggedOutIsSearchedAfterTheLogIn)
{
    window->findChild<QStackedWidget*>("stackedWidget")->setCurrentIndex(1);
    captureElsewhere();
    // The word has been captured but cannot be searched yet: it is kept, and showLoggedInUi()
    // below takes it up before it returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->hasPendingCapture(); }, 30000));
    EXPECT_TRUE(waitForLog("*** Cannot search when not logged in, will try autologin ***", 1));
    window->showLoggedInUi();
    EXPECT_FALSE(window->hasPendingCapture());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    EXPECT_EQ(window->history().current().word(), QString("gato"));
}

TEST_F(MainWindowCaptureTest, WindowIsPlacedNearThePointWithinTheScreen)
{
    // A silent program keeps the capture pending, so the geometry is read before any result could
    // change the window.
    writeFixture("silent\n");
    window->setCaptureWaits(60000, 60000);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Away from the window: it is moved before the capture.
    window->setGeometry(screen.left() + 5, screen.top() + 60, 500, 400);
    // Read back from the window, which may not have taken exactly 500 x 400.
    const QSize size = window->size();
    const QPoint point(screen.right() - 10, screen.bottom() - 10);
    script(QString("capture %1 %2\n").arg(point.x()).arg(point.y()).toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isCapturePending(); }, 30000));
    // The point is in the bottom right corner, so the window goes to its upper left, 20 pixels
    // away across and 50 down. The extra 1 is there because QRect::right() is left + width - 1. On
    // a 1024 x 768 screen the point is (1013, 757), so right is 992 and bottom 706; a 500 x 400
    // window then starts at (493, 307).
    EXPECT_EQ(window->geometry().right(), point.x() - 20 - 1);
    EXPECT_EQ(window->geometry().bottom(), point.y() - 50 - 1);
    EXPECT_EQ(window->size(), size);
}

} // namespace
