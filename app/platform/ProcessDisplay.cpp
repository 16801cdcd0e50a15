#include "platform/ProcessDisplay.h"

#include <QByteArray>
#include <QFile>

namespace {

// "host:number[.screen]" without the screen; the local host's names as none.
QString displayOf(const QString& value)
{
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return value;
    QString host = value.left(colon);
    if (host == QLatin1String("unix") || host == QLatin1String("localhost"))
        host.clear();
    return host + QLatin1Char(':') + value.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
}

} // namespace

QString processDisplay(pid_t pid)
{
    if (pid <= 0)
        return QString();
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return QString();
    // An environment is small; more than this is no environment of ours.
    const QByteArray all = environ.read(1024 * 1024);
    for (const QByteArray& entry : all.split('\0')) {
        if (entry.startsWith("DISPLAY="))
            return QString::fromLocal8Bit(entry.mid(8));
    }
    return QString();
}

bool sameDisplay(const QString& a, const QString& b)
{
    return displayOf(a.trimmed()) == displayOf(b.trimmed());
}
