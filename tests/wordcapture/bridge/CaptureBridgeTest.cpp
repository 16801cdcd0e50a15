/*
 * Drives the capture bridge through CaptureText, mostly with a component that answers from a
 * script, and once with a real window. A test writes the script, loads a private copy of the
 * bridge from a BridgeFolder and calls captureText with a point and two string variables.
 * Environment variables set by the fixture lead the component to the script and to the record of
 * what it was asked. Passing the same variables back frees the strings they hold, so a variable
 * must start out null.
 */
#include <gtest/gtest.h>

#include "X11Session.h"
#include "Utf16.h"

#include <dlfcn.h>
#include <sanitizer/asan_interface.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

// The accessibility and X libraries keep allocations for the life of the
// process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer calls this hook by name; a leak:x line hides leaks whose call stack mentions
    // x.
    return "leak:libatspi\nleak:libglib\nleak:libgobject\nleak:libgio\nleak:libdbus\nleak:libX11\n";
}

namespace fs = std::filesystem;

namespace {

// The component and the libraries it loads stay mapped after the bridges
// that load it are gone, so that what they keep is told apart from a leak.
const bool componentPinned = [] {
    // Runs before main as a static initialiser; RTLD_NODELETE keeps the library mapped even when
    // later handles to it are closed.
    return dlopen(ZELTO_PROGRAM_DIR "/WordCapture/libWCaptureX.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
}();

} // namespace

namespace {

using CaptureTextFn = unsigned char (*)(int, int, char16_t**, char16_t**);

const std::string kComponent = ZELTO_PROGRAM_DIR "/WordCapture/libWCaptureX.so";

// A program folder of its own per test: a fresh copy of the bridge (so its
// process-wide state starts anew) and, unless told otherwise, the component
// in WordCapture beside it.
class BridgeFolder
{
public:
    // Partial links another library in under the component's name; None leaves the WordCapture
    // folder out.
    enum Component { Real, Partial, None };

