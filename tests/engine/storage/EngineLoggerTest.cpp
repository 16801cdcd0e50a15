/*
 * Drives the engine's process-wide logger through its free functions and reads the result back
 * from disk. A test writes a logger.conf.xml where it needs one, calls initLogger for a folder,
 * logs through logMessage and then checks the file's text, path, size or mode. Because the logger
 * outlives a single test, the fixture finalizes it before and after, and returns to the old
 * working directory. Thresholds, line layout, rotation, fallback configuration, folders that
 * cannot be written and the user's locale are covered.
 */
#include "EngineLogger.h"
#include "FixtureDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Ascending by number (1, 2, 4, 5, 8, 16, 32), because writtenLevels reports levels in this order
// and is compared with ascending lists.
const int kAllLevels[] = {OVX_LOG_TRACE, OVX_LOG_DEBUG, OVX_LOG_INFO, OVX_LOG_DEFINITIONS,
                          OVX_LOG_WARNING, OVX_LOG_ERROR, OVX_LOG_CRITICAL};

std::string readFile(const std::string& path)
{
    // Binary mode keeps a carriage return visible to LineFormat. A missing file reads as an empty
    // string, which the callers use as "nothing logged".
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& path)
{
    std::vector<std::string> out;
    std::istringstream in(readFile(path));
    // The line feed that ends the last line adds no empty entry, so the size of the result is the
    // number of logged lines.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

long fileSize(const std::string& path)
{
    struct stat st;
    // -1 tells a missing file from an empty one, whose size is 0.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

class EngineLog : public testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        oldCwd = getcwd(cwd, sizeof cwd);
        // A logger left over from an earlier test would still point at that test's folder, and the
        // test of the logger built on first use needs none to exist.
        finalizeLogger();
    }
    void TearDown() override
    {
        finalizeLogger();
        EXPECT_EQ(0, chdir(oldCwd.c_str()));
    }

    void writeConfig(const std::string& folder, const std::string& level,
                     const std::string& filename = "")
    {
        // The temporary stream closes at the end of the statement, so the configuration is on disk
        // before initLogger looks for it. The level goes in as given, blanks and line feeds
        // included; an empty filename leaves the element out.
        std::ofstream(folder + "/logger.conf.xml")
            << "<?xml version=\"1.0\"?>\n<logger>\n  <level>" << level << "</level>\n"
            << (filename.empty() ? "" : "  <filename>" + filename + "</filename>\n")
            << "</logger>\n";
    }

    // Logs one message per level and returns the levels that reached the file.
    std::vector<int> writtenLevels(const std::string& logPath)
    {
        for (int level : kAllLevels)
            logMessage(getLogger(), level, "probe", "level=%d", level);
        std::vector<int> found;
        for (const std::string& line : lines(logPath)) {
            const std::size_t at = line.find("probe:level=");
            // 12 is the length of "probe:level=", so "probe:level=16" yields 16.
            if (at != std::string::npos)
                found.push_back(std::atoi(line.c_str() + at + 12));
        }
        return found;
    }

    FixtureDir folder;
    // Initialized from folder, so it has to stay declared after it.
    const std::string dir = folder.path();
    std::string oldCwd;
};
} // namespace

TEST_F(EngineLog, ParseLevelAndTags)
{
    struct Row { const char* name; int level; const char* tag; };
    // Unknown, misspelt, lower-case and empty names all give 255, the same as OVX_LOG_NONE: a
    // wrong name silences the log instead of opening it.
    const Row rows[] = {
        {"OVX_LOG_TRACE", 1, "* trace * "},
        {"OVX_LOG_DEBUG", 2, "* debug * "},
        {"OVX_LOG_INFO", 4, "* info* "},
        {"OVX_LOG_WARNING", 8, "** warning ** "},
        {"OVX_LOG_ERROR", 16, "*** ERROR *** "},
        {"OVX_LOG_CRITICAL", 32, "*** CRITICAL *** "},
        {"OVX_LOG_DEFINITIONS", 5, ""},
        {"OVX_LOG_ALL", 0, ""},
        {"OVX_LOG_NONE", 255, ""},
        {"", 255, ""},
        {"OVX_LOG_WARN", 255, ""},
        {"ovx_log_info", 255, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.level, parseLogLevel(r.name)) << r.name;
        EXPECT_STREQ(r.tag, levelTag(r.level)) << r.name;
    }
    // Tags belong to exact values, not to bits: 3 would be trace and debug together, yet it has no
    // tag.
    EXPECT_STREQ("", levelTag(3));
}

