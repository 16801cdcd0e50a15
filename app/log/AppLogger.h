#pragma once

#include <QString>

#include <type_traits>

// One named logger of the application log (see AppLog). Every call puts the
// memory prefix in front of the message and writes one line when the level
// is at or above the log's level. Calls never fail towards the caller and
// may come from any thread.
//
// The formatted calls take a format whose %1 and %2 are filled, in one
// pass, with up to two arguments: texts unchanged, whole numbers in decimal.
class AppLogger
{
public:
    enum Level { Trace, Debug, Info, Warn, Error, Fatal };

    AppLogger(bool root, const QString& name);

    const QString& name() const { return m_name; }
    bool isRoot() const { return m_root; }

    void log(Level level, const QString& text);

    template <typename... Args>
    void log(Level level, const char* format, const Args&... args)
    {
        static_assert(sizeof...(Args) <= 2, "a log format takes at most two arguments");
        log(level, fill(format, argumentText(args)...));
    }

    void trace(const QString& text) { log(Trace, text); }
    void debug(const QString& text) { log(Debug, text); }
    void info(const QString& text) { log(Info, text); }
    void warn(const QString& text) { log(Warn, text); }
    void error(const QString& text) { log(Error, text); }
    void fatal(const QString& text) { log(Fatal, text); }

    template <typename... Args> void trace(const char* format, const Args&... args) { log(Trace, format, args...); }
    template <typename... Args> void debug(const char* format, const Args&... args) { log(Debug, format, args...); }
    template <typename... Args> void info(const char* format, const Args&... args) { log(Info, format, args...); }
    template <typename... Args> void warn(const char* format, const Args&... args) { log(Warn, format, args...); }
    template <typename... Args> void error(const char* format, const Args&... args) { log(Error, format, args...); }
    template <typename... Args> void fatal(const char* format, const Args&... args) { log(Fatal, format, args...); }

    // "[KiB mem=<memKiB> inc=<changeKiB><marker>] ", the marker telling how
    // large the change was: " M@++" above 100 MiB, " M@+" above 1 MiB,
    // " M@-" and " M@--" for the same falls, nothing within 1 MiB.
    static QString memoryPrefix(int memKiB, int changeKiB);

private:
    static QString argumentText(const QString& text) { return text; }
    template <typename T, std::enable_if_t<std::is_integral<T>::value, int> = 0>
    static QString argumentText(T number) { return QString::number(number); }
    template <typename T, std::enable_if_t<std::is_enum<T>::value, int> = 0>
    static QString argumentText(T value) { return QString::number(static_cast<std::underlying_type_t<T>>(value)); }

    static QString fill(const char* format);
    static QString fill(const char* format, const QString& first);
    static QString fill(const char* format, const QString& first, const QString& second);

    bool m_root;
    QString m_name;
};
