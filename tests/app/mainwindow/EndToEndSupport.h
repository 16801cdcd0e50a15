#pragma once
// Helpers of the tests that run the real program under their own Xvfb.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

inline QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// Starts Xvfb on a display no other server holds (tests and people run
// theirs side by side), searching from firstDisplay, and answers its name,
// or "" when none came up.
inline QString startXvfb(QProcess& xvfb, const QString& xvfbPath, int firstDisplay)
{
    for (int n = firstDisplay + QCoreApplication::applicationPid() % 400, tries = 0; tries < 50; ++n, ++tries) {
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)) || QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        const QString display = QString(":%1").arg(n);
        xvfb.start(xvfbPath, { display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" });
        if (!xvfb.waitForStarted())
            return QString();
        // A server that lost the race for the display ends at once.
        if (!xvfb.waitForFinished(500) && QTest::qWaitFor([&] {
                return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }, 10000))
            return display;
        xvfb.kill();
        xvfb.waitForFinished();
    }
    return QString();
}

// Runs a short command and answers its standard output; empty on failure.
inline QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                   int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
