/*
 * Tests a capture program from outside, as a child process that takes little-endian request frames
 * on its standard input and writes answer frames to its standard output. CaptureProgram owns the
 * child and both pipes, and turns each answer into a Frame that the tests compare byte for byte.
 * The scripted tests steer the answers through a fixture file named in an environment variable.
 * The on-screen tests start an X session and a window that reports where its words lie, then ask
 * at those points. In both groups the environment must be set up before the child is spawned, and
 * an answer is read back before the next request goes out.
 */
#include <gtest/gtest.h>

#include "X11Session.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A copy under a name of this test program's own: the application ends
// every process named like the capture program when it starts, and other
// tests start it at the same time.
// The folder goes with the object, at exit.
struct ProgramCopy {
    std::string folder;
    std::string path;

    ProgramCopy()
    {
        // mkdtemp writes the final name over the X's in place, so this has to be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/zelto-capture-program-XXXXXX";
        folder = mkdtemp(dir);
        path = folder + "/ZizavedIV-test-" + std::to_string(getpid());
        // copy_file carries the permission bits over too, so the copy can be executed like the
        // original.
        std::filesystem::copy_file(ZELTO_PROGRAM_DIR "/ZizavedIV", path);
    }
    ~ProgramCopy()
    {
        // With an error_code, remove_all reports a failure instead of throwing, which would end
        // the process if it happened in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

std::string program()
{
    // Made at the first call and shared by every later one, so the program is copied once per test
    // run however many children are started.
    static const ProgramCopy copy;
    return copy.path;
}

// Gives the lowest `bytes` bytes of the value, least significant first: le(1024, 4) is 00 04 00
// 00.
std::string le(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// The reverse of le(): starts at the highest byte and shifts down to the one at `at`, so 00 04 00
// 00 gives 1024 again. The caller must make sure that at + count lies within the string. The cast
// to unsigned char keeps bytes from 0x80 up from being sign-extended over the rest of the value.
std::uint64_t fromLe(const std::string& bytes, size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Holds for ASCII input, where the UTF-16 code unit is the character followed by a zero byte. No
// terminator is added; tests that expect one append two zero bytes themselves.
std::string utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

struct Frame
{
    // True when as many data bytes arrived as the header's count announced. It stays false, with
    // the other fields at zero, when not even the header came in time.
    bool complete = false;
    std::uint32_t type = 0;
    std::uint64_t reply = 0;
    std::uint32_t count = 0;
    std::string data;
};

// The capture program as the application runs it: a child with pipes.
class CaptureProgram
{
public:
    // Its error output goes to `errorFile` when one is named.
    explicit CaptureProgram(const std::string& errorFile = std::string())
    {
        signal(SIGPIPE, SIG_IGN);   // writes to a program that has ended fail instead
        if (errorFile.empty())
            m_pid = X11Session::spawn({program()}, -1, false, &m_out, &m_in);
        else
            m_pid = X11Session::spawn({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", program(), errorFile}, -1, false,
                                      &m_out, &m_in);
    }
    ~CaptureProgram()
    {
        close(m_in);
        close(m_out);
        // m_pid is -1 once exitCode() has collected the child; signalling then would reach other
        // processes, as kill(-1) addresses every process the user may signal. SIGKILL also ends a
        // child that ignores its closed input, and waitpid leaves no zombie behind.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The frame has 16 bytes: type 1024, the reply handle, and the point with y in the upper 16
    // bits and x in the lower.
    void request(int x, int y, std::uint64_t reply)
    {
        // Both go through uint16_t first, so the sign bits of a negative x can't spill into y's
        // half: (-5, 20) becomes 0x0014FFFB.
        const std::uint32_t point = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16)
                                    | static_cast<std::uint16_t>(x);
        send(le(1024, 4) + le(reply, 8) + le(point, 4));
    }
    void closeInput()
    {
        close(m_in);
        // Keeps the destructor from closing a descriptor number that may have been given out again
        // in the meantime.
        m_in = -1;
    }
    void send(const std::string& bytes) { ASSERT_EQ(write(m_in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Up to `limit` bytes that arrive within the time limit.
    std::string readBytes(size_t limit, int timeoutMsecs)
    {
        std::string bytes;
        // One deadline for the whole call: data that trickles in doesn't extend the time. The
        // result is short on a time-out, at the end of the output or on an error, so callers
        // compare its size.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMsecs);
        while (bytes.size() < limit) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            pollfd p = {m_out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = read(m_out, buffer, std::min(sizeof buffer, limit - bytes.size()));
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

    // Reads the 16-byte header (type, reply handle, count) and then the data, for which a further
    // second is allowed.
    Frame answer(int timeoutMsecs = 5000)
    {
        Frame frame;
        const std::string head = readBytes(16, timeoutMsecs);
        if (head.size() < 16)
            return frame;
        frame.type = static_cast<std::uint32_t>(fromLe(head, 0, 4));
        frame.reply = fromLe(head, 4, 8);
        frame.count = static_cast<std::uint32_t>(fromLe(head, 12, 4));
        // The cap keeps an absurd count from being taken at its word. With a count of 0x40000000
        // at most 4096 bytes are read, and the frame is left incomplete.
        frame.data = readBytes(std::min<std::uint32_t>(frame.count, 4096), 1000);
        frame.complete = frame.data.size() == frame.count;
        return frame;
    }

    // True once an answer (or the end of the output) can be read.
    bool outputReady(int timeoutMsecs)
    {
        pollfd p = {m_out, POLLIN, 0};
        return poll(&p, 1, timeoutMsecs) > 0;
    }

    // The exit code once the program ended within the time limit, else -1.
    int exitCode(int timeoutMsecs = 3000)
    {
        // Polls every 20 ms, so a short limit serves as a check that the program is still running.
        // Death by a signal gives -1 as well.
        for (int waited = 0; waited < timeoutMsecs; waited += 20) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // The child has been reaped, so its number may be reused; the destructor must not
                // signal it.
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(20000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};

// ---- scripted answers ------------------------------------------------------

class ScriptedCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/zelto-capture-XXXXXX";
        m_dir = mkdtemp(dir);
        fixture = m_dir + "/fixture";
        // A child gets its environment when it is spawned, so this must come before the test makes
        // its CaptureProgram.
        setenv("ZELTO_CAPTURE_FIXTURE", fixture.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZELTO_CAPTURE_FIXTURE");
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next request is sent. Earlier content is replaced.
    void writeFixture(const std::string& text) { std::ofstream(fixture) << text; }
    std::string path(const char* name) const { return m_dir + "/" + name; }

    std::string fixture;

private:
    std::string m_dir;
};

TEST_F(ScriptedCaptureTest, AnswersTheRequestToItsReplyHandle)
{
    writeFixture("answer gato;el <w> negro\nat 10 20 perro;un <w>\nrecord " + path("requests") + "\n");
    CaptureProgram program;
    program.request(300, 200, 0x1122334455667788ULL);
    Frame f = program.answer();
    ASSERT_TRUE(f.complete);
    EXPECT_EQ(f.type, 74u);
    EXPECT_EQ(f.reply, 0x1122334455667788ULL);
    EXPECT_EQ(f.data, utf16("gato;el <w> negro") + std::string(2, '\0'));

    program.request(10, 20, 7);
    f = program.answer();
    EXPECT_EQ(f.data, utf16("perro;un <w>") + std::string(2, '\0'));

    // The fixture is read anew for each request.
    writeFixture("answer {x} {y};\n");
    // A negative x comes back as -5, which shows that the 16-bit halves of the point are read as
    // signed numbers.
    program.request(-5, 20, 7);
    EXPECT_EQ(program.answer().data, utf16("-5 20;") + std::string(2, '\0'));

    // A frame of type 18 is just these four bytes and ends the program with code 0.
    program.send(le(18, 4));
    EXPECT_EQ(program.exitCode(), 0);
    std::ifstream requests(path("requests"));
    std::string all((std::istreambuf_iterator<char>(requests)), std::istreambuf_iterator<char>());
    // The handle appears in decimal: 1234605616436508552 is 0x1122334455667788. The third request
    // is absent because the fixture rewritten before it has no record line.
    EXPECT_EQ(all, "300 200 1234605616436508552\n10 20 7\n");
}

TEST_F(ScriptedCaptureTest, KnobsForFailures)
{
    struct Row
    {
        const char* fixture;
        std::uint32_t type;
        std::uint32_t count;     // as the header says
        size_t received;         // bytes that follow
    };
    // Twelve bytes without a terminator. The rows build on that: 15 for the odd length, 12 where
    // the terminator is left out, and 14 for a well-formed text under the wrong type.
    const std::string text = utf16("gato;x");
    const Row rows[] = {
        {"answer gato;x\nmalformed odd\n", 74, static_cast<std::uint32_t>(text.size() + 3), text.size() + 3},
        {"answer gato;x\nmalformed nonul\n", 74, static_cast<std::uint32_t>(text.size()), text.size()},
        {"answer gato;x\nmalformed huge\n", 74, 0x40000000u, text.size()},
        {"answer gato;x\nmalformed badtype\n", 99, static_cast<std::uint32_t>(text.size() + 2), text.size() + 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fixture);
        writeFixture(row.fixture);
        CaptureProgram program;
        program.request(1, 2, 3);
        const Frame f = program.answer(3000);
        EXPECT_EQ(f.type, row.type);
        EXPECT_EQ(f.count, row.count);
        EXPECT_EQ(f.data.size(), row.received);
    }

    writeFixture("silent\n");
    {
        CaptureProgram program;
        program.request(1, 2, 3);
        EXPECT_EQ(program.readBytes(1, 500), "");
    }
    writeFixture("answer a;b\ndie-after 2\n");
    {
        CaptureProgram program;
        program.request(1, 2, 3);
        EXPECT_TRUE(program.answer().complete);
        // After the first of two answers the program must still be running, so the wait has to run
        // out.
        EXPECT_EQ(program.exitCode(200), -1);
        program.request(1, 2, 3);
        EXPECT_TRUE(program.answer().complete);
        EXPECT_EQ(program.exitCode(), 3);
    }
    writeFixture("answer a;b\nmalformed truncated\n");
    {
        CaptureProgram program;
        program.request(1, 2, 3);
        EXPECT_FALSE(program.answer().complete);
        EXPECT_EQ(program.exitCode(), 4);
    }
}

TEST_F(ScriptedCaptureTest, UnknownFrameOrClosedInputEndsIt)
{
    writeFixture("answer a;b\n");
    {
        CaptureProgram program;
        program.send(le(12345, 4));
        EXPECT_EQ(program.exitCode(), 2);
    }
    {
        CaptureProgram program;
        program.closeInput();
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// ---- the screen, under Xvfb with the accessibility bus --------------------

class CaptureOnScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { startSession(true); }

    void startSession(bool withBus)
    {
        const std::string missing = X11Session::missingTools(withBus, false);
        // GTEST_SKIP returns from this function alone, but googletest then leaves out the test
        // body. TearDown still runs, which is why it checks `window` first.
        if (!missing.empty())
            GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
        ASSERT_TRUE(session.start(withBus));
        int out = -1;
        window = X11Session::spawn({ZELTO_BIN_DIR "/zelto_capture_fixture_window"}, -1, false, &out, &windowInput);
        ASSERT_GT(window, 0);
        windowOutput = out;
        // Each line before "ready" names a point, such as "word lineedit 120 45", which is stored
        // as points["word lineedit"] = {120, 45}.
        for (std::string line; (line = X11Session::readLine(out, 30000)) != "ready";) {
            ASSERT_FALSE(line.empty()) << "the fixture window did not start";
            std::istringstream words(line);
            std::string what, kind;
            int x = 0, y = 0;
            words >> what >> kind >> x >> y;
            points[what + " " + kind] = {x, y};
        }
    }
    void TearDown() override
    {
        if (window > 0) {
            close(windowInput);
            close(windowOutput);
            kill(window, SIGTERM);
            waitpid(window, nullptr, 0);
        }
    }

    // Selects "pescado" in the fixture window.
    void selectWord()
    {
        const std::string select = "select  pescado\n";
        ASSERT_EQ(write(windowInput, select.data(), select.size()), static_cast<ssize_t>(select.size()));
        // Waiting for the confirmation means the selection has been made before the caller sends
        // its next request.
        ASSERT_EQ(X11Session::readLine(windowOutput, 30000), "selected");
    }

    // The answer at the point once it is `expected`, asked while the
    // selection is fresh; the last answer otherwise.
    std::string askWithin2s(CaptureProgram& program, int x, int y, const std::string& expected)
    {
        std::string data;
        // At most 74 pauses of 20 ms, about 1.5 seconds, so with quick answers the tries end while
        // the selection still counts as fresh.
        for (int i = 0; i < 75 && data != expected; ++i) {
            if (i > 0)
                usleep(20000);
            program.request(x, y, 42);
            data = program.answer().data;
        }
        return data;
    }

    // Repeats the request while the answer is an empty word with an empty context, pausing for up
    // to 30 seconds in all. Any other answer ends the loop, a wrong one too, so that the caller's
    // comparison shows it.
    std::string askUntilFound(CaptureProgram& program, int x, int y)
    {
        std::string data;
        for (int i = 0; i < 300; ++i) {
            program.request(x, y, 42);
            data = program.answer().data;
            if (data != utf16(";") + std::string(2, '\0'))
                break;
            usleep(100000);
        }
        return data;
    }

    X11Session session;
    pid_t window = -1;
    int windowInput = -1;
    int windowOutput = -1;
    std::map<std::string, std::pair<int, int>> points;
};

TEST_F(CaptureOnScreenTest, WordFromTheScreenElseTheFreshSelection)
{
    CaptureProgram program;
    const auto word = points.at("word lineedit");
    // Waiting for this word first shows that the screen can be read; otherwise the empty answer at
    // the label could also mean that the window wasn't reachable yet.
    EXPECT_EQ(askUntilFound(program, word.first, word.second),
              utf16("gato;el <w> negro come pescado") + std::string(2, '\0'));

    // No text at the label: an empty word, until something is selected.
    const auto label = points.at("word label");
    program.request(label.first, label.second, 42);
    EXPECT_EQ(program.answer().data, utf16(";") + std::string(2, '\0'));

    selectWord();
    // The program learns of the new selection a moment later; asked within
    // its two seconds.
    const std::string fresh = utf16("pescado;<w>") + std::string(2, '\0');
    EXPECT_EQ(askWithin2s(program, label.first, label.second, fresh), fresh);

    // Two seconds later the selection is old.
    sleep(2);
    program.request(label.first, label.second, 42);
    EXPECT_EQ(program.answer().data, utf16(";") + std::string(2, '\0'));
}

// A program that does not answer the accessibility bus in time (here one
// stopped, as a program on a busy machine is for a moment) is asked again,
// and once it answers its word comes: no empty answer for a time-out.
TEST_F(CaptureOnScreenTest, AProgramThatAnswersTooLateIsAskedAgain)
{
    char dir[] = "/tmp/zelto-capture-errors-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string errors = std::string(dir) + "/stderr";
    // Reads the error file afresh at each call, since the program adds to it while the test waits.
    auto noted = [&] {
        std::ifstream file(errors);
        const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return all.find("; asking again") != std::string::npos;
    };
    {
        CaptureProgram program(errors);
        const auto word = points.at("word lineedit");
        const std::string gato = utf16("gato;el <w> negro come pescado") + std::string(2, '\0');
        ASSERT_EQ(askUntilFound(program, word.first, word.second), gato);

        ASSERT_EQ(kill(window, SIGSTOP), 0);
        // A handle other than the 42 used by askUntilFound, so the answer checked below is known
        // to belong to this request.
        program.request(word.first, word.second, 43);
        // Until the program says it asks again, or answers without doing so.
        bool askedAgain = false;
        for (int waited = 0; waited < 30000 && !(askedAgain = noted()); waited += 20) {
            // Serves as the loop's 20 ms pause too. An answer that arrives while the window is
            // stopped ends the wait with askedAgain still false, and the test fails below.
            if (program.outputReady(20))
                break;
        }
        // Comes before the checks so that the window runs again whatever they find. A stopped
        // process doesn't act on SIGTERM until it is continued, and TearDown would wait for it
        // without end.
        ASSERT_EQ(kill(window, SIGCONT), 0);
        EXPECT_TRUE(askedAgain);
        const Frame f = program.answer(30000);
        EXPECT_EQ(f.reply, 43u);
        EXPECT_EQ(f.data, gato);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// Without a session bus there is no accessibility bus: the program says so
// once, lives on, and still answers from a fresh selection.
class CaptureWithoutABusTest : public CaptureOnScreenTest
{
protected:
    void SetUp() override
    {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        m_savedBus = bus ? bus : "";
        // Tells a variable that was unset from one that was empty, so TearDown can restore exactly
        // what was there.
        m_hadBus = bus != nullptr;
        // Must precede startSession(), so that the window and later the capture program are both
        // started without the address.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        startSession(false);
    }
    void TearDown() override
    {
        CaptureOnScreenTest::TearDown();
        if (m_hadBus)
            setenv("DBUS_SESSION_BUS_ADDRESS", m_savedBus.c_str(), 1);
    }

private:
    std::string m_savedBus;
    bool m_hadBus = false;
};

TEST_F(CaptureWithoutABusTest, TheSelectionIsTheOnlySourceAndTheProgramLives)
{
    char dir[] = "/tmp/zelto-capture-errors-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string errors = std::string(dir) + "/stderr";
    {
        CaptureProgram program(errors);
        const std::string empty = utf16(";") + std::string(2, '\0');
        const auto word = points.at("word lineedit");
        // There is text at this point, yet without the bus it can't be read, so the word is empty.
        // Asking three times also lets the check at the end show that the notice isn't repeated
        // for each request.
        for (int i = 0; i < 3; ++i) {
            program.request(word.first, word.second, 42);
            EXPECT_EQ(program.answer().data, empty);
        }
        selectWord();
        const std::string fresh = utf16("pescado;<w>") + std::string(2, '\0');
        EXPECT_EQ(askWithin2s(program, word.first, word.second, fresh), fresh);
        EXPECT_EQ(program.exitCode(100), -1);
        program.closeInput();
        EXPECT_EQ(program.exitCode(), 0);
    }
    std::ifstream file(errors);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(file, line))
        lines.push_back(line);
    // The program has ended by now, so the file holds all it wrote. Comparing the whole list
    // catches a repeated notice as well as any other message.
    EXPECT_EQ(lines, std::vector<std::string>{
                         "ZizavedIV: no accessibility bus; words are taken from the PRIMARY selection only"});
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

} // namespace
