#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "log/AppLog.h"

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The application log written into a folder of the test's own, read back
// as the messages of its lines (the part after the memory prefix).
class LogLines
{
public:
    LogLines()
    {
        AppLog::instance()->shutdown();
        AppLog::instance()->setLevel(AppLogger::Debug);
        AppLog::instance()->init(m_dir.path());
        m_skip = all().size();   // the log's own opening lines
    }
    ~LogLines() { AppLog::instance()->shutdown(); }

    QStringList messages() const { return all().mid(m_skip); }

    int count(const QString& message) const { return messages().count(message); }
    bool has(const QString& message) const { return count(message) > 0; }

private:
    QStringList all() const
    {
        QFile file(m_dir.path() + "/zelto.log");
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            const int at = line.indexOf("] ", line.indexOf("[KiB mem="));
            if (at >= 0)
                out << line.mid(at + 2);
        }
        return out;
    }

    QTemporaryDir m_dir;
    int m_skip = 0;
};
