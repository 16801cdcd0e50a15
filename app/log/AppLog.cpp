/*
 * Sends the application's log calls through one size-limited file sink. A logger object hands its
 * text to write(), which takes a memory reading, drops messages under the level, picks the spdlog
 * backend under the mutex and writes after releasing it. init() builds the sink and the backends
 * and shutdown() lets them go, while the logger objects outlive both, so the log can be started
 * again. The mutex guards the started flag, the path, the sink, the backends and the logger table;
 * the level, the debug wish and the memory figures are atomics.
 */
#include "log/AppLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <atomic>
#include <cstdio>
#include <memory>

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>

#include "log/PrivateLogSink.h"
#include "log/ProcessMemory.h"

namespace {

// Indexes kSlotNames, the backends and the loggers alike, so the names below must keep this order
// and SlotCount must stay last.
enum Slot { RootSlot, SystemSlot, NetworkSlot, UpdaterSlot, AnalyticsSlot, SlotCount };

const char* const kSlotNames[SlotCount] = { "root", "System", "Network", "Updater", "Analytics" };

std::atomic<int (*)()> memoryProbe { &processPrivateKiB };

// The previous memory reading, replaced in one step by every logging call.
std::atomic<int> previousKiB { 0 };

// Whether the developer overrides ask for debug logging (they say so when
// they load).
std::atomic<bool> debugWanted { false };

spdlog::level::level_enum toSpdlog(AppLogger::Level level)
{
    // Without a default case the compiler can warn about a level that is added but not mapped; a
    // value outside the enum ends up as info.
    switch (level) {
    case AppLogger::Trace:
        return spdlog::level::trace;
    case AppLogger::Debug:
        return spdlog::level::debug;
    case AppLogger::Info:
        return spdlog::level::info;
    case AppLogger::Warn:
        return spdlog::level::warn;
    case AppLogger::Error:
        return spdlog::level::err;
    case AppLogger::Fatal:
        return spdlog::level::critical;
    }
    return spdlog::level::info;
}

// Level names as the log has always written them.
class LevelName : public spdlog::custom_flag_formatter
{
public:
    void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        // Stands for info and for each level the switch does not name.
        const char* name = "INFO";
        switch (message.level) {
        case spdlog::level::trace:
            name = "TRACE";
            break;
        case spdlog::level::debug:
            name = "DEBUG";
            break;
        case spdlog::level::warn:
            name = "WARN";
            break;
        case spdlog::level::err:
            name = "ERROR";
            break;
        case spdlog::level::critical:
            name = "FATAL";
            break;
        default:
            break;
        }
        // The buffer takes a begin and end pointer, so the terminating null stays out of the line.
        dest.append(name, name + std::char_traits<char>::length(name));
    }

    // spdlog clones a pattern formatter together with its custom flags, so the flag must be able
    // to copy itself.
    std::unique_ptr<custom_flag_formatter> clone() const override
    {
        return spdlog::details::make_unique<LevelName>();
    }
};

} // namespace

struct AppLog::Private
{
    // Mutable because the const getters lock it too. It is not recursive: nothing may log while
    // holding it.
    mutable QMutex mutex;
    bool initialized = false;
    QString filePath;
    std::atomic<int> level { AppLogger::Debug };
    std::shared_ptr<PrivateLogSink> sink;
    // Empty before init(), after shutdown() and when the opening threw; write() then drops the
    // message.
    std::shared_ptr<spdlog::logger> backends[SlotCount];
    // Made on first demand or by init(), and kept through shutdown() because callers hold the bare
    // pointers.
    AppLogger* loggers[SlotCount] = {};
};

AppLog* AppLog::instance()
{
    // Never deleted: threads may still log while the process exits.
    static AppLog* log = new AppLog;
    return log;
}

AppLog::AppLog()
    : d(new Private)
{
}

AppLog::~AppLog()
{
    for (AppLogger* logger : d->loggers)
        delete logger;
    delete d;
}

void AppLog::setMemoryProbe(int (*probe)())
{
    memoryProbe.store(probe ? probe : &processPrivateKiB);
}