    explicit BridgeFolder(Component component = Real)
    {
        char pattern[] = "/tmp/zelto-bridge-XXXXXX";
        m_dir = mkdtemp(pattern);
        // A copy and not a link: the loader knows a library by its file, and a link to one already
        // loaded would bring back the same globals.
        fs::copy_file(ZELTO_ASAN_BRIDGE, m_dir / "libCaptureBridge.so");
        if (component != None)
            installComponent(component == Real ? kComponent : std::string(ZELTO_PARTIAL_COMPONENT));
        m_handle = dlopen((m_dir / "libCaptureBridge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle)
            captureText = reinterpret_cast<CaptureTextFn>(dlsym(m_handle, "CaptureText"));
    }

    ~BridgeFolder()
    {
        if (m_handle)
            dlclose(m_handle);
        // The error_code overload keeps remove_all from throwing out of a destructor.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    void installComponent(const std::string& library)
    {
        fs::create_directories(m_dir / "WordCapture");
        fs::create_symlink(library, m_dir / "WordCapture" / "libWCaptureX.so");
    }

    CaptureTextFn captureText = nullptr;

private:
    fs::path m_dir;
    void* m_handle = nullptr;
};

// The component answers from a script; every capture's input is recorded.
class CaptureBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zelto-wcapture-XXXXXX";
        m_dir = mkdtemp(pattern);
        m_script = m_dir / "script";
        m_record = m_dir / "record";
        setenv("ZELTO_WCAPTURE_SCRIPT", m_script.c_str(), 1);
        setenv("ZELTO_WCAPTURE_RECORD", m_record.c_str(), 1);
        // No X display: the window handed to the component is 0.
        unsetenv("DISPLAY");
    }

    void TearDown() override
    {
        unsetenv("ZELTO_WCAPTURE_SCRIPT");
        unsetenv("ZELTO_WCAPTURE_RECORD");
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Replaces the script and drops the record, so recorded() covers just the captures from here
    // on. The temporary stream is closed at the end of its statement, which writes the text out
    // before the next call.
    void script(const std::string& lines)
    {
        std::ofstream(m_script) << lines;
        fs::remove(m_record);
    }

    std::vector<std::string> recorded() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path m_dir, m_script, m_record;
};

TEST_F(CaptureBridgeTest, WordAndContextFromTheComponentsAnswers)
{
    const std::string longLeft(50000, 'a'), longRight(49990, 'b');
    struct Row
    {
        const char* what;
        std::string script;
        std::u16string word, context;
    };
    // A script line holds, between tabs, the options it answers to, the word, the text to its
    // left, the text to its right and the whole text; "-" as the word means nothing found. The
    // context is the whole text with <w> put in where left, word and right stand together, so "la
    // casa blanca y la casa blanca" gives "la <w> blanca y la <w> blanca". Without a whole text,
    // or on the second attempt, it is just left, <w> and right.
    const Row rows[] = {
        {"whole text holds the phrase once", "0x43\tcasa\tla \t blanca\tla casa blanca es\n", u"casa",
         u"la <w> blanca es"},
        {"twice", "0x43\tcasa\tla \t blanca\tla casa blanca y la casa blanca\n", u"casa",
         u"la <w> blanca y la <w> blanca"},
        {"no whole text", "0x43\tcasa\tla \t blanca\t\n", u"casa", u"la <w> blanca"},
        {"marks trimmed into the context", "0x43\t\u00ABgato\u00BB\tel \t negro\tel \u00ABgato\u00BB negro\n",
         u"gato", u"el \u00AB<w>\u00BB negro"},
        {"start of the text", "0x43\tgato\t\t negro\tgato negro\n", u"gato", u"<w> negro"},
        {"end of the text", "0x43\tgato\tel \t\tel gato\n", u"gato", u"el <w>"},
        {"em dash is a word", "0x43\t\u2014\ta \t b\ta \u2014 b\n", u"\u2014", u"a <w> b"},
        {"first attempt finds nothing: the second's texts, never its whole text",
         "0x43\t-\n0x143\tgato\tel \t negro\tel gato negro come\n", u"gato", u"el <w> negro"},
        {"first attempt's word is empty", "0x43\t\tx\ty\tz\n0x143\tperro\tun \t\\tgrande\n", u"perro",
         u"un <w>\tgrande"},
        {"long texts", "0x43\tgato\t" + longLeft + " \t " + longRight + "\t" + longLeft + " gato " + longRight + "\n",
         u"gato", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        script(row.script);
        BridgeFolder folder;
        ASSERT_TRUE(folder.captureText);
        char16_t* word = nullptr;
        char16_t* context = nullptr;
        // The return value is 0 whether or not a word was found; the answer is in the two
        // pointers.
        EXPECT_EQ(folder.captureText(10, 20, &word, &context), 0);
        ASSERT_TRUE(word && context);
        EXPECT_EQ(utf8(word), utf8(row.word));
        // An empty expected context marks the long row, where just the length is compared: 50000
        // letters, the five characters of " <w> " and 49990 letters.
        if (!row.context.empty())
            EXPECT_EQ(utf8(context), utf8(row.context));
        else
            EXPECT_EQ(std::u16string(context).size(), 50000u + 5 + 49990u);
        // The bridge frees its strings: handing them back with a point that
        // finds nothing leaves the variables null.
        script("*\t-\n");
        folder.captureText(10, 20, &word, &context);
        EXPECT_EQ(word, nullptr);
        EXPECT_EQ(context, nullptr);
    }
}

TEST_F(CaptureBridgeTest, NoWordLeavesBothNull)
{
    struct Row
    {
        const char* what;
        const char* script;
        size_t captures;
    };
    // The count tells whether a second attempt was made. It follows when the first finds nothing,
    // but not when the first finds a word made only of marks, or when the capture or one of its
    // getters fails.
    const Row rows[] = {
        {"nothing under the point", "*\t-\n", 2},
        {"no line answers", "0x99\tgato\ta\tb\n", 2},
        {"only marks", "0x43\t--\tel \t negro\n0x143\tgato\ta\tb\n", 1},
        {"only quotes", "0x43\t\"\u00AB\u00BB'\t\t\n", 1},
        {"the capture fails: no second attempt", "0x43\t!fail\n0x143\tgato\ta\tb\n", 1},
        {"a getter fails", "0x43\tgato\ta\tb\tc\tfail=whole\n", 1},
        {"a getter of the second attempt fails", "0x43\t-\n0x143\tgato\ta\tb\tc\tfail=after\n", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        script(row.script);
        BridgeFolder folder;
        ASSERT_TRUE(folder.captureText);
        char16_t* word = nullptr;
        char16_t* context = nullptr;
        EXPECT_EQ(folder.captureText(1, 2, &word, &context), 0);
        EXPECT_EQ(word, nullptr);
        EXPECT_EQ(context, nullptr);
        EXPECT_EQ(recorded().size(), row.captures);
    }
}

TEST_F(CaptureBridgeTest, TheComponentGetsTheValuesUnchanged)
{
    // Both attempts come up empty, so both get recorded.
    script("0x43\t-\n0x143\t-\n");
    BridgeFolder folder;
    char16_t* word = nullptr;
    char16_t* context = nullptr;
    folder.captureText(-7, 1234, &word, &context);
    // UTF-16 code units in hex, compared as text, so order and repeats matter: 002F, 0028 and 0029
    // occur twice.
    const std::string delimiters =
        "002E,002C,0021,0024,0025,0026,002F,0028,0029,003A,003B,000A,0009,005B,005D,0028,0029,005C,002F,0027,0022,"
        "0020,00AB,00BB,007B,007D,007C,00A9,00AE,2018,2019,201A,201B,201C,201D,201E,2026,203C,00A1,003F,00B6,007E,"
        "003C,003D,003E,00AC,00AD,005F,00BF,00A0,002A,0040,0023,002B,005E,2022";
    const std::string languages = "0073,0070,0061,0063,0061,0074,0065,006E,0067";   // "spacateng"
    const std::string common = "window=0 start=-7,1234 end=-7,1234 a=5 b=5 options=";
    const std::vector<std::string> expected = {
        common + "0x43 delimiters=" + delimiters + " languages=" + languages,
        common + "0x143 delimiters=" + delimiters + " languages=" + languages,
    };
    EXPECT_EQ(recorded(), expected);
}

TEST_F(CaptureBridgeTest, EachCallFreesTheStringsHandedBack)
{
    script("*\tgato\tel \t negro\n");
    BridgeFolder folder;
    char16_t* word = nullptr;
    char16_t* context = nullptr;
    folder.captureText(1, 1, &word, &context);
    ASSERT_TRUE(word && context);
    // Kept only as addresses to ask about; reading through them after the next call would be a use
    // after free.
    char16_t* firstWord = word;
    char16_t* firstContext = context;

    // The same variables again: the earlier strings are freed.
    folder.captureText(1, 1, &word, &context);
    ASSERT_TRUE(word && context);
    // AddressSanitizer poisons freed memory and holds it back from reuse for a while, so a freed
    // string can be told from a live one.
    EXPECT_TRUE(__asan_address_is_poisoned(firstWord));
    EXPECT_TRUE(__asan_address_is_poisoned(firstContext));
    EXPECT_EQ(utf8(word), "gato");

    // Fresh null variables: the earlier strings stay the caller's.
    char16_t* otherWord = nullptr;
    char16_t* otherContext = nullptr;
    folder.captureText(1, 1, &otherWord, &otherContext);
    EXPECT_FALSE(__asan_address_is_poisoned(word));
    EXPECT_EQ(utf8(context), "el <w> negro");
    EXPECT_EQ(utf8(otherContext), "el <w> negro");

    // Null addresses: nothing to write to, nothing written.
    EXPECT_EQ(folder.captureText(1, 1, nullptr, &otherContext), 0);
    // Although no word variable was given, the string in otherContext was still freed and the
    // variable cleared.
    EXPECT_EQ(otherContext, nullptr);

    // From here the calls hand back whatever is still held. A word and a context need not come
    // from the same call: otherWord travels with context. With the script finding nothing, the
    // last two calls free the rest, so no string is left for the leak check to find.
    folder.captureText(1, 1, &word, &context);
    folder.captureText(1, 1, &otherWord, &context);
    script("*\t-\n");
    folder.captureText(1, 1, &word, &context);
    folder.captureText(1, 1, &otherWord, &otherContext);
    EXPECT_EQ(word, nullptr);
    EXPECT_EQ(otherWord, nullptr);
}

TEST_F(CaptureBridgeTest, MissingOrIncompleteComponentGivesNothing)
{
    script("*\tgato\tel \t negro\n");
    char16_t* word = nullptr;
    char16_t* context = nullptr;
    {
        BridgeFolder folder(BridgeFolder::Partial);
        ASSERT_TRUE(folder.captureText);
        folder.captureText(1, 1, &word, &context);
        EXPECT_EQ(word, nullptr);
    }
    BridgeFolder folder(BridgeFolder::None);
    ASSERT_TRUE(folder.captureText);
    folder.captureText(1, 1, &word, &context);
    EXPECT_EQ(word, nullptr);
    EXPECT_EQ(context, nullptr);
    // Installed later, the component is found by the next call.
    folder.installComponent(kComponent);
    folder.captureText(1, 1, &word, &context);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(utf8(word), "gato");
    // A missing address still lets the other string go.
    folder.captureText(1, 1, &word, nullptr);
    EXPECT_EQ(word, nullptr);
    // With nothing to find, the next call does no more than free the context left over from above.
    script("*\t-\n");
    folder.captureText(1, 1, &word, &context);
    EXPECT_EQ(context, nullptr);
}

// ---- a real window under Xvfb with the accessibility bus ---------------------

TEST(CaptureBridgeOnScreenTest, CapturesTheWordOfARealWindow)
{
    const std::string missing = X11Session::missingTools(true, false);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (scripts/setup-deps.sh installs them)";
    // Without a script the component captures for real instead of replaying answers.
    unsetenv("ZELTO_WCAPTURE_SCRIPT");
    X11Session session;
    ASSERT_TRUE(session.start(true)) << "the X server or the session bus did not start";
    int out = -1;
    const pid_t window = X11Session::spawn({ZELTO_BIN_DIR "/zelto_capture_fixture_window"}, -1, false, &out);
    std::map<std::string, std::pair<int, int>> points;
    // The window prints one line per point, such as "word textedit 120 80", which is stored under
    // "word textedit", and then "ready". An empty line here means the window gave no usable
    // answer.
    for (std::string line; (line = X11Session::readLine(out, 30000)) != "ready";) {
        ASSERT_FALSE(line.empty()) << "the fixture window did not start";
        std::istringstream words(line);
        std::string what, kind;
        int x = 0, y = 0;
        words >> what >> kind >> x >> y;
        points[what + " " + kind] = {x, y};
    }
    close(out);

    {
        BridgeFolder folder;
        ASSERT_TRUE(folder.captureText);
        char16_t* word = nullptr;
        char16_t* context = nullptr;
        const auto p = points.at("word textedit");
        // The program shows up on the bus a moment after its window.
        for (int i = 0; i < 300 && !word; ++i) {
            folder.captureText(p.first, p.second, &word, &context);
            if (!word)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_NE(word, nullptr) << "the fixture window never appeared on the accessibility bus";
        EXPECT_EQ(utf8(word), "gato");
        EXPECT_EQ(utf8(context), "el <w> negro come pescado");

        const auto line = points.at("word lineedit");
        folder.captureText(line.first, line.second, &word, &context);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(utf8(word), "gato");

        // A point off the text must clear both variables, which also frees the last strings.
        const auto blank = points.at("blank textedit");
        folder.captureText(blank.first, blank.second, &word, &context);
        EXPECT_EQ(word, nullptr);
        EXPECT_EQ(context, nullptr);
    }
    // The block above has ended, so the bridge is unloaded before the window goes; waitpid then
    // reaps the child.
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
}

} // namespace
