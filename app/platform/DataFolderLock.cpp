#include "platform/DataFolderLock.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a start keeps trying while only shared requests (another
// start asking) stand in its way; each lasts a moment.
const int kAskersMsecs = 3000;
const int kAskersPollMsecs = 5;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int flockRetrying(int fd, int operation)
{
    int rc;
    while ((rc = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return rc;
}

} // namespace

DataFolderLock::DataFolderLock(const QString& folder)
    : m_folder(folder)
{
}

DataFolderLock::~DataFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DataFolderLock::tryLock()
{
    if (m_held)
        return true;
    m_error.clear();
    if (m_fd < 0) {
        m_fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = QStringLiteral("%1: %2").arg(m_folder, errnoText(errno));
            return false;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAskersMsecs);
    for (;;) {
        if (flockRetrying(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return true;
        }
        if (errno != EWOULDBLOCK) {
            m_error = QStringLiteral("%1: %2").arg(m_folder, errnoText(errno));
            return false;
        }
        // Only an exclusive holder is another instance; shared ones are
        // starts asking whether one runs, and let go at once.
        if (isHeld(m_folder) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kAskersPollMsecs));
    }
}

bool DataFolderLock::isHeld(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = flockRetrying(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held)
        flockRetrying(fd, LOCK_UN);
    ::close(fd);
    return held;
}

bool DataFolderLock::isHeldBy(const QString& folder, qint64 pid)
{
    struct stat target {};
    if (pid <= 0 || ::stat(QFile::encodeName(folder).constData(), &target) != 0)
        return false;
    // Each descriptor of the process that is the folder (the link gives the
    // folder's own identity, as stat does) and lists the exclusive lock
    // among the locks it holds.
    const std::string process = "/proc/" + std::to_string(pid);
    DIR* list = ::opendir((process + "/fd").c_str());
    if (!list)
        return false;
    bool holds = false;
    while (dirent* entry = ::readdir(list)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat info {};
        const std::string link = process + "/fd/" + entry->d_name;
        if (::stat(link.c_str(), &info) != 0 || info.st_dev != target.st_dev || info.st_ino != target.st_ino)
            continue;
        QFile fdinfo(QFile::decodeName((process + "/fdinfo/" + entry->d_name).c_str()));
        if (!fdinfo.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : fdinfo.readAll().split('\n')) {
            if (line.startsWith("lock:") && line.contains("FLOCK") && line.contains("WRITE") && !line.contains("->"))
                holds = true;
        }
        if (holds)
            break;
    }
    ::closedir(list);
    return holds;
}
