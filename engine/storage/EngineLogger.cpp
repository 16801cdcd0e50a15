#include "EngineLogger.h"

#include "DecimalText.h"
#include "OwnFileReader.h"
#include "OwnLogFile.h"
#include "StringUtils.h"

#include <pugixml.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
const char kConfigName[] = "logger.conf.xml";
const char kDefaultLogName[] = "liborvantis_dict.log";
// The configuration is a few lines.
const std::size_t kMaxConfigBytes = 1 << 20;

EngineLogger* g_logger = nullptr;

// Levels written only when the threshold is exactly that level. Asked at
// every log call, also those that write nothing.
constexpr int kSpecialLevels[] = {OVX_LOG_DEFINITIONS};

bool isSpecial(int level)
{
    for (int special : kSpecialLevels)
        if (special == level)
            return true;
    return false;
}

bool accepts(int threshold, int level)
{
    if (isSpecial(threshold))
        return level == threshold;
    return threshold != OVX_LOG_NONE && !isSpecial(level) && level >= threshold;
}
} // namespace

EngineLogger::EngineLogger(std::string path, int level)
    : m_path(std::move(path))
    , m_level(level)
{
}

void initLogger(const std::string& folder)
{
    loadLoggerConfig(folder);
}

EngineLogger* getLogger()
{
    if (g_logger == nullptr)
        loadLoggerConfig("./");
    return g_logger;
}

void finalizeLogger()
{
    delete g_logger;
    g_logger = nullptr;
}

void loadLoggerConfig(const std::string& folderIn)
{
    finalizeLogger();
    // An empty folder would put the files at the file-system root.
    const std::string folder = folderIn.empty() ? std::string(".") : folderIn;

    // Whatever is at the name in the folder counts: a FIFO or a folder
    // there is told below, not passed over for the working directory's.
    std::string configPath = folder + "/" + kConfigName;
    struct stat there;
    if (::lstat(configPath.c_str(), &there) != 0)
        configPath = kConfigName;

    std::string fileName = kDefaultLogName;
    // Without a configuration only warnings and worse: the lower levels
    // carry every searched word and its context.
    int level = OVX_LOG_WARNING;
    pugi::xml_document doc;
    std::string text;
    std::string why;
    const OwnFileReader::Status read = OwnFileReader::read(configPath, text, kMaxConfigBytes, true, &why);
    // No logger yet to tell: a configuration that is no regular file is
    // said on standard error and taken as absent.
    if (read != OwnFileReader::Status::Read && read != OwnFileReader::Status::Missing)
        std::fprintf(stderr, "engine log configuration %s not read (%s)\n", configPath.c_str(), why.c_str());
    if (read == OwnFileReader::Status::Read && doc.load_buffer(text.data(), text.size())) {
        const auto textOf = [&doc](const char* xpath) {
            return StringUtils::trim(doc.select_node(xpath).node().text().get());
        };
        level = parseLogLevel(textOf("/logger/level"));
        // Without a file name the lines would go nowhere; keep the default.
        const std::string configured = textOf("/logger/filename");
        if (!configured.empty())
            fileName = configured;
    }
    g_logger = new EngineLogger(folder + "/" + fileName, level);
}

int parseLogLevel(const std::string& name)
{
    static const std::pair<const char*, int> names[] = {
        {"OVX_LOG_TRACE", OVX_LOG_TRACE},     {"OVX_LOG_DEBUG", OVX_LOG_DEBUG},
        {"OVX_LOG_INFO", OVX_LOG_INFO},       {"OVX_LOG_WARNING", OVX_LOG_WARNING},
        {"OVX_LOG_ERROR", OVX_LOG_ERROR},     {"OVX_LOG_CRITICAL", OVX_LOG_CRITICAL},
        {"OVX_LOG_DEFINITIONS", OVX_LOG_DEFINITIONS}, {"OVX_LOG_ALL", OVX_LOG_ALL},
        {"OVX_LOG_NONE", OVX_LOG_NONE},
    };
    for (const auto& n : names)
        if (name == n.first)
            return n.second;
    return OVX_LOG_NONE;
}

const char* levelTag(int level)
{
    switch (level) {
    case OVX_LOG_TRACE:
        return "* trace * ";
    case OVX_LOG_DEBUG:
        return "* debug * ";
    case OVX_LOG_INFO:
        return "* info* ";
    case OVX_LOG_WARNING:
        return "** warning ** ";
    case OVX_LOG_ERROR:
        return "*** ERROR *** ";
    case OVX_LOG_CRITICAL:
        return "*** CRITICAL *** ";
    default:
        return "";
    }
}

std::string logTimestamp(const std::tm& when)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "[%02d/%02d/%02d %02dh:%02dm:%02ds] ", when.tm_mday,
                  when.tm_mon + 1, when.tm_year - 100, when.tm_hour, when.tm_min, when.tm_sec);
    return buffer;
}

std::string logTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return logTimestamp(local);
}

void writeLogLine(const std::string& message, EngineLogger* logger, int level,
                  const char* function)
{
    if (logger == nullptr)
        return;
    std::string line = logTimestamp();
    line += levelTag(level);
    line += function != nullptr ? function : "";
    line += ':';
    line += message;
    line += '\n';

    const std::string& path = logger->path();
    // The lines hold what the user searched: the file is the user's only,
    // and nothing else at its name is written through.
    const OwnLogFile::Opened opened = OwnLogFile::openForAppend(path, 0600);
    std::FILE* file = opened.fd >= 0 ? fdopen(opened.fd, "a") : nullptr;
    if (file == nullptr) {
        if (opened.fd >= 0)
            ::close(opened.fd);
        // An unwritable log loses the line, and says so once.
        if (logger->tellOnce())
            std::fprintf(stderr, "engine log %s not written (%s)\n", path.c_str(),
                         opened.why.empty() ? std::strerror(errno) : opened.why.c_str());
        return;
    }
    if (!opened.replaced.empty()) {
        const std::string note = logTimestamp() + levelTag(OVX_LOG_WARNING) + "writeLogLine:" + path + " was "
                                 + opened.replaced + "; a new log was started in its place\n";
        std::fwrite(note.data(), 1, note.size(), file);
    }
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
    struct stat st;
    const bool sized = fstat(fileno(file), &st) == 0;
    std::fclose(file);

    if (sized && static_cast<std::size_t>(st.st_size) > kLogRotateSize) {
        const std::string backup = path + ".0";
        std::remove(backup.c_str());
        std::rename(path.c_str(), backup.c_str());
        std::remove(path.c_str());
    }
}

void logMessage(EngineLogger* logger, int level, const char* function, const char* format, ...)
{
    if (logger == nullptr)
        logger = getLogger();
    if (format == nullptr || !accepts(logger->level(), level))
        return;

    char buffer[kLogMessageMax + 1];
    // The application sets the user's locale; log lines keep "3.5", not "3,5".
    const locale_t c = DecimalText::cLocale();
    const locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0)
        buffer[0] = '\0';
    va_end(args);
    if (c)
        uselocale(previous);

    writeLogLine(buffer, logger, level, function);
}

bool logAccepts(int level)
{
    return accepts(getLogger()->level(), level);
}

void logFramed(const char* function, const char* title, std::size_t width)
{
    if (!logAccepts(OVX_LOG_INFO))
        return;
    const std::string rule(width, '=');
    logMessage(getLogger(), OVX_LOG_INFO, function, "%s", rule.c_str());
    logMessage(getLogger(), OVX_LOG_INFO, function, "%s", title);
    logMessage(getLogger(), OVX_LOG_INFO, function, "%s", rule.c_str());
}

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}
