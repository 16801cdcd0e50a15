#include "platform/StartAttempt.h"

#include "AtomicSave.h"
#include "OwnFileReader.h"
#include "platform/AtomicSaveDevice.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

const char kAttempt[] = ".start_attempt";
const char kWindow[] = ".start_window";
const char kFailed[] = ".start_failed";
const char kStarted[] = ".started";
const char kNoWindow[] = ".start_no_window";

// Attempts cut short from outside that a folder is given.
const int kAttemptsCutShort = 2;
// How long a start waits for another holder of the folder's lock (another
// start, or whatever a program left behind) before it leaves the folder.
const int kFolderLockMsecs = 3000;
// What a program on trial tells the launcher on its channel.
const char kWindowByte = 'w';
const char kNoWindowByte = 'n';
const char kUserQuitByte = 'q';
const int kMaxCauseBytes = 1024;

QByteArray pathIn(const QString& folder, const char* name)
{
    return QFile::encodeName(folder) + '/' + name;
}

bool failed(QString* why, const QByteArray& path, int error)
{
    if (why)
        *why = QFile::decodeName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return false;
}

bool isRegularFile(const QByteArray& path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QByteArray readSmall(const QByteArray& path)
{
    std::string bytes;
    if (OwnFileReader::read(path.toStdString(), bytes, kMaxCauseBytes, false) != OwnFileReader::Status::Read)
        return QByteArray();
    return QByteArray::fromStdString(bytes).trimmed();
}

// The value of the line "<key> <number>" of a record; 0 without one.
qint64 numberIn(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(key + ' '))
            continue;
        bool ok = false;
        const qint64 value = line.mid(key.size() + 1).trimmed().toLongLong(&ok);
        return ok && value > 0 ? value : 0;
    }
    return 0;
}

// The attempts a record counts; a record without a count (an older
// launcher's) counts one.
int attemptsIn(const QByteArray& path)
{
    const qint64 count = numberIn(readSmall(path), "tries");
    return count > 0 && count < 1000 ? int(count) : 1;
}

// The record names the process that runs the attempt's program (this one,
// or the one the launcher runs it in), so that the marks of the program are
// taken only from that process (not from a start handed to it, nor from a
// process the program started).
QByteArray attemptText(int count, qint64 pid = qint64(::getpid()))
{
    return "tries " + QByteArray::number(count) + "\npid " + QByteArray::number(pid) + '\n';
}

QByteArray pidText()
{
    return "pid " + QByteArray::number(qint64(::getpid())) + '\n';
}

// The launcher's channel to the program it watches, handed in the
// environment; -1 without one.
int channel()
{
    static const int fd = [] {
        const char* value = std::getenv(StartAttempt::kChannelVariable);
        char* end = nullptr;
        const long number = value && *value ? std::strtol(value, &end, 10) : -1;
        struct stat info;
        if (number < 3 || number > INT_MAX || *end != '\0' || ::fstat(int(number), &info) != 0
            || !S_ISFIFO(info.st_mode))
            return -1;
        return int(number);
    }();
    return fd;
}

// A mark is said on the channel too, so that the launcher knows it even
// where the mark cannot be written (a full disk).
void tellLauncher(const QByteArray& bytes)
{
    if (channel() >= 0 && ::write(channel(), bytes.constData(), size_t(bytes.size())) < 0) {
    }
}

// The process named in a record or mark; 0 when it names none.
qint64 pidIn(const QByteArray& path)
{
    return numberIn(readSmall(path), "pid");
}

// Whether this process made the folder's attempt; a record of an older
// launcher names no process and is taken as this one's.
bool isOwnAttempt(const QString& folder)
{
    const QByteArray attempt = pathIn(folder, kAttempt);
    if (!isRegularFile(attempt))
        return false;
    const qint64 pid = pidIn(attempt);
    return pid == 0 || pid == qint64(::getpid());
}

// A mark: written whole, on the disk with its folder before this returns.
bool writeMark(const QString& folder, const char* name, const QByteArray& bytes, QString* why)
{
    return AtomicSaveDevice::save(QFile::decodeName(pathIn(folder, name)), bytes, 0600, why);
}

void removeMark(const QString& folder, const char* name)
{
    if (::unlink(pathIn(folder, name).constData()) == 0)
        AtomicSave::syncFolder(QFile::encodeName(folder).toStdString());
}

int secondsFrom(const char* variable, int fallback)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    return *end == '\0' && seconds > 0 && seconds <= 24 * 3600 ? int(seconds) : fallback;
}

// This process's attempt: the descriptor that holds the lock, and the
// count of the record it replaced.
struct OwnAttempt
{
    int fd = -1;
    int previousCount = 0;
};

OwnAttempt& ownAttempt()
{
    static OwnAttempt attempt;
    return attempt;
}

// True while the record's name still is this process's record.
bool isOwnRecord(const QByteArray& attempt)
{
    struct stat mine, current;
    return ownAttempt().fd >= 0 && ::fstat(ownAttempt().fd, &mine) == 0
        && ::lstat(attempt.constData(), &current) == 0 && mine.st_dev == current.st_dev
        && mine.st_ino == current.st_ino;
}

} // namespace