void AppLog::init(const QString& folder, qint64 maxFileSize)
{
    QString replaced;
    {
        QMutexLocker lock(&d->mutex);
        if (d->initialized)
            return;
        // Set before the file is opened, so a start that fails still counts as started: init()
        // tries again only after a shutdown().
        d->initialized = true;
        d->sink.reset();
        for (auto& backend : d->backends)
            backend.reset();

        const QString path = QFileInfo(QDir(folder), QStringLiteral("zelto.log")).filePath();
        try {
            // The log holds what the user searched: its files are the
            // user's only, and nothing else at its name is written through.
            auto sink = std::make_shared<PrivateLogSink>(
                QFile::encodeName(path).toStdString(),
                static_cast<std::size_t>(maxFileSize > 0 ? maxFileSize : DefaultMaxFileSize));
            auto formatter = std::make_unique<spdlog::pattern_formatter>();
            // The flag has to be known before set_pattern() compiles the pattern, or "%*" would
            // not reach LevelName.
            formatter->add_flag<LevelName>('*').set_pattern("%Y-%m-%d %H:%M:%S.%e [%t] %* %n - %v");
            sink->set_formatter(std::move(formatter));
            for (int slot = 0; slot < SlotCount; ++slot) {
                auto backend = std::make_shared<spdlog::logger>(kSlotNames[slot], sink);
                // The backends let everything pass because write() has already compared the level;
                // a second threshold here would ignore setLevel().
                backend->set_level(spdlog::level::trace);
                // Flushes after each line, so that the last lines before a crash have left the
                // process's buffer.
                backend->flush_on(spdlog::level::trace);
                d->backends[slot] = backend;
            }
            // Published only once all backends exist; if anything above throws, the sink stays
            // null.
            d->sink = sink;
            d->filePath = path;
            replaced = QString::fromStdString(sink->replacedAtOpen());
        } catch (const std::exception& failure) {
            // The log cannot report on itself; messages go nowhere.
            std::fprintf(stderr, "zelto: cannot open the log file %s: %s\n",
                         QFile::encodeName(path).constData(), failure.what());
            for (auto& backend : d->backends)
                backend.reset();
        }
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (!d->loggers[slot])
                d->loggers[slot] = new AppLogger(slot == RootSlot, QString::fromLatin1(kSlotNames[slot]));
        }
    }
    // Logged after the lock is released, since info() comes back through system() and write(),
    // which take the same mutex.
    system()->info(QStringLiteral("Logger initialized on path: ") + folder);
    if (!replaced.isEmpty())
        system()->warn(QStringLiteral("%1 was %2; a new log was started in its place").arg(filePath(), replaced));
}

void AppLog::shutdown()
{
    std::shared_ptr<PrivateLogSink> sink;
    {
        QMutexLocker lock(&d->mutex);
        if (!d->initialized)
            return;
        d->initialized = false;
        d->filePath.clear();
        for (auto& backend : d->backends)
            backend.reset();
        // Moved out under the lock and flushed after it, so that file work does not hold up other
        // threads' calls. A write() that already took its backend still holds the sink and can
        // finish its line.
        sink.swap(d->sink);
    }
    if (sink)
        sink->flush();
    // The file closes once the last writer lets go of the sink.
}

void AppLog::setDebugWanted(bool wanted)
{
    // Only remembers the wish; the level changes at the next applyLevel().
    debugWanted = wanted;
}

void AppLog::applyLevel()
{
    setLevel(debugWanted ? AppLogger::Debug : AppLogger::Info);
}

bool AppLog::isInitialized() const
{
    QMutexLocker lock(&d->mutex);
    return d->initialized;
}

QString AppLog::filePath() const
{
    QMutexLocker lock(&d->mutex);
    return d->filePath;
}

void AppLog::setLevel(AppLogger::Level level)
{
    d->level.store(level);
}

AppLogger::Level AppLog::level() const
{
    return static_cast<AppLogger::Level>(d->level.load());
}

AppLogger* AppLog::logger(int slot)
{
    QMutexLocker lock(&d->mutex);
    // Also serves callers that come before init(), which then keeps the object made here.
    if (!d->loggers[slot])
        d->loggers[slot] = new AppLogger(slot == RootSlot, QString::fromLatin1(kSlotNames[slot]));
    return d->loggers[slot];
}

AppLogger* AppLog::root()
{
    return logger(RootSlot);
}

AppLogger* AppLog::system()
{
    return logger(SystemSlot);
}

AppLogger* AppLog::network()
{
    return logger(NetworkSlot);
}

AppLogger* AppLog::updater()
{
    return logger(UpdaterSlot);
}

AppLogger* AppLog::analytics()
{
    return logger(AnalyticsSlot);
}

void AppLog::write(const AppLogger& logger, AppLogger::Level level, const QString& message)
{
    // The reading moves on every call, also for messages that are dropped.
    int (*probe)() = memoryProbe.load();
    const int current = probe();
    // The exchange hands each reading to exactly one later call as its predecessor, even when
    // threads log at once. A reading of 7000 after 5000 gives 2000; the first call compares with
    // 0, so its change is the whole reading.
    const int change = current - previousKiB.exchange(current);

    if (level < d->level.load())
        return;
    std::shared_ptr<spdlog::logger> backend;
    {
        QMutexLocker lock(&d->mutex);
        if (!d->initialized || !d->sink)
            return;
        for (int slot = 0; slot < SlotCount; ++slot) {
            // A root logger takes the root slot whatever its name is; the others are matched by
            // name.
            if (logger.isRoot() ? slot == RootSlot : logger.name() == QLatin1String(kSlotNames[slot]))
                backend = d->backends[slot];
        }
        if (!backend) {
            // A logger of another name shares the file.
            backend = std::make_shared<spdlog::logger>(logger.name().toStdString(), d->sink);
            backend->set_level(spdlog::level::trace);
            backend->flush_on(spdlog::level::trace);
        }
    }
    // The shared pointer keeps the backend and its sink alive if shutdown() runs meanwhile. The
    // text goes in as a finished string, so braces in a message are not read as format fields.
    const QByteArray text = (AppLogger::memoryPrefix(current, change) + message).toUtf8();
    backend->log(toSpdlog(level), spdlog::string_view_t(text.constData(), static_cast<size_t>(text.size())));
}
