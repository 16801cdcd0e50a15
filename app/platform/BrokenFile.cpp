/*
 * Moves an unreadable file out of the way by renaming it within its own folder, then thins out the
 * earlier copies of that same file. The rename comes first and decides the result; the clean-up
 * runs only after it worked, and its own failures are not reported. The two halves share the name
 * format, so a change to the suffix made in one must be made in the other.
 */
#include "platform/BrokenFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deletes the oldest set-aside copies of `path` beyond the newest few. Only
// names this code makes are touched, and never a folder.
void removeOldBrokenFiles(const QString& path)
{
    const QFileInfo info(path);
    // This pattern decides what may be deleted. The folder listing below filters by wildcard only,
    // and would also let through names with some other ending after ".broken-".
    const QRegularExpression pattern(QStringLiteral("^%1\\.broken-(\\d{8}T\\d{6}Z)(?:-(\\d{1,3}))?$")
                                         .arg(QRegularExpression::escape(info.fileName())));
    // (time, number within that second) orders them oldest first.
    std::vector<std::pair<std::pair<QString, int>, QString>> found;
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList({ info.fileName() + QStringLiteral(".broken-*") },
                                                QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        // A name without a number is the first of its second and counts as 1. Comparing numbers
        // rather than text puts "-10" after "-9".
        const int number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        found.push_back({ { match.captured(1), number }, folder.filePath(name) });
    }
    if (found.size() <= size_t(kKeptBrokenFiles))
        return;
    std::sort(found.begin(), found.end());
    // Stops short of the newest ones: with 7 found and 5 kept, only i = 0 and 1 pass the test.
    // Adding on the left avoids an unsigned subtraction.
    for (size_t i = 0; i + size_t(kKeptBrokenFiles) < found.size(); ++i) {
        const QByteArray name = QFile::encodeName(found[i].second);
        struct stat entry {};
        if (::lstat(name.constData(), &entry) == 0 && !S_ISDIR(entry.st_mode))
            ::unlink(name.constData());
    }
}

QString renameAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".broken-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QByteArray from = QFile::encodeName(path);
    // The first try uses the bare stem, the second adds "-2", and so on up to "-100"; after that
    // the file stays where it is.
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
        // Only a taken name is worth another try; any other error ends the search.
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

} // namespace

QString setAsideBrokenFile(const QString& path)
{
    const QString target = renameAside(path);
    if (!target.isEmpty())
        removeOldBrokenFiles(path);
    return target;
}
