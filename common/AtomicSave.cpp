/*
 * Collects a file's new content in a memory buffer, spills it to a randomly named sibling file,
 * and renames that over the target once it has been synced and closed. The calls run open(),
 * write() as often as needed, then commit(); save() does all three. Each failing step goes through
 * fail(), which records the step and errno and then has cancel() remove the temporary file. An
 * object serves for one save: after a commit, a cancel or a failure, open() refuses.
 */
#include "AtomicSave.h"

#include "FdIo.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes are gathered up to this size before they reach the file.
constexpr std::size_t kBufferBytes = 64 * 1024;

std::atomic<AtomicSave::Fault> g_fault{nullptr};

std::string randomSuffix()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive: the array holds 62 characters and a terminating null, so 63 - 2
    // gives 61, the index of '9', and the null is never picked.
    std::uniform_int_distribution<int> pick(0, int(sizeof kChars) - 2);
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kChars[pick(generator)];
    return suffix;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a/b" gives "/a", while "/b" needs the special case because the part before its slash is
    // empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

AtomicSave::AtomicSave(const std::string& path, int mode)
    : m_path(path)
    , m_mode(mode)
{
}

AtomicSave::~AtomicSave()
{
    if (!m_done)
        cancel();
}

void AtomicSave::setFault(Fault fault)
{
    g_fault.store(fault);
}

const char* AtomicSave::stepName(Step step)
{
    switch (step) {
    case Step::None:
        return "none";
    case Step::Open:
        return "open";
    case Step::Write:
        return "write";
    case Step::Flush:
        return "flush";
    case Step::Sync:
        return "sync";
    case Step::Close:
        return "close";
    case Step::Rename:
        return "rename";
    }
    return "?";
}

std::string AtomicSave::errorText() const
{
    if (m_failedStep == Step::None)
        return std::string();
    return "cannot save " + m_path + " (" + stepName(m_failedStep) + "): " + std::strerror(m_errno);
}

// Only the first failure is kept. The error comes in as a value, so the close and unlink in
// cancel() cannot overwrite it; a zero becomes EIO so that a failure always has a reason. Returns
// false so callers can return its result directly.
bool AtomicSave::fail(Step step, int error)
{
    if (m_failedStep == Step::None) {
        m_failedStep = step;
        m_errno = error != 0 ? error : EIO;
    }
    cancel();
    return false;
}

bool AtomicSave::injected(Step step)
{
    // Loaded once, so the pointer tested is the pointer called even if setFault() runs in between.
    const Fault fault = g_fault.load();
    const int error = fault ? fault(step, m_path) : 0;
    if (error == 0)
        return false;
    fail(step, error);
    return true;
}

bool AtomicSave::open()
{
    if (m_failedStep != Step::None || m_fd >= 0 || m_done)
        return false;
    if (injected(Step::Open))
        return false;
    // The mode of the plain file replaced; a link's target is not asked.
    int mode = m_mode;
    struct stat old {};
    if (mode < 0 && ::lstat(m_path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = int(old.st_mode & 07777);
    // A name already taken only costs another try with a new suffix; any other error ends the save
    // at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = m_path + '.' + randomSuffix();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(Step::Open, errno);
        }
        // Recorded before fchmod, so that a failure there lets cancel() close and remove the new
        // file.
        m_fd = fd;
        m_temporary = name;
        // The umask cuts down the mode given to open() but not the one given to fchmod, so the
        // wanted mode is set exactly.
        if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0)
            return fail(Step::Open, errno);
        m_buffer.reserve(kBufferBytes);
        return true;
    }
    return fail(Step::Open, EEXIST);
}

bool AtomicSave::flushBuffer(Step step)
{
    if (!FdIo::writeAll(m_fd, m_buffer.data(), m_buffer.size()))
        return fail(step, errno);
    m_buffer.clear();
    return true;
}

bool AtomicSave::write(const void* data, std::size_t size)
{
    if (m_fd < 0 || m_failedStep != Step::None)
        return false;
    if (injected(Step::Write))
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Never zero, since a full buffer is flushed before the next round. Writing 100 KiB into
        // an empty buffer sends 64 KiB to the file and leaves 36 KiB for commit().
        const std::size_t room = kBufferBytes - m_buffer.size();
        const std::size_t part = size < room ? size : room;
        m_buffer.insert(m_buffer.end(), bytes, bytes + part);
        bytes += part;
        size -= part;
        if (m_buffer.size() == kBufferBytes && !flushBuffer(Step::Write))
            return false;
    }
    return true;
}

bool AtomicSave::commit()
{
    if (m_fd < 0 || m_failedStep != Step::None) {
        cancel();
        return false;
    }
    if (injected(Step::Flush) || !flushBuffer(Step::Flush))
        return false;
    if (injected(Step::Sync))
        return false;
    if (::fsync(m_fd) != 0)
        return fail(Step::Sync, errno);
    if (injected(Step::Close))
        return false;
    const int fd = m_fd;
    // Forgotten before the close, so that cancel() after a failed close does not close the same
    // number again.
    m_fd = -1;
    // A failed close may mean lost bytes (NFS reports them there).
    if (::close(fd) != 0)
        return fail(Step::Close, errno);
    if (injected(Step::Rename))
        return false;
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0)
        return fail(Step::Rename, errno);
    // From here the temporary name no longer exists; clearing it keeps a later cancel() from
    // unlinking anything.
    m_done = true;
    m_temporary.clear();
    // The rename itself reaches the disk with its folder; the new file is
    // in place either way, so this one is not checked.
    syncFolder(folderOf(m_path));
    return true;
}

bool AtomicSave::syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // The close comes first in the condition so that it runs even when the sync failed.
    return ::close(fd) == 0 && synced;
}

void AtomicSave::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_buffer.clear();
    // After a failure m_done stays false and m_failedStep alone blocks further use.
    if (!m_done && m_failedStep == Step::None)
        m_done = true;
}

bool AtomicSave::save(const std::string& path, const std::string& bytes, int mode, std::string* error)
{
    AtomicSave file(path, mode);
    // Empty content skips write(), and commit() then puts an empty file in place.
    const bool saved = file.open() && (bytes.empty() || file.write(bytes)) && file.commit();
    if (!saved && error)
        *error = file.errorText();
    return saved;
}