int StartAttempt::windowBoundSecs()
{
    return secondsFrom("ZELTO_START_WINDOW_SECS", 60);
}

int StartAttempt::provenAfterSecs()
{
    return secondsFrom("ZELTO_START_PROVEN_SECS", 180);
}

StartAttempt::State StartAttempt::state(const QString& folder)
{
    const QByteArray attempt = pathIn(folder, kAttempt);
    // The launcher's proof takes the record's place; a proof mark beside a
    // record was left by the program (whose launcher then ended before it
    // could take it away), and proves nothing.
    if (isProven(folder))
        return Started;
    struct stat info;
    if (::lstat(attempt.constData(), &info) != 0)
        return NeverTried;
    // Anything but a plain file in its place was not made by a start; a
    // known failure stands, whoever still holds the record.
    if (!S_ISREG(info.st_mode) || isRegularFile(pathIn(folder, kFailed)))
        return Failed;
    const int fd = ::open(attempt.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failed;
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    if (!free) {
        if (isRegularFile(pathIn(folder, kWindow)))
            return Starting;
        const time_t began = info.st_mtim.tv_sec;
        return std::time(nullptr) - began > windowBoundSecs() ? Stuck : Starting;
    }
    return attemptsIn(attempt) >= kAttemptsCutShort ? Failed : Interrupted;
}

QString StartAttempt::failure(const QString& folder)
{
    const QByteArray cause = readSmall(pathIn(folder, kFailed));
    if (!cause.isEmpty())
        return QString::fromUtf8(cause);
    if (isRegularFile(pathIn(folder, kAttempt)) && attemptsIn(pathIn(folder, kAttempt)) >= kAttemptsCutShort)
        return QStringLiteral("its last %1 starts ended before the program came up").arg(kAttemptsCutShort);
    return QStringLiteral("its last start ended before the program came up");
}

namespace {

// Takes the folder's lock, waiting a few seconds at most: whatever holds it
// longer (a process a release left behind) never holds a start for good.
int lockFolder(const QString& folder, QString* why, bool* busy)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failed(why, QFile::encodeName(folder), errno);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFolderLockMsecs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                if (busy)
                    *busy = true;
                if (why)
                    *why = QStringLiteral("another process has held its lock for more than %1 s")
                               .arg(kFolderLockMsecs / 1000);
                return -1;
            }
            failed(why, QFile::encodeName(folder), error);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fd;
}

// Writes the record naming `pid` and locks it: made under a name of its own
// and locked before it takes the record's name, so that no other start sees
// a record without its lock. The descriptor that holds the lock, or -1.
int makeRecord(const QString& folder, int count, qint64 pid, QString* why)
{
    const QByteArray attempt = pathIn(folder, kAttempt);
    const QByteArray made = attempt + '.' + QByteArray::number(qint64(::getpid()));
    ::unlink(made.constData());
    const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failed(why, made, errno);
        return -1;
    }
    const QByteArray text = attemptText(count, pid);
    // A short write says nothing in errno: a full disk, as a rule.
    errno = 0;
    if (::write(fd, text.constData(), size_t(text.size())) != text.size() || ::fsync(fd) != 0
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(made.constData(), attempt.constData()) != 0) {
        const int error = errno == 0 ? ENOSPC : errno;
        ::close(fd);
        ::unlink(made.constData());
        failed(why, attempt, error);
        return -1;
    }
    if (!AtomicSave::syncFolder(QFile::encodeName(folder).toStdString())) {
        const int error = errno;
        // The lock is on the record: it stays, and the start goes on.
        failed(why, QFile::encodeName(folder), error);
    }
    return fd;
}

} // namespace