// Without a configuration the searched words (information and below) stay
// out of the log, and the file is the user's only.
TEST_F(EngineLog, WithoutConfigWarningsAndWorseOnly)
{
    ::umask(022);
    initLogger(dir);
    EXPECT_EQ(dir + "/liborvantis_dict.log", getLogger()->path());
    EXPECT_EQ(OVX_LOG_WARNING, getLogger()->level());
    EXPECT_EQ((std::vector<int>{8, 16, 32}), writtenLevels(dir + "/liborvantis_dict.log"));
    struct stat st;
    ASSERT_EQ(0, ::stat((dir + "/liborvantis_dict.log").c_str(), &st));
    // Under the umask 022 set above, a file created with the usual 0666 would end up as 0644, so
    // 0600 has to come from the logger itself.
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(EngineLog, ConfiguredThresholds)
{
    struct Row { std::string level; std::vector<int> written; };
    // A message passes when its level is at or above the threshold, except for level 5: it is
    // written under OVX_LOG_DEFINITIONS alone, and then nothing else is. Even OVX_LOG_ALL (0)
    // leaves it out.
    const Row rows[] = {
        {"OVX_LOG_DEFINITIONS", {5}},
        {"OVX_LOG_WARNING", {8, 16, 32}},
        {"OVX_LOG_TRACE", {1, 2, 4, 8, 16, 32}},
        {"OVX_LOG_INFO", {4, 8, 16, 32}},
        {"OVX_LOG_ERROR", {16, 32}},
        {"OVX_LOG_CRITICAL", {32}},
        {"OVX_LOG_ALL", {1, 2, 4, 8, 16, 32}},
        {"OVX_LOG_NONE", {}},
        {"", {}},
        {"OVX_LOG_WARNINGS", {}},
        {"\n    OVX_LOG_ERROR\n  ", {16, 32}},   // surrounding blanks are layout
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        const std::string log = dir + "/run.log";
        // The logger appends to an existing file, so the lines of the row before would be counted
        // again.
        std::remove(log.c_str());
        writeConfig(dir, r.level, "run.log");
        initLogger(dir);
        EXPECT_EQ(r.written, writtenLevels(log));
    }
}

TEST_F(EngineLog, LineFormat)
{
    writeConfig(dir, "OVX_LOG_ALL");
    initLogger(dir);
    logMessage(getLogger(), OVX_LOG_ERROR, "Dictionary::findByIndexRaw", "not found [%s] %d",
               "casa", 42);
    logMessage(getLogger(), OVX_LOG_INFO, "search_serialized", "%s", "step");
    const std::string text = readFile(dir + "/liborvantis_dict.log");
    EXPECT_EQ(std::string::npos, text.find('\r'));   // LF line ends
    const std::regex expected(
        "\\[\\d{2}/\\d{2}/\\d{2} \\d{2}h:\\d{2}m:\\d{2}s\\] "
        "\\*\\*\\* ERROR \\*\\*\\* Dictionary::findByIndexRaw:not found \\[casa\\] 42\n"
        "\\[\\d{2}/\\d{2}/\\d{2} \\d{2}h:\\d{2}m:\\d{2}s\\] \\* info\\* search_serialized:step\n");
    // regex_match has to cover the whole text, so a third line or anything after the last line
    // feed fails too.
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(EngineLog, TimestampFields)
{
    // tm_mon counts from 0 and tm_year from 1900: 11 and 113 print as 12 and 13. The second date
    // checks that single digits are padded with a zero.
    std::tm a{};
    a.tm_mday = 31;
    a.tm_mon = 11;
    a.tm_year = 113;
    a.tm_hour = 23;
    a.tm_min = 59;
    a.tm_sec = 59;
    EXPECT_EQ("[31/12/13 23h:59m:59s] ", logTimestamp(a));
    std::tm b{};
    b.tm_mday = 5;
    b.tm_mon = 0;
    b.tm_year = 114;
    b.tm_hour = 8;
    b.tm_min = 7;
    b.tm_sec = 6;
    EXPECT_EQ("[05/01/14 08h:07m:06s] ", logTimestamp(b));

    const std::regex now("\\[\\d{2}/\\d{2}/\\d{2} \\d{2}h:\\d{2}m:\\d{2}s\\] ");
    EXPECT_TRUE(std::regex_match(logTimestamp(), now)) << logTimestamp();
}

TEST_F(EngineLog, LongMessageIsCut)
{
    initLogger(dir);
    const std::string longText(6000, 'x');
    logMessage(getLogger(), OVX_LOG_WARNING, "f", "%s", longText.c_str());
    const std::vector<std::string> got = lines(dir + "/liborvantis_dict.log");
    ASSERT_EQ(1u, got.size());
    const std::size_t at = got[0].find("f:");
    // The 2 skips "f:". Only the message counts against kLogMessageMax; the time, tag and function
    // name come on top of it.
    EXPECT_EQ(kLogMessageMax, got[0].size() - at - 2);
}

TEST_F(EngineLog, ConfiguredFileNameAndCwdFallback)
{
    writeConfig(dir, "OVX_LOG_INFO", "engine.log");
    initLogger(dir);
    EXPECT_EQ(dir + "/engine.log", getLogger()->path());
    EXPECT_EQ(OVX_LOG_INFO, getLogger()->level());

    // No configuration in the log folder: the current directory's one counts,
    // but the file still goes into the log folder.
    const std::string logFolder = dir + "/logs";
    const std::string work = dir + "/work";
    ASSERT_EQ(0, mkdir(logFolder.c_str(), 0700));
    ASSERT_EQ(0, mkdir(work.c_str(), 0700));
    writeConfig(work, "OVX_LOG_ERROR", "fromcwd.log");
    ASSERT_EQ(0, chdir(work.c_str()));
    initLogger(logFolder);
    EXPECT_EQ(logFolder + "/fromcwd.log", getLogger()->path());
    EXPECT_EQ(OVX_LOG_ERROR, getLogger()->level());
}

TEST_F(EngineLog, BadOrIncompleteConfig)
{
    struct Row { const char* name; std::string content; std::string file; int level; };
    // Content that does not parse counts as no configuration at all, hence the warning level and
    // the default name. Well-formed XML with another root does count, but gives no level, hence
    // OVX_LOG_NONE. The binary row passes its length because it starts with a NUL byte.
    const Row rows[] = {
        {"not XML", "<logger><level>OVX_LOG_INFO", "liborvantis_dict.log", OVX_LOG_WARNING},
        {"binary", std::string("\0\xff\xfe", 3), "liborvantis_dict.log", OVX_LOG_WARNING},
        {"no file name", "<logger><level>OVX_LOG_INFO</level></logger>", "liborvantis_dict.log",
         OVX_LOG_INFO},
        {"empty file name", "<logger><level>OVX_LOG_INFO</level><filename/></logger>",
         "liborvantis_dict.log", OVX_LOG_INFO},
        {"other root", "<config><level>OVX_LOG_INFO</level></config>", "liborvantis_dict.log",
         OVX_LOG_NONE},
    };
    for (const Row& r : rows) {
        std::ofstream(dir + "/logger.conf.xml", std::ios::binary | std::ios::trunc) << r.content;
        initLogger(dir);
        EXPECT_EQ(dir + "/" + r.file, getLogger()->path()) << r.name;
        EXPECT_EQ(r.level, getLogger()->level()) << r.name;
    }
}

TEST_F(EngineLog, LoggerBuiltOnFirstUseAndAfterFinalize)
{
    // A logger built without initLogger writes to the current directory, so that has to be the
    // fixture's folder.
    ASSERT_EQ(0, chdir(dir.c_str()));
    logMessage(nullptr, OVX_LOG_WARNING, "early", "before initialize");
    EXPECT_EQ(".//liborvantis_dict.log", getLogger()->path());
    initLogger(dir + "/");
    finalizeLogger();
    logMessage(getLogger(), OVX_LOG_WARNING, "late", "after finalize");
    // Both lines are found in one file: neither initLogger nor finalizeLogger empties it, and the
    // doubled slash in the path makes no difference.
    const std::vector<std::string> got = lines(dir + "/liborvantis_dict.log");
    ASSERT_EQ(2u, got.size());
    EXPECT_NE(std::string::npos, got[0].find("early:before initialize"));
    EXPECT_NE(std::string::npos, got[1].find("late:after finalize"));
}

TEST_F(EngineLog, RotatesPastOneMebibyte)
{
    initLogger(dir);
    const std::string log = dir + "/liborvantis_dict.log";
    const std::string backup = log + ".0";
    // Gives the loop a content to watch: rotation has happened once the backup no longer holds
    // this line.
    std::ofstream(backup) << "old backup\n";

    const std::string chunk(4000, 'r');
    int written = 0;
    const auto rotated = [&] { return readFile(backup) != "old backup\n"; };
    while (!rotated()) {
        logMessage(getLogger(), OVX_LOG_WARNING, "fill", "%05d %s", written++, chunk.c_str());
        // Ends the loop if rotation never comes: 400 lines of 4000 bytes are 1,600,000, well past
        // a mebibyte (1,048,576).
        ASSERT_LT(written, 400);
    }
    // The line that passed the limit went into the backup; no log file yet.
    EXPECT_GT(fileSize(backup), static_cast<long>(kLogRotateSize));
    // The backup exceeds the limit by less than one line: 23 bytes of time, 14 of tag, 5 for
    // "fill:", 4006 of message and a line feed make 4049.
    EXPECT_LT(fileSize(backup), static_cast<long>(kLogRotateSize) + 4100);
    EXPECT_FALSE(exists(log));
    EXPECT_EQ(std::string::npos, readFile(backup).find("old backup"));

    logMessage(getLogger(), OVX_LOG_WARNING, "fresh", "first line");
    const std::vector<std::string> got = lines(log);
    ASSERT_EQ(1u, got.size());
    EXPECT_NE(std::string::npos, got[0].find("fresh:first line"));
}

TEST_F(EngineLog, UnwritableFolderLosesLinesQuietly)
{
    // No folder can be created below a plain file, whatever the user's rights.
    const std::string plainFile = dir + "/not_a_folder";
    std::ofstream(plainFile) << "x";
    for (const std::string& folder : {plainFile + "/sub", std::string("/nonexistent/zelto/log")}) {
        initLogger(folder);
        logMessage(getLogger(), OVX_LOG_CRITICAL, "f", "lost %d", 1);
        writeLogLine("lost too", getLogger(), OVX_LOG_INFO, nullptr);
        EXPECT_FALSE(exists(getLogger()->path()));
    }
    // Has only to return: there is no logger, and so no file to look at.
    writeLogLine("no logger", nullptr, OVX_LOG_INFO, "f");
    writeConfig(dir, "OVX_LOG_ALL");
    initLogger(dir);
    logMessage(getLogger(), OVX_LOG_INFO, nullptr, "no function");
    EXPECT_NE(std::string::npos, readFile(dir + "/liborvantis_dict.log").find("* info* :no function"));
}

TEST_F(EngineLog, NumbersIgnoreTheUserLocale)
{
    // A German locale prints 3,5; the log must not. Built on the fly; skipped
    // where the locale sources are missing.
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8";
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale not loadable";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 3.5);
    // Without this check the test would pass in a locale that prints 3.5 anyway.
    EXPECT_STREQ("3,5", probe);   // the locale is really in force

    initLogger(dir);
    logMessage(getLogger(), OVX_LOG_WARNING, "f", "ratio %.1f of %d", 3.5, 1234567);
    EXPECT_NE(std::string::npos, readFile(dir + "/liborvantis_dict.log").find("ratio 3.5 of 1234567"));
    std::snprintf(probe, sizeof probe, "%.1f", 3.5);
    EXPECT_STREQ("3,5", probe);   // and stays in force for the caller

    // The locale belongs to the whole process, so later tests would otherwise print decimal
    // commas.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}
