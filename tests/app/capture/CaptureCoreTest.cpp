/*
 * Tests word capture from the click to the answer: native messages between windows, the splitting
 * of an answer into word and context, the hook library's host thread, and the separate capture
 * program with its driver. Hook records and capture answers both arrive as native messages at a
 * registered receiver, where a MessageRecorder collects them. The hook library is driven through a
 * FIFO and the capture program through a fixture file, so both follow a script. Much of the work
 * happens on other threads or in other processes, so the tests wait for a message, a log line or a
 * new process id before they check anything. The driver and the hook host hold static state, which
 * the fixtures set up and take down around each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CaptureTestSupport.h"
#include "LogLines.h"
#include "capture/CaptureAnswer.h"
#include "capture/CaptureHelperRecord.h"
#include "capture/OrvantisHooks.h"
#include "capture/WordCapture.h"
#include "capture/WordCaptureEventLoop.h"
#include "platform/NativeMessages.h"
#include "WaitUntil.h"

namespace {

// Writes the low byte first whatever the machine's byte order: "g" (U+0067) becomes 67 00 and "ñ"
// (U+00F1) becomes F1 00. No terminator is added; tests that need one append nul.
QByteArray utf16(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

// One UTF-16 terminator, hence two zero bytes.
const QByteArray nul(2, '\0');

// Sets a variable for the scope and gives back what was there.
class EnvironmentGuard
{
public:
    // The old value is read in the initializer list, before the body overwrites it.
    EnvironmentGuard(const char* name, const QByteArray& value) : m_name(name), m_saved(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        // A null value means the variable was not set, so it is removed again and not left behind
        // as an empty one.
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

private:
    // The pointer alone is kept, so the name must outlive the guard; the string literals passed
    // here do.
    const char* m_name;
    QByteArray m_saved;
};

// ---- native messages -------------------------------------------------------

TEST(NativeMessagesTest, PostedToTheLivingReceiverOnly)
{
    ensureApplication();
    auto* recorder = new MessageRecorder;
    NativeMessages::registerReceiver(0x4242, recorder);
    EXPECT_TRUE(NativeMessages::postNativeMessage(0x4242, NativeMessages::WmUser, 2, -7, "abc"));
    // No receiver is registered under this handle, so the post reports false and nothing is
    // delivered.
    EXPECT_FALSE(NativeMessages::postNativeMessage(0x4343, NativeMessages::WmUser, 0, 0));
    ASSERT_TRUE(recorder->waitFor(1));
    EXPECT_EQ(recorder->messages[0].message, 1024);
    EXPECT_EQ(recorder->messages[0].wParam, 2);
    EXPECT_EQ(recorder->messages[0].lParam, -7);
    EXPECT_EQ(recorder->messages[0].payload, QByteArray("abc"));

    // From another thread, too.
    QThread* poster = QThread::create([] { NativeMessages::postNativeMessage(0x4242, NativeMessages::WmCopyData, 0, 0); });
    poster->start();
    // This thread is blocked until the poster has ended, so posting must not need the receiver's
    // thread to take part. The message is picked up afterwards in waitFor().
    poster->wait();
    delete poster;
    ASSERT_TRUE(recorder->waitFor(2));
    EXPECT_EQ(recorder->messages[1].message, 74);

    // Destroying the receiver has to end its registration too; otherwise a later post would go to
    // a deleted object.
    delete recorder;
    EXPECT_EQ(NativeMessages::receiver(0x4242), nullptr);
    EXPECT_FALSE(NativeMessages::postNativeMessage(0x4242, NativeMessages::WmUser, 0, 0));
}

// ---- the capture program's answer ----------------------------------------

TEST(CaptureAnswerTest, SplitWithinTheData)
{
    struct Row
    {
        const char* name;
        QByteArray data;
        QString word, context;
    };
    // The first semicolon divides word and context, a NUL ends the text, and a leftover single
    // byte is dropped. "gato;x" is 6 characters or 12 bytes, so with an extra "A" there are 13
    // bytes and the last one is ignored.
    const Row rows[] = {
        { "usual", utf16("gato;el <w> negro") + nul, "gato", "el <w> negro" },
        { "later separators belong to the context", utf16("a;b;c") + nul, "a", "b;c" },
        { "empty word", utf16(";x") + nul, "", "x" },
        { "no separator", utf16("gato") + nul, "gato", "" },
        { "odd byte count", utf16("gato;x") + nul + "A", "gato", "x" },
        { "odd byte count without NUL", utf16("gato;x") + "A", "gato", "x" },
        { "no NUL", utf16("gato;x"), "gato", "x" },
        { "text after the NUL is not read", utf16("gato;x") + nul + utf16("secret"), "gato", "x" },
        { "empty", QByteArray(), "", "" },
        { "one byte", QByteArray("g"), "", "" },
        { "not Latin-1", utf16(QString::fromUtf8("niño;el <w> come")) + nul, QString::fromUtf8("niño"), "el <w> come" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from "unset" proves that both outputs are assigned even when the answer holds
        // nothing for them.
        QString word = "unset", context = "unset";
        splitCaptureAnswer(captureAnswerText(row.data), word, context);
        EXPECT_EQ(word, row.word);
        EXPECT_EQ(context, row.context);
    }
}

// y goes to the upper and x to the lower 16 bits. For (-5, 20) x becomes 0xFFFB; if it were not
// cut to 16 bits, its sign bits would overwrite the 20 in the upper half.
TEST(CaptureAnswerTest, PointIsPackedInSixteenBitHalves)
{
    EXPECT_EQ(WordCapture::packPoint(300, 200), (200u << 16) | 300u);
    EXPECT_EQ(WordCapture::packPoint(-5, 20), (20u << 16) | 0xFFFBu);
    EXPECT_EQ(WordCapture::packPoint(16, -10), (0xFFF6u << 16) | 16u);
}

// ---- the hook host ---------------------------------------------------------

class HookHostTest : public ::testing::Test
{
protected:
    // Makes a FIFO from which the hook library takes its scripted events. The variable that names
    // it is set before a test calls init(), which starts the library.
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        fifo = dir.path() + "/hooks";
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        qputenv("ZELTO_HOOKS_SCRIPT", QFile::encodeName(fifo));
        OrvantisHooks::setLibraryPath(ZELTO_PROGRAM_DIR "/libOrvantisHooks.so");
        // The wait is static state, and the test with the hanging library shortens it, so the
        // normal value is set again here.
        OrvantisHooks::setDeinitWaitMsecs(OrvantisHooks::DeinitWaitMsecs);
    }
    void TearDown() override
    {
        // The host thread is stopped first, while the FIFO and the variable still exist. For a
        // test that has already called deinit() this does nothing.
        OrvantisHooks::deinit();
        OrvantisHooks::setLibraryPath(QString());
        qunsetenv("ZELTO_HOOKS_SCRIPT");
    }
    // Opening a FIFO for writing blocks until a reader has it open, so the tests call this after
    // the library has reported its start. Unbuffered writing hands the lines over at once.
    void script(const QByteArray& lines)
    {
        QFile file(fifo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        file.write(lines);
    }
    // The host thread runs when the library logs its success.
    bool waitForLine(const LogLines& log, const QString& line)
    {
        // At most 1,500 pauses of 20 ms, about 30 seconds. The loop ends as soon as the line
        // appears, so the long limit costs time only in a failing run.
        for (int i = 0; i < 1500 && !log.has(line); ++i)
            QThread::msleep(20);
        return log.has(line);
    }

    QTemporaryDir dir;
    QString fifo;
};

// Numbers outside the table fall back to combination 0: 4, 99 and -1 all give 0x5B with 0x0201.
// The mapping is checked without init(), so it does not depend on a loaded library.
TEST_F(HookHostTest, CombinationsMapToKeyAndButton)
{
    const struct { int combo, key, mouse; } rows[] = {
        { 0, 0x5B, 0x0201 }, { 1, 0x11, 0x0204 }, { 2, 0xA0, 0x0204 }, { 3, 0xA4, 0x0204 },
        { 4, 0x5B, 0x0201 }, { 99, 0x5B, 0x0201 }, { -1, 0x5B, 0x0201 },
    };
    for (const auto& row : rows) {
        OrvantisHooks::setCaptureCombo(row.combo);
        EXPECT_EQ(OrvantisHooks::virtualKey(), row.key) << row.combo;
        EXPECT_EQ(OrvantisHooks::mouseMessage(), row.mouse) << row.combo;
    }
}

// Follows one complete life of the hook host: start, three kinds of records, a change of window
// handle, a change of combination, and the shutdown with the order of its log lines.
TEST_F(HookHostTest, RecordsReachTheMainWindowUnchanged)
{
    LogLines log;
    MessageRecorder window;
    OrvantisHooks::init(QCoreApplication::instance(), 0x5151, &window, 2);
    ASSERT_TRUE(waitForLine(log, "OrvantisHooks correctly initialized"));
    EXPECT_EQ(OrvantisHooks::application(), QCoreApplication::instance());

    // The three commands arrive as wParam 0, 1 and 2 in the order written; the capture record also
    // carries its point in lParam.
    script("capture 16 -10\nreinstall\nshow\n");
    ASSERT_TRUE(window.waitFor(3));
    EXPECT_EQ(window.messages[0].message, 1024);
    EXPECT_EQ(window.messages[0].wParam, 0);
    // y = -10 becomes 0xFFF6 in the upper half and x = 16 stays in the lower, which gives
    // 0xFFF60010. The widening to qint64 before the shift keeps the value positive.
    EXPECT_EQ(window.messages[0].lParam, (qint64(0xFFF6) << 16) | 16);
    EXPECT_EQ(window.messages[1].wParam, 1);
    EXPECT_EQ(window.messages[2].wParam, 2);

    // A new native handle: records go there from now on.
    OrvantisHooks::setMainWindow(0x5252, &window);
    // Moving to the new handle must also withdraw the old one, so that posts to 0x5151 no longer
    // find the window.
    EXPECT_EQ(NativeMessages::receiver(0x5151), nullptr);
    script("capture 1 2\n");
    ASSERT_TRUE(window.waitFor(4));

    OrvantisHooks::update(1);
    EXPECT_TRUE(log.has("OrvantisHooks Key and MouseButton updated successfully"));

    OrvantisHooks::deinit();
    const QStringList lines = log.messages();
    // indexOf() gives -1 for a missing line. With the first index known to be 0 or more, each
    // later comparison therefore also proves that its line is present.
    const int shutting = lines.indexOf("Shutting down hooks thread");
    ASSERT_GE(shutting, 0);
    EXPECT_LT(shutting, lines.indexOf("OrvantisHooks deinitialized correctly"));
    EXPECT_LT(lines.indexOf("OrvantisHooks deinitialized correctly"), lines.indexOf("Exiting ThreadHooks"));
    EXPECT_LT(lines.indexOf("Exiting ThreadHooks"), lines.indexOf("Hooks thread correctly shut down"));

    // After deinit nothing calls into the unloaded library.
    OrvantisHooks::update(3);
    EXPECT_TRUE(log.has("OrvantisHooks::update called while not initialized"));
    // The new combination is stored even though no library is there to receive it: 3 selects 0xA4.
    EXPECT_EQ(OrvantisHooks::virtualKey(), 0xA4);
    // A second deinit (the quit handler's, then the shutdown's) finds
    // nothing to stop and says nothing.
    const int linesBefore = log.messages().size();
    OrvantisHooks::deinit();
    EXPECT_EQ(log.messages().size(), linesBefore);
}

// A reinstallation is a full stop followed by a full start, and the new thread must work with the
// same window and script as the old one.
TEST_F(HookHostTest, ReinstallEndsTheOldThreadFirst)
{
    LogLines log;
    MessageRecorder window;
    OrvantisHooks::init(QCoreApplication::instance(), 0x5353, &window, 1);
    ASSERT_TRUE(waitForLine(log, "OrvantisHooks correctly initialized"));
    OrvantisHooks::reinstall();
    // waitForLine() would return at once because of the first start's line, so this loop counts up
    // to the second.
    for (int i = 0; i < 1500 && log.count("OrvantisHooks correctly initialized") < 2; ++i)
        QThread::msleep(20);
    const QStringList lines = log.messages();
    EXPECT_EQ(lines.count("OrvantisHooks correctly initialized"), 2);
    // The first shutdown is compared with the last start: the old hooks have to be out before the
    // new ones go in.
    EXPECT_LT(lines.indexOf("OrvantisHooks deinitialized correctly"),
              lines.lastIndexOf("OrvantisHooks correctly initialized"));
    // Shows that the second thread really reads the script and still delivers to the window given
    // to init().
    script("show\n");
    ASSERT_TRUE(window.waitFor(1));
}

TEST_F(HookHostTest, BrokenLibrariesLeaveTheProgramWithoutCapture)
{
    struct Row
    {
        QString library;
        QString line;
    };
    // Each library fails one stage later than the one before: loading, finding Install, finding
    // Uninstall, and calling Install. The missing Uninstall is noticed before anything is
    // installed, so no hooks are set that could not be removed.
    const Row rows[] = {
        { dir.path() + "/missing.so", "Unable to load OrvantisHooks.dll" },
        { ZELTO_BIN_DIR "/libzelto_fake_hooks_no_exports.so", "Unable to GetProcAddress Install" },
        { ZELTO_BIN_DIR "/libzelto_fake_hooks_no_uninstall.so", "Unable to GetProcAddress Uninstall" },
        { ZELTO_BIN_DIR "/libzelto_fake_hooks_install_fails.so", "Unable to Install hooks" },
    };
    MessageRecorder window;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        LogLines log;
        OrvantisHooks::setLibraryPath(row.library);
        OrvantisHooks::init(QCoreApplication::instance(), 0x5454, &window, 1);
        // The thread's exit line is awaited, as a failed start never logs success. After it the
        // state can be checked without racing the thread.
        ASSERT_TRUE(waitForLine(log, "Exiting ThreadHooks"));
        EXPECT_TRUE(log.has(row.line));
        EXPECT_FALSE(OrvantisHooks::isInitialized());
        QElapsedTimer timer;
        timer.start();
        OrvantisHooks::deinit();
        EXPECT_LT(timer.elapsed(), 10000);  // no thread to wait for
        // The failure was told once, when it happened.
        EXPECT_FALSE(log.has("OrvantisHooks::deinit called while not initialized"));
        EXPECT_EQ(log.count(row.line), 1);
        OrvantisHooks::update(1);
        EXPECT_TRUE(log.has("OrvantisHooks::update called while not initialized"));
    }
}

// The library's word on whether it takes the click goes to the log; the
// main window gets only the records meant for it.
TEST_F(HookHostTest, AnObservedClickIsLogged)
{
    LogLines log;
    MessageRecorder window;
    // This library sends its reports without a script, so the test writes nothing to the FIFO.
    OrvantisHooks::setLibraryPath(ZELTO_BIN_DIR "/libzelto_fake_hooks_observed.so");
    OrvantisHooks::init(QCoreApplication::instance(), 0x5656, &window, 1);
    ASSERT_TRUE(window.waitFor(1));
    // The reports about the click travel through the library as well; a count of one shows they
    // ended in the log and were not passed on to the window.
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_EQ(window.messages[0].wParam, 2);
    const QStringList lines = log.messages();
    const int observed = lines.indexOf("OrvantisHooks: another program holds the capture click; it is only observed");
    ASSERT_GE(observed, 0);
    EXPECT_LT(observed, lines.indexOf("OrvantisHooks: the capture click is taken again"));
}

// The library's Uninstall does not return in time. The shutdown must give up after the set wait,
// say so in the log, and not claim that the thread ended.
TEST_F(HookHostTest, AHangingUninstallDoesNotHoldTheShutdown)
{
    LogLines log;
    MessageRecorder window;
    OrvantisHooks::setLibraryPath(ZELTO_BIN_DIR "/libzelto_fake_hooks_hangs.so");
    OrvantisHooks::setDeinitWaitMsecs(300);
    OrvantisHooks::init(QCoreApplication::instance(), 0x5555, &window, 1);
    ASSERT_TRUE(waitForLine(log, "OrvantisHooks correctly initialized"));
    QElapsedTimer timer;
    timer.start();
    OrvantisHooks::deinit();
    // The bound is far above the 300 ms wait so that a busy machine does not fail the test, yet it
    // still tells a limited wait from an endless one.
    EXPECT_LT(timer.elapsed(), 10000);  // not held by the hanging thread
    EXPECT_TRUE(log.has("Hooks thread did not end within 300 ms; going on without it"));
    EXPECT_FALSE(log.has("Hooks thread correctly shut down"));
}

// ---- the capture program ---------------------------------------------------

class CaptureDriverTest : public ::testing::Test
{
protected:
    // Before the recorder member, a widget, is made.
    static void SetUpTestSuite() { ensureApplication(); }
    // Gives the driver a private copy of the capture program, a fixture path and a registered
    // reply window. The fixture variable has to be set before the program starts, because a child
    // process inherits the environment of that moment.
    void SetUp() override
    {
        fixture = dir.path() + "/fixture";
        qputenv("ZELTO_CAPTURE_FIXTURE", QFile::encodeName(fixture));
        // A name of this test's own: starting the program ends every other
        // process of its name, and other tests run theirs at the same time.
        program = dir.path() + QString("/ZizavedIV-%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(QFile::copy(ZELTO_PROGRAM_DIR "/ZizavedIV", program));
        WordCapture::setProgramPath(program);
        // Shortens the pause before an ended program is replaced, since several tests wait for a
        // replacement.
        WordCapture::setRestartPauseMsecs(50);
        NativeMessages::registerReceiver(0x6161, &window);
    }
    void TearDown() override
    {
        // The program is ended before its path and its fixture variable are taken away, and before
        // the temporary folder with its executable is deleted.
        WordCapture::unload();
        WordCapture::setProgramPath(QString());
        WordCapture::setQuitWaitMsecs(WordCapture::QuitWaitMsecs);
        qunsetenv("ZELTO_CAPTURE_FIXTURE");
    }
    // Replaced whole: a running program never reads half a fixture.
    void writeFixture(const QByteArray& text)
    {
        QSaveFile file(fixture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        ASSERT_TRUE(file.commit());
    }

    QTemporaryDir dir;
    QString fixture;
    QString program;
    MessageRecorder window;
};

TEST_F(CaptureDriverTest, RequestAnsweredToTheReplyWindow)
{
    LogLines log;
    // "answer" is the general reply and "at" overrides it for one point, with {x} and {y} filled
    // in. The request at (-5, 20) therefore gives "-5 20;negative", which also shows that a
    // negative coordinate survives the way to the program.
    writeFixture("answer gato;el <w> negro\nat -5 20 {x} {y};negative\n");
    WordCapture::load();
    EXPECT_TRUE(log.has("ZizavedIV correctly executed"));
    EXPECT_TRUE(WordCapture::slotStartCapture(0x6161, 300, 200));
    EXPECT_TRUE(WordCapture::slotStartCapture(0x6161, -5, 20));
    ASSERT_TRUE(window.waitFor(2));
    EXPECT_EQ(window.messages[0].message, 74);
    EXPECT_EQ(window.messages[0].payload, utf16("gato;el <w> negro") + nul);
    EXPECT_EQ(window.messages[1].payload, utf16("-5 20;negative") + nul);
    EXPECT_EQ(log.count("Sending message to ZizavedIV.exe"), 2);
    EXPECT_FALSE(log.has("Restarting ZizavedIV.exe"));

    WordCapture::unload();
    EXPECT_EQ(log.count("WordCapture correctly unloaded"), 1);
    EXPECT_EQ(WordCapture::processId(), -1);
    // A second unload() finds nothing loaded and must stay silent, so the count remains at one.
    WordCapture::unload();
    EXPECT_EQ(log.count("WordCapture correctly unloaded"), 1);
}

// Each answer carries the number of the request it answers, also when a
// stopped program answers late; one that still owes an answer is ended on
// request and replaced, one that has answered is left alone.
TEST_F(CaptureDriverTest, AnswersAreTiedToTheirRequests)
{
    LogLines log;
    writeFixture("answer pescador;x\nat 1 1 casa;y\n");
    WordCapture::load();
    const pid_t first = WordCapture::processId();
    // processId() is -1 when nothing runs, and kill() with -1 would signal all processes the user
    // may signal. This check has to stay before the kill.
    ASSERT_GT(first, 0);
    // A stopped program reads nothing, so the two requests pile up and are both answered late.
    // Swapped numbers would show, as the two points have different answers.
    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    WordCapture::slotStartCapture(0x6161, 1, 1, 7);
    WordCapture::slotStartCapture(0x6161, 2, 2, 8);
    ::kill(first, SIGCONT);
    ASSERT_TRUE(window.waitFor(2));
    EXPECT_EQ(window.messages[0].wParam, 7);
    EXPECT_EQ(window.messages[0].payload, utf16("casa;y") + nul);
    EXPECT_EQ(window.messages[1].wParam, 8);
    EXPECT_EQ(window.messages[1].payload, utf16("pescador;x") + nul);
    // Request 8 has its answer, so the program is not ended and keeps its process id.
    EXPECT_FALSE(WordCapture::endIfUnanswered(8));
    EXPECT_EQ(WordCapture::processId(), first);

    ASSERT_EQ(::kill(first, SIGSTOP), 0);
    WordCapture::slotStartCapture(0x6161, 1, 1, 9);
    // Number 10 was never requested. Only 9 is owed, so asking about 10 must not end the program.
    EXPECT_FALSE(WordCapture::endIfUnanswered(10));
    // Ending works although the program is stopped, because SIGKILL also takes effect on a stopped
    // process; the log names it as signal 9.
    EXPECT_TRUE(WordCapture::endIfUnanswered(9));
    // Two conditions are needed: in the gap between the end and the new start there is no valid
    // id, and until the end is noticed the old id is still reported.
    ASSERT_TRUE(waitUntil([&] { return WordCapture::processId() > 0 && WordCapture::processId() != first; }));
    EXPECT_TRUE(log.has("ZizavedIV did not answer capture 9 in time; ending it"));
    EXPECT_TRUE(log.has("ZizavedIV ended (signal 9); starting it again"));
    siginfo_t info {};
    // WNOWAIT would leave a zombie in place and report it. The -1 therefore means that the driver
    // has already collected the old process.
    EXPECT_EQ(waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOHANG | WNOWAIT), -1);
    // The new one owes nothing and answers the next request.
    EXPECT_FALSE(WordCapture::endIfUnanswered(9));
    WordCapture::slotStartCapture(0x6161, 2, 2, 11);
    ASSERT_TRUE(window.waitFor(3));
    EXPECT_EQ(window.messages[2].wParam, 11);
    EXPECT_EQ(window.messages[2].payload, utf16("pescador;x") + nul);
}

// Separates two ways to a running program: a request that finds none starts it and logs a restart,
// while the replacement of a killed one happens without a request and without that line.
TEST_F(CaptureDriverTest, EndedProgramIsStartedByTheNextRequest)
{
    LogLines log;
    writeFixture("answer a;b\n");
    // Never started: the request starts it once.
    WordCapture::slotStartCapture(0x6161, 1, 1);
    ASSERT_TRUE(window.waitFor(1));
    const pid_t first = WordCapture::processId();
    ASSERT_GT(first, 0);
    EXPECT_EQ(log.count("Restarting ZizavedIV.exe"), 1);
    // Killed: replaced before the next request, which it answers.
    ::kill(first, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return WordCapture::processId() > 0 && WordCapture::processId() != first; }));
    WordCapture::slotStartCapture(0x6161, 1, 1);
    ASSERT_TRUE(window.waitFor(2));
    WordCapture::slotStartCapture(0x6161, 1, 1);
    ASSERT_TRUE(window.waitFor(3));
    // Still one, from the very first request: the replacement after SIGKILL was already running
    // when the later requests came.
    EXPECT_EQ(log.count("Restarting ZizavedIV.exe"), 1);

    // A program that cannot start: logged, the request goes nowhere, and the
    // next one tries again.
    WordCapture::unload();
    WordCapture::setProgramPath(dir.path() + "/missing");
    WordCapture::slotStartCapture(0x6161, 1, 1);
    WordCapture::slotStartCapture(0x6161, 1, 1);
    // One line for each of the two requests, so a failed start is not remembered as final.
    EXPECT_EQ(log.count("Unable to execute ZizavedIV"), 2);
}

// However the program ends while loaded, its end is reaped at once and a new
// one started, so that the next capture finds it running (and watching the
// selection) without a restart of its own.
TEST_F(CaptureDriverTest, AnEndedProgramIsReapedAndReplacedAtOnce)
{
    struct Row
    {
        const char* name;
        QByteArray fixture;
        int signal;           // sent to end it; 0: it ends by itself
        const char* ended;
    };
    // The first two rows end the program by a signal. In the third, "die-after 1" makes it answer
    // one request and then exit with code 3, so a request is what triggers its end.
    const Row rows[] = {
        { "killed", "answer a;b\n", SIGKILL, "ZizavedIV ended (signal 9); starting it again" },
        { "crashed", "answer a;b\n", SIGSEGV, "ZizavedIV ended (signal 11); starting it again" },
        { "ended by itself", "answer a;b\ndie-after 1\n", 0, "ZizavedIV ended (exit code 3); starting it again" },
    };
    // The recorder keeps its messages across the rows, so the expected number is a running total:
    // 1 after the first row, 2 after the second and 4 after the third.
    int answered = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogLines log;
        writeFixture(row.fixture);
        WordCapture::load();
        const pid_t first = WordCapture::processId();
        ASSERT_GT(first, 0);
        if (row.signal)
            ::kill(first, row.signal);
        else
            WordCapture::slotStartCapture(0x6161, 1, 1);
        ASSERT_TRUE(waitUntil([&] { return WordCapture::processId() > 0 && WordCapture::processId() != first; }));
        // Reaped: no zombie is left.
        siginfo_t info {};
        // Cleared so that the value checked below comes from waitid(). ECHILD means that there is
        // no such child any more, which rules out other reasons for the -1.
        errno = 0;
        EXPECT_EQ(waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOHANG | WNOWAIT), -1);
        EXPECT_EQ(errno, ECHILD);
        EXPECT_TRUE(log.has(row.ended)) << log.messages().join("\n").toStdString();

        // The new fixture drops "die-after" and changes the text, so the payload checked below can
        // only come from a request made after the replacement.
        writeFixture("answer after;x\n");
        WordCapture::slotStartCapture(0x6161, 1, 1);
        // The program that ends by itself has answered the request that ended it, so its row adds
        // two messages where the others add one.
        answered += row.signal ? 1 : 2;
        ASSERT_TRUE(window.waitFor(answered));
        EXPECT_EQ(window.messages.last().payload, utf16("after;x") + nul);
        EXPECT_FALSE(log.has("Restarting ZizavedIV.exe"));
        WordCapture::unload();
    }
}

// Only the copy this session's program recorded is ended at a start: never
// one of another session of the same user running the same program file,
// nor a process that merely took a recorded id.
TEST_F(CaptureDriverTest, StartingEndsOnlyThisSessionsOwnCopy)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    // A runtime folder of the test's own holds the records, so those of a real session are neither
    // read nor changed. The guards restore both variables even when an ASSERT leaves the test
    // early.
    const EnvironmentGuard runtimeGuard("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const EnvironmentGuard displayGuard("DISPLAY", ":41");
    // The same file name in another folder, so this copy differs from the recorded program by its
    // full path and not by its name.
    const QString other = dir.path() + "/other/" + QFileInfo(program).fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).path()));
    ASSERT_TRUE(QFile::copy(program, other));
    writeFixture("answer a;b\n");

    // Names what the record says about the running copy. Ending it requires that display, start
    // time and program file all match; each of the last three cases breaks one of these.
    enum Record { ThisSession, OtherDisplay, OtherStart, OtherProgram };
    struct Row
    {
        const char* name;
        Record record;
        bool ended;
    };
    const Row rows[] = {
        { "left by this session", ThisSession, true },
        { "another session's, same runtime folder", OtherDisplay, false },
        { "an id taken by another process", OtherStart, false },
        { "another program file", OtherProgram, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogLines log;
        // A copy whose input the test holds open, as a program keeps its own.
        int input[2];
        // The copy lives as long as the write end stays open here. O_CLOEXEC keeps programs
        // started meanwhile from inheriting that end, which would hold the copy's input open after
        // the test has closed it.
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
        const QByteArray path = QFile::encodeName(row.record == OtherProgram ? other : program);
        const pid_t copy = fork();
        if (copy == 0) {
            // The duplicate at descriptor 0 does not carry the close-on-exec flag, so it survives
            // execl() while the pipe's original descriptors are closed.
            dup2(input[0], 0);
            execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
            // Reached only when execl() fails. _exit() ends the child without running the exit
            // handlers it shares with the test process.
            _exit(127);
        }
        ::close(input[0]);
        ASSERT_GT(copy, 0);
        // Until execl() has taken effect, /proc shows the test program as the child's executable.
        // Starting earlier would let the driver judge the wrong file.
        ASSERT_TRUE(waitUntil([&] { return QFile::symLinkTarget(QString("/proc/%1/exe").arg(copy)) == QFile::decodeName(path); }));
        const QString record = CaptureHelperRecord::path(program);
        switch (row.record) {
        case ThisSession:
            ASSERT_TRUE(CaptureHelperRecord::write(program, copy));
            break;
        case OtherDisplay:
            // The record is written as if by a session on display :42; the display is set back
            // before load(), which then looks for the record of :41.
            qputenv("DISPLAY", ":42");
            ASSERT_TRUE(CaptureHelperRecord::write(program, copy));
            qputenv("DISPLAY", ":41");
            break;
        case OtherStart:
        case OtherProgram: {
            QFile file(record);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The record is the process id and the start time on one line. One added to the start
            // time plays an id that has passed to another process; for OtherProgram both numbers
            // are right and just the executable differs.
            const quint64 started = CaptureHelperRecord::startTime(copy) + (row.record == OtherStart ? 1 : 0);
            file.write(QByteArray::number(copy) + ' ' + QByteArray::number(started) + '\n');
            break;
        }
        }
        WordCapture::load();
        const pid_t started = WordCapture::processId();
        EXPECT_GT(started, 0);
        int status = 0;
        if (row.ended) {
            // The copy is a child of the test and not of the driver, so the test has to collect
            // it. The status then shows that a signal ended it.
            EXPECT_EQ(waitpid(copy, &status, 0), copy);
            EXPECT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(log.count(QFileInfo(program).fileName() + " found and killed"), 1);
        } else {
            // With WNOHANG a result of 0 means the child exists and has not ended.
            EXPECT_EQ(waitpid(copy, &status, WNOHANG), 0) << "another's copy was ended";
            EXPECT_FALSE(log.has(QFileInfo(program).fileName() + " found and killed"));
        }
        // The record names the copy just started, until it is unloaded.
        qputenv("DISPLAY", ":41");
        EXPECT_TRUE(QFile::exists(record));
        WordCapture::unload();
        EXPECT_FALSE(QFile::exists(record));
        ::close(input[1]);
        if (!row.ended) {
            // Closing the write end just before gives the spared copy an end of input, upon which
            // it ends by itself; this call waits for that.
            EXPECT_EQ(waitpid(copy, &status, 0), copy);
        }
        // Removes leftover records, such as the one for display :42, so that the next row starts
        // from an empty folder.
        for (const QString& file : QDir(runtime.path()).entryList(QDir::Files))
            QFile::remove(runtime.path() + "/" + file);
    }
}

// An answer frame that breaks the protocol must cost the program its life and must not reach the
// window. Both kinds of damage run against one recorder, which at the end may hold nothing but
// good answers.
TEST_F(CaptureDriverTest, FramesThatBreakTheProtocolEndTheProgram)
{
    int answered = 0;
    for (const char* kind : { "badtype", "huge" }) {
        SCOPED_TRACE(kind);
        LogLines log;
        writeFixture(QByteArray("answer a;b\nmalformed ") + kind + "\n");
        WordCapture::load();
        WordCapture::slotStartCapture(0x6161, 1, 1);
        for (int i = 0; i < 1500 && log.messages().filter("Malformed answer from ZizavedIV").isEmpty(); ++i)
            QThread::msleep(20);
        // Exactly one report: the driver stops reading from that program after the first bad
        // frame.
        EXPECT_TRUE(log.messages().filter("Malformed answer from ZizavedIV").size() == 1);
        writeFixture("answer good;x\n");
        // Ended, and a new one started without waiting for a request.
        EXPECT_TRUE(waitUntil([&] { return log.has("ZizavedIV ended (signal 9); starting it again"); }));
        WordCapture::slotStartCapture(0x6161, 1, 1);
        // The fresh copy reads its fixture when asked: let it answer before
        // the next fixture replaces this one.
        ASSERT_TRUE(window.waitFor(++answered));
    }
    for (const auto& m : window.messages)
        EXPECT_EQ(m.payload, utf16("good;x") + nul);
}

TEST_F(CaptureDriverTest, SilentProgramIsEndedAfterTheQuitWait)
{
    writeFixture("silent\n");
    WordCapture::load();
    WordCapture::slotStartCapture(0x6161, 1, 1);
    // Nothing should arrive, so the short limit of 300 ms is always waited out in a passing run.
    EXPECT_FALSE(window.waitFor(1, 300));
    // The scripted program quits on the frame at once; one that ignores it
    // is ended after the wait.
    const pid_t pid = WordCapture::processId();
    ::kill(pid, SIGSTOP);
    // Shortened after the program has been stopped, so that unload() reaches its limit quickly;
    // TearDown() restores the normal wait.
    WordCapture::setQuitWaitMsecs(200);
    QElapsedTimer timer;
    timer.start();
    LogLines log;
    WordCapture::unload();
    EXPECT_LT(timer.elapsed(), 10000);  // not held by the stopped program
    EXPECT_TRUE(log.has("ZizavedIV did not end within 200 ms; ending it"));
    // Signal 0 sends nothing and only tests for the process. A zombie would still be found, so the
    // failure shows that the program was ended and also collected.
    EXPECT_NE(::kill(pid, 0), 0);
}

// Sends requests through the capture thread instead of calling the driver directly. The answers
// repeat the coordinates, so mixed-up points or a changed order would be seen.
TEST_F(CaptureDriverTest, CaptureThreadCarriesTheRequests)
{
    LogLines log;
    writeFixture("answer {x} {y};c\n");
    WordCapture::load();
    {
        // instance() refers to the living object, so the inner scope lets the test check the
        // pointer both during its life and after its destruction.
        WordCaptureEventLoop loop;
        EXPECT_EQ(WordCaptureEventLoop::instance(), &loop);
        loop.start(QThread::InheritPriority);
        loop.startWordCapture(0x6161, 10, 20);
        loop.startWordCapture(0x6161, 30, 40);
        ASSERT_TRUE(window.waitFor(2));
        EXPECT_EQ(window.messages[0].payload, utf16("10 20;c") + nul);
        EXPECT_EQ(window.messages[1].payload, utf16("30 40;c") + nul);
        loop.stop();
        // The thread must have ended before the object is destroyed, because destroying a running
        // QThread aborts the program.
        EXPECT_TRUE(loop.wait(30000));
    }
    EXPECT_TRUE(log.has("WordCaptureEventLoop starting up"));
    EXPECT_EQ(WordCaptureEventLoop::instance(), nullptr);
}

} // namespace
