/*
 * Switches start-up with the desktop session on and off by writing or deleting one desktop file
 * under the user's configuration folder. The file's presence is the only state kept: setAutoRun
 * creates or deletes it, and the query just looks for it. The entry of the older edition is
 * cleared by a call of its own, which setAutoRun does not make.
 */
#include "desktop/AutoRun.h"

#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

namespace {

void logInfo(const QString& text) { AppLog::instance()->system()->info(text); }
void logError(const QString& text) { AppLog::instance()->system()->error(text); }

QString autostartFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/zelto.desktop");
}

// One argument of an Exec line: quoted when it holds reserved characters,
// then escaped for the desktop file's string value.
QString execArgument(const QString& argument)
{
    // The percent sign is not in this set, so it alone brings no quotes. In /opt/a$b/zelto the
    // dollar does: it becomes \$ inside quotes, and the doubling below makes the result
    // "/opt/a\\$b/zelto".
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    bool needsQuotes = false;
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (needsQuotes) {
        quoted.clear();
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The value is unescaped twice when read, first as a desktop file string and then as a quoted
    // argument, so this doubling has to come after the quoting: one backslash in the path ends up
    // as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A single percent sign would start a field code such as %f.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

} // namespace

bool setAutoRun(bool enable)
{
    const QString path = autostartFile();
    // exists() follows links and is false for a dangling one, hence the second test. No entry at
    // all counts as disabled.
    if (!enable) {
        // A link at the name is removed, not what it points to.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            if (!QFile::remove(path)) {
                logError(QStringLiteral("Unable to disable AutoRun: %1").arg(path));
                return false;
            }
        }
        logInfo(QStringLiteral("AutoRun disabled correctly"));
        return true;
    }

    // The link leads to the binary that is running, so the entry starts the copy that enabled it.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (program.isEmpty()) {
        logError(QStringLiteral("Unable to GetModuleFileName: %1").arg(QStringLiteral("/proc/self/exe")));
        return false;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Zelto\n"
                                         "Exec=%1 /hidden\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execArgument(program));
    QString error;
    // The autostart folder may not exist yet; mkpath also succeeds when it does.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        logError(QStringLiteral("Unable to enable AutoRun: cannot create %1").arg(QFileInfo(path).absolutePath()));
        return false;
    }
    if (!AtomicSaveDevice::save(path, entry.toUtf8(), AtomicSave::kDefaultMode, &error)) {
        logError(QStringLiteral("Unable to enable AutoRun: %1").arg(error));
        return false;
    }
    logInfo(QStringLiteral("AutoRun enabled correctly"));
    return true;
}

QString autoRunFolder()
{
    return QFileInfo(autostartFile()).absolutePath();
}

bool isAutoRunEnabled()
{
    return QFileInfo(autostartFile()).isFile();
}

bool removeOldAutoRun()
{
    const QString path = QFileInfo(autostartFile()).absolutePath() + QStringLiteral("/zeltodesktop.desktop");
    // Nothing to remove counts as success, so the call can be repeated.
    if (!QFileInfo::exists(path)) {
        logInfo(QStringLiteral("ZeltoDesktop (old) not found in registry"));
        return true;
    }
    if (!QFile::remove(path)) {
        logError(QStringLiteral("Unable to remove ZeltoDesktop (old) from AutoRun: %1").arg(path));
        return false;
    }
    logInfo(QStringLiteral("ZeltoDesktop (old) removed from AutoRun"));
    return true;
}
