#pragma once

#include <atomic>
#include <cstddef>
#include <ctime>
#include <string>

// Levels of the engine log. OVX_LOG_DEFINITIONS is special: it is written
// only when the threshold is exactly that level.
enum OvxLogLevel : int {
    OVX_LOG_ALL = 0,
    OVX_LOG_TRACE = 1,
    OVX_LOG_DEBUG = 2,
    OVX_LOG_INFO = 4,
    OVX_LOG_DEFINITIONS = 5,
    OVX_LOG_WARNING = 8,
    OVX_LOG_ERROR = 16,
    OVX_LOG_CRITICAL = 32,
    OVX_LOG_NONE = 255,
};

// The engine's own text log: a file path and a level threshold.
class EngineLogger
{
public:
    EngineLogger(std::string path, int level);

    const std::string& path() const { return m_path; }
    int level() const { return m_level; }
    // True the first time only: a log that cannot be written is told once.
    bool tellOnce() { return !m_told.exchange(true); }

private:
    std::string m_path;
    int m_level;
    std::atomic<bool> m_told{false};
};

// The file rolls over into "<path>.0" once it passes this size.
constexpr std::size_t kLogRotateSize = 1048576;
// Longer messages are cut to this many bytes.
constexpr std::size_t kLogMessageMax = 5119;

// Rebuilds the process-wide logger from folder (its logger.conf.xml).
void initLogger(const std::string& folder);
// The process-wide logger, built for the folder "./" when there is none.
EngineLogger* getLogger();
// Deletes the process-wide logger; the next log call builds a new one.
void finalizeLogger();

// Filters by level, formats (always with the C locale) and appends one line.
// A null logger means getLogger().
void logMessage(EngineLogger* logger, int level, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// True when the process-wide logger writes lines of `level`: callers check
// it before building a costly message.
bool logAccepts(int level);

// Logs `title` at OVX_LOG_INFO between two rules of `width` '=' signs.
void logFramed(const char* function, const char* title, std::size_t width);
// "true" or "false", as the log writes a flag.
const char* yesNo(bool value);

void loadLoggerConfig(const std::string& folder);
int parseLogLevel(const std::string& name);
const char* levelTag(int level);
// "[dd/mm/yy HHh:MMm:SSs] " for now (local time) or for a given time.
std::string logTimestamp();
std::string logTimestamp(const std::tm& when);
void writeLogLine(const std::string& message, EngineLogger* logger, int level,
                  const char* function);