bool StartAttempt::begin(const QString& folder, QString* why, bool* busy)
{
    if (busy)
        *busy = false;
    const QByteArray attempt = pathIn(folder, kAttempt);
    // A record left by an attempt cut short counts; a mark of that attempt's
    // window proves nothing for this one.
    const int previous = isRegularFile(attempt) ? attemptsIn(attempt) : 0;
    // Only one start at a time takes the record: the folder's lock orders
    // them, and a record another live start holds is left to it.
    const int folderFd = lockFolder(folder, why, busy);
    if (folderFd < 0)
        return false;
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{folderFd};
    const int held = ::open(attempt.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (held >= 0) {
        const bool free = ::flock(held, LOCK_SH | LOCK_NB) == 0;
        ::close(held);
        if (!free) {
            if (busy)
                *busy = true;
            if (why)
                *why = QStringLiteral("another start is starting it");
            return false;
        }
    }
    removeMark(folder, kWindow);
    removeMark(folder, kFailed);
    removeMark(folder, kNoWindow);
    removeMark(folder, kStarted);

    const int fd = makeRecord(folder, previous + 1, qint64(::getpid()), why);
    if (fd < 0)
        return false;
    if (ownAttempt().fd >= 0)
        ::close(ownAttempt().fd);
    ownAttempt().fd = fd;
    ownAttempt().previousCount = previous;
    return true;
}

bool StartAttempt::handTo(const QString& folder, qint64 pid, QString* why)
{
    if (!isOwnRecord(pathIn(folder, kAttempt)))
        return failed(why, pathIn(folder, kAttempt), ENOENT);
    const int fd = makeRecord(folder, ownAttempt().previousCount + 1, pid, why);
    if (fd < 0)
        return false;
    ::close(ownAttempt().fd);
    ownAttempt().fd = fd;
    return true;
}

void StartAttempt::closeRecord()
{
    if (ownAttempt().fd >= 0)
        ::close(ownAttempt().fd);
    ownAttempt().fd = -1;
}

void StartAttempt::withdraw(const QString& folder)
{
    const QByteArray attempt = pathIn(folder, kAttempt);
    if (!isOwnRecord(attempt))
        return;
    removeMark(folder, kNoWindow);
    if (ownAttempt().previousCount == 0) {
        removeMark(folder, kAttempt);
    } else {
        QString why;
        writeMark(folder, kAttempt, attemptText(ownAttempt().previousCount), &why);
    }
}

bool StartAttempt::fail(const QString& folder, const QString& cause, QString* why)
{
    return writeMark(folder, kFailed, cause.toUtf8().left(kMaxCauseBytes) + '\n', why);
}

bool StartAttempt::markWindow(const QString& folder, QString* why, quint64 windowId)
{
    if (!isOwnAttempt(folder))
        return true;
    tellLauncher(kWindowByte + QByteArray::number(windowId) + ';');
    if (hasOwnWindow(folder) || isProven(folder))
        return true;
    return writeMark(folder, kWindow, pidText(), why);
}

bool StartAttempt::hasWindow(const QString& folder)
{
    return isRegularFile(pathIn(folder, kWindow));
}

bool StartAttempt::hasOwnWindow(const QString& folder, qint64 process)
{
    const QByteArray window = pathIn(folder, kWindow);
    return isRegularFile(window) && pidIn(window) == (process ? process : qint64(::getpid()));
}

bool StartAttempt::markNoWindowNeeded(const QString& folder, QString* why)
{
    if (!isOwnAttempt(folder) || isProven(folder))
        return true;
    tellLauncher(QByteArray(1, kNoWindowByte));
    return writeMark(folder, kNoWindow, pidText(), why);
}

bool StartAttempt::neededNoWindow(const QString& folder, qint64 process)
{
    const QByteArray mark = pathIn(folder, kNoWindow);
    return isRegularFile(mark) && pidIn(mark) == (process ? process : qint64(::getpid()));
}

bool StartAttempt::isWindowByte(char byte)
{
    return byte == kWindowByte;
}

bool StartAttempt::isNoWindowByte(char byte)
{
    return byte == kNoWindowByte;
}

bool StartAttempt::isUserQuitByte(char byte)
{
    return byte == kUserQuitByte;
}

int StartAttempt::attempts(const QString& folder)
{
    const QByteArray attempt = pathIn(folder, kAttempt);
    return isRegularFile(attempt) ? attemptsIn(attempt) : 0;
}

int StartAttempt::attemptsAllowed()
{
    return kAttemptsCutShort;
}

void StartAttempt::markQuitByUser(const QString& folder)
{
    if (isOwnAttempt(folder))
        tellLauncher(QByteArray(1, kUserQuitByte));
}

bool StartAttempt::prove(const QString& folder, QString* why)
{
    const QByteArray attempt = pathIn(folder, kAttempt);
    if (!isOwnRecord(attempt))
        return true;
    // The record this launcher holds becomes the proof in one rename, which
    // replaces any mark the program left: a proof stands only where no
    // record is left beside it, and only the launcher has that record.
    // Cut short before the rename, the record still stands, and counts as
    // an older launcher's record (one attempt).
    const int fd = ownAttempt().fd;
    const QByteArray text("proven by the launcher\n");
    errno = 0;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size()
        || ::fsync(fd) != 0 || ::rename(attempt.constData(), pathIn(folder, kStarted).constData()) != 0)
        return failed(why, attempt, errno == 0 ? ENOSPC : errno);
    if (!AtomicSave::syncFolder(QFile::encodeName(folder).toStdString()))
        return failed(why, QFile::encodeName(folder), errno);
    return true;
}

void StartAttempt::unprove(const QString& folder)
{
    if (isOwnRecord(pathIn(folder, kAttempt)))
        removeMark(folder, kStarted);
}

bool StartAttempt::isProven(const QString& folder)
{
    struct stat info;
    return isRegularFile(pathIn(folder, kStarted)) && ::lstat(pathIn(folder, kAttempt).constData(), &info) != 0
        && errno == ENOENT;
}

bool StartAttempt::isRecordName(const QString& name)
{
    for (const char* record : {kAttempt, kWindow, kFailed, kStarted, kNoWindow}) {
        const QLatin1String recordName(record);
        if (name == recordName || name.startsWith(recordName + QLatin1Char('.')))
            return true;
    }
    return false;
}
