#include "platform/BrokenFile.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

QString setAsideBrokenFile(const QString& path)
{
    const QString stem = path + QStringLiteral(".broken-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        // An earlier broken copy is never replaced.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                        RENAME_NOREPLACE)
            == 0)
            return target;
        // A file system without the flag: look first, then rename.
        if (errno == EINVAL && !QFile::exists(target))
            return std::rename(from.constData(), QFile::encodeName(target).constData()) == 0 ? target : QString();
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}
