#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The analytics event names the application log at `logPath` holds after
// its first `from` bytes, in the order they were logged.
inline QStringList eventsLoggedSince(const QString& logPath, qint64 from)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
        return {};
    QStringList names;
    static const QRegularExpression event(QStringLiteral("Event: (\\S+)$"));
    for (const QString& line : QString::fromUtf8(log.readAll()).split('\n')) {
        const QRegularExpressionMatch match = event.match(line.trimmed());
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}
