/*
 * Tests the word capture at two levels. The first two tests feed tables of text and offsets to the
 * text helpers and need no screen. The on-screen tests share one session and one window program,
 * started before the first of them: the setup reads the screen points the window prints, and the
 * tests look these up and pass them to wordAtPoint. Both on-screen tests call firstCapture before
 * anything else, since a miss means little until the window is on the bus.
 */
#include <gtest/gtest.h>

#include "X11Session.h"
#include "TextCapture.h"

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

TEST(TextCaptureTest, ContextMarksTheWord)
{
    struct Row
    {
        std::string text;
        long start, end;
        int chars;
        std::string context;
    };
    // Offsets count characters, not bytes: "árbol" fills 2 to 7 although its UTF-8 form has six
    // bytes. The limit applies to each side, so with 3 the row keeps "el " before the word and "
    // ne" after it. Line breaks and tabs come out as blanks, and blanks at the outer ends go.
    const Row rows[] = {
        {"el gato negro come pescado", 3, 7, 50, "el <w> negro come pescado"},
        {"gato", 0, 4, 50, "<w>"},
        {"el gato negro come pescado", 3, 7, 3, "el <w> ne"},
        {"uno\ndos\ttres", 4, 7, 50, "uno <w> tres"},
        {"  árbol  ", 2, 7, 50, "<w>"},
        {"mañana; día", 8, 11, 50, "mañana; <w>"},
        // A range past the end is cut to the text.
        {"gato", 2, 99, 50, "ga<w>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TextCapture::contextAround(row.text, row.start, row.end, row.chars), row.context);
    }
}

TEST(TextCaptureTest, WordRangeLosesBlanksAndPunctuation)
{
    struct Row
    {
        std::string text;
        long start, end;
        bool kept;
        long trimmedStart, trimmedEnd;
    };
    // The end offset is exclusive. In "«gato», dijo" the range 0 to 7 covers the quotes and the
    // comma, and trimming both ends leaves 1 to 5. In "a  , b" the range 1 to 4 holds two blanks
    // and a comma, so no word is left and the call returns false.
    const Row rows[] = {
        {"el gato negro", 3, 8, true, 3, 7},     // GTK's range holds the blank after the word
        {"«gato», dijo", 0, 7, true, 1, 5},
        {"¿qué?", 0, 5, true, 1, 4},
        {"a  , b", 1, 4, false, 0, 0},
        {"niño", 0, 4, true, 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // trimWordRange changes its arguments in place, so it gets copies of the row's values.
        long start = row.start, end = row.end;
        EXPECT_EQ(TextCapture::trimWordRange(row.text, start, end), row.kept);
        if (row.kept) {
            EXPECT_EQ(start, row.trimmedStart);
            EXPECT_EQ(end, row.trimmedEnd);
        }
    }
}

// ---- the accessibility bus under Xvfb --------------------------------------

// The accessibility client connects to one bus per process: the whole
// suite shares one session and one fixture window.
class TextCaptureOnScreenTest : public ::testing::Test
{
protected:
    // A problem here is only noted in skipReason or failure; SetUp turns the note into a skip or a
    // failure of each test.
    static void SetUpTestSuite()
    {
        skipReason = X11Session::missingTools(true, false);
        if (!skipReason.empty())
            return;
        session = new X11Session;
        if (!session->start(true)) {
            failure = "the X server or the session bus did not start";
            return;
        }
        int out = -1;
        window = X11Session::spawn({ZELTO_BIN_DIR "/zelto_capture_fixture_window"}, -1, false, &out);
        for (std::string line; (line = X11Session::readLine(out, 30000)) != "ready";) {
            if (line.empty()) {
                failure = "the fixture window did not start";
                break;
            }
            // "word textedit 120 85" is stored as "word textedit" -> {120, 85}. The "pid" line
            // goes through here too and leaves an entry that no test looks up.
            std::istringstream words(line);
            std::string what, kind;
            int x = 0, y = 0;
            words >> what >> kind >> x >> y;
            points[what + " " + kind] = {x, y};
        }
        close(out);
    }

    static void TearDownTestSuite()
    {
        // The pid is still -1 when the setup returned early, and kill with -1 would signal every
        // process the user may signal.
        if (window > 0) {
            // A stopped process does not act on SIGTERM until it continues.
            kill(window, SIGCONT);
            kill(window, SIGTERM);
            waitpid(window, nullptr, 0);
        }
        delete session;
        session = nullptr;
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << "needs " << skipReason << " (scripts/setup-deps.sh installs them)";
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // The program shows up on the bus a moment after its window.
    static TextCapture::Result firstCapture(int x, int y)
    {
        TextCapture::Result result;
        // Up to 300 tries with 100 ms between them, so at least 30 seconds pass before it gives
        // up. The caller must check found, as the last miss is returned like a hit.
        for (int i = 0; i < 300 && !result.found; ++i) {
            result = TextCapture::wordAtPoint(x, y);
            if (!result.found)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return result;
    }

    static inline std::string skipReason;
    static inline std::string failure;
    static inline X11Session* session = nullptr;
    static inline pid_t window = -1;
    static inline std::map<std::string, std::pair<int, int>> points;
};

TEST_F(TextCaptureOnScreenTest, WordUnderThePointInEachWidget)
{
    const auto first = points.at("word textedit");
    // Without this wait, the rows that expect no word could pass just because the window was not
    // on the bus yet.
    const TextCapture::Result warm = firstCapture(first.first, first.second);
    ASSERT_TRUE(warm.found) << "the fixture window never appeared on the accessibility bus";

    struct Row
    {
        const char* point;
        bool found;
    };
    const Row rows[] = {
        {"word textedit", true},
        {"word lineedit", true},
        {"word plaintext", true},    // cannot hit-test: found through the character boxes
        {"word label", false},       // no accessible text
        {"word toplevel", true},     // the window is itself the text
        {"blank textedit", false},   // the toolkit snaps to a character; the word's box says no
        {"blank lineedit", false},   // the offset at the text's end is never asked for
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.point);
        const auto p = points.at(row.point);
        const TextCapture::Result result = TextCapture::wordAtPoint(p.first, p.second);
        EXPECT_EQ(result.found, row.found);
        if (row.found) {
            EXPECT_EQ(result.word, "gato");
            EXPECT_EQ(result.context, "el <w> negro come pescado");
        }
    }
    // Outside every window.
    EXPECT_FALSE(TextCapture::wordAtPoint(1250, 880).found);
    EXPECT_FALSE(TextCapture::wordAtPoint(-5, 20).found);
}

TEST_F(TextCaptureOnScreenTest, PreferredProcessWinsAndAFrozenOneCostsLittle)
{
    const auto p = points.at("word textedit");
    ASSERT_TRUE(firstCapture(p.first, p.second).found);
    TextCapture::Options options;
    options.preferredPid = static_cast<unsigned long>(window);
    EXPECT_EQ(TextCapture::wordAtPoint(p.first, p.second, options).word, "gato");

    // The stopped window stays on the screen but answers nothing, so wordAtPoint has to give up by
    // itself and report the timeout.
    kill(window, SIGSTOP);
    const auto started = std::chrono::steady_clock::now();
    const TextCapture::Result frozen = TextCapture::wordAtPoint(p.first, p.second);
    const auto spent = std::chrono::steady_clock::now() - started;
    // The window runs again before the checks, so a failed one does not leave it frozen.
    kill(window, SIGCONT);
    EXPECT_FALSE(frozen.found);
    EXPECT_TRUE(frozen.timedOut);
    EXPECT_LT(spent, std::chrono::seconds(3));
}

} // namespace
