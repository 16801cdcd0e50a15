#include "StartWatchdog.h"

#include "platform/StartAttempt.h"

#include <QFile>
#include <QString>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

StartWatchdog::StartWatchdog(const std::string& folder, int boundSecs, const std::string& launcher, char** argv)
    : m_folder(folder)
    , m_boundSecs(boundSecs)
    , m_launcher(launcher)
    , m_argv(argv)
    , m_thread(&StartWatchdog::watch, this)
{
}

StartWatchdog::~StartWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

void StartWatchdog::watch()
{
    const QString folder = QFile::decodeName(m_folder.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_boundSecs);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopped) {
        if (StartAttempt::hasOwnWindow(folder))
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        m_stop.wait_for(lock, std::chrono::milliseconds(200));
    }
    if (m_stopped)
        return;
    // Still under the lock: main cannot return and mark the folder meanwhile.
    const std::string cause = "the program made no window within " + std::to_string(m_boundSecs) + " s";
    QString why;
    if (!StartAttempt::fail(folder, QString::fromStdString(cause), &why))
        std::fprintf(stderr, "Zelto Loader: cannot record the failed start of %s: %s\n", m_folder.c_str(),
                     why.toLocal8Bit().constData());
    std::fprintf(stderr, "Zelto Loader: %s: %s; starting again\n", m_folder.c_str(), cause.c_str());
    std::fflush(stderr);
    ::execv(m_launcher.c_str(), m_argv);
    std::fprintf(stderr, "Zelto Loader: cannot start %s again: %s\n", m_launcher.c_str(), std::strerror(errno));
}
