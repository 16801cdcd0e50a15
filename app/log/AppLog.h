#pragma once

#include <QtGlobal>

#include "log/AppLogger.h"

class QString;

// The application log: one rolling file "zelto.log" in the data folder and
// the named loggers "System", "Network", "Updater" and "Analytics" (and
// the root logger) that every part of the application writes through.
//
// Lines read: date and time, [thread], LEVEL, logger name, " - ", message;
// each message starts with the memory prefix (AppLogger::memoryPrefix).
// When the file passes its size limit it becomes the one backup file
// "zelto.1.log" and a new file starts.
//
// Searched and captured texts (words, contexts) are the user's own: they go
// to debug() only, which the shipped level (INFO) drops.
//
// Messages before init() and after shutdown() go nowhere. The getters work
// at any time and from any thread; the logger objects live until the
// process ends, so a pointer to one never dangles.
class AppLog
{
public:
    static constexpr qint64 DefaultMaxFileSize = 10485760;   // 10 MiB

    static AppLog* instance();

    // Starts writing to "zelto.log" in `folder` (appending); does nothing
    // when already started.
    void init(const QString& folder, qint64 maxFileSize = DefaultMaxFileSize);
    // Whether the developer overrides ask for debug logging; they tell the
    // log each time they load.
    void setDebugWanted(bool wanted);
    // DEBUG when the developer overrides ask for debug logging, else INFO.
    void applyLevel();
    // Stops writing and closes the file; does nothing when not started.
    void shutdown();

    bool isInitialized() const;
    // The path of the current log file; empty when not started.
    QString filePath() const;

    // The level below which messages are dropped; DEBUG until applyLevel().
    void setLevel(AppLogger::Level level);
    AppLogger::Level level() const;

    AppLogger* root();
    AppLogger* system();
    AppLogger* network();
    AppLogger* updater();
    AppLogger* analytics();

    // Where the memory prefix takes its reading (processPrivateKiB unless
    // replaced; null restores it). For tests.
    static void setMemoryProbe(int (*probe)());

private:
    friend class AppLogger;

    AppLog();
    ~AppLog();
    AppLog(const AppLog&) = delete;
    AppLog& operator=(const AppLog&) = delete;

    AppLogger* logger(int slot);
    void write(const AppLogger& logger, AppLogger::Level level, const QString& message);

    struct Private;
    Private* d;
};
