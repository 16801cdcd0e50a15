/*
 * Gathers the system's name, the launcher's folder and the version of the library below that
 * folder. The two text queries write their result only on success, so the caller's string is
 * unchanged after a false.
 */
#include "desktop/SystemInfo.h"

#include "platform/FileVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

bool osVersionString(QString& text)
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
            continue;
        // 12 is the length of "PRETTY_NAME=". Quotes go only as a matching pair, and the size test
        // keeps a lone quote character from counting as both ends.
        QString value = line.mid(12);
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
            && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        if (value.isEmpty())
            return false;
        text = value;
        return true;
    }
    return false;
}

QString launcherFolder()
{
    // The canonical path is empty when the link cannot be resolved; Qt's own idea of the program
    // path is used then.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe).absolutePath();
}

bool installerVersion(QString& text)
{
    int major = 0, minor = 0, build = 0, revision = 0;
    if (!getFileVersion(launcherFolder() + QStringLiteral("/libs/libzelto.so"), major, minor, build, revision))
        return false;
    text = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
    return true;
}
