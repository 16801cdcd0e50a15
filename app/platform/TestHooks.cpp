/*
 * Turns environment variables into test behaviour. One-shot values go through take(), which
 * removes them, so a second read finds nothing unless the first answer was kept; the certificate,
 * sysfs and route paths stay set and are read afresh. armAfterStart only queues timers on the
 * application, so its effects come when the event loop runs, not inside the call.
 */
#include "platform/TestHooks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <cstdlib>
#include <exception>
#include <sys/mman.h>

namespace {

QByteArray take(const char* name)
{
    // The array holds its own copy, so it outlives the removal. Unset and empty variables look
    // alike to callers.
    const QByteArray value = qgetenv(name);
    qunsetenv(name);
    return value;
}

// A real fault, for the crash handler: a store to a page that allows none.
// Not through a null pointer: the undefined-behaviour sanitizer stops the
// process at such a store (with halt_on_error), before any signal.
void faultOnPurpose()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // volatile keeps the compiler from dropping a store whose result nobody reads.
    volatile int* nowhere = page == MAP_FAILED ? nullptr : static_cast<volatile int*>(page);
    *nowhere = 1;
}

} // namespace

namespace TestHooks {

void armAfterStart(QCoreApplication& app)
{
    const QByteArray exitCode = take("ZELTO_TEST_EXIT_CODE");
    if (!exitCode.isEmpty()) {
        const int code = exitCode.toInt();
        // Deferred because exit() does nothing before the event loop runs. Text that is no number
        // gives code 0.
        QTimer::singleShot(0, &app, [code] { QCoreApplication::exit(code); });
    }
    const QByteArray quitFrom = take("ZELTO_TEST_QUIT_FROM");
    if (!quitFrom.isEmpty()) {
        QTimer::singleShot(500, &app, [&app, quitFrom] {
            const QString launcher = QCoreApplication::applicationFilePath();
            if (quitFrom == "child") {
                // Owned by the application: a local QProcess would kill its program when the
                // lambda returns.
                auto* child = new QProcess(&app);
                child->start(launcher, { QStringLiteral("/quit") });
            } else if (quitFrom == "detached") {
                QProcess::startDetached(launcher, { QStringLiteral("/quit") });
            } else if (quitFrom == "shell") {
                // The launcher arrives as $0, so a path with spaces stays one word.
                QProcess::execute(QStringLiteral("/bin/sh"),
                                  { QStringLiteral("-c"), QStringLiteral("\"$0\" /quit &"), launcher });
            }
        });
    }
    const QByteArray crash = take("ZELTO_TEST_CRASH");
    if (!crash.isEmpty()) {
        QTimer::singleShot(0, &app, [crash] {
            if (crash == "abort")
                std::abort();
            if (crash == "throw")
                std::terminate();
            // Every other non-empty value lands here, "segv" included.
            faultOnPurpose();
        });
    }
}

QByteArray crashDialogAnswer()
{
    return take("ZELTO_TEST_CRASH_ANSWER");
}

QByteArray updateReadyAnswer()
{
    // Read once: the message may open many times in one run.
    static const QByteArray answer = take("ZELTO_TEST_UPDATE_ANSWER");
    return answer;
}

QString developerCaFile()
{
    return qEnvironmentVariable("ZELTO_DEVELOPER_CA");
}

QString sysfsRoot()
{
    return qEnvironmentVariable("ZELTO_SYSFS_ROOT");
}

QString routeTableFile()
{
    return qEnvironmentVariable("ZELTO_ROUTE_TABLE");
}

QString engineSetUpGate()
{
    return QString::fromLocal8Bit(take("ZELTO_TEST_ENGINE_GATE"));
}

int instanceAnswerMsecs()
{
    bool ok = false;
    const int msecs = take("ZELTO_TEST_INSTANCE_ANSWER_MSECS").toInt(&ok);
    // "250" gives 250 and "0" gives 0; unset, "abc" and "-5" give -1. toInt also returns 0 on
    // failure, hence ok.
    return ok && msecs >= 0 ? msecs : -1;
}

QString buildTreeDictionaryFolder()
{
#ifdef ZELTO_SAMPLE_DICTIONARY_FOLDER
    return QStringLiteral(ZELTO_SAMPLE_DICTIONARY_FOLDER);
#else
    return QString();
#endif
}

} // namespace TestHooks
