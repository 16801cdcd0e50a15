#include "platform/OutsidePageVerdict.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two buffers: the window's thread fills the one not published while a
// handler may read the other.
constexpr std::size_t kCapacity = 8192;
struct Sources {
    char text[kCapacity];
    std::size_t size;
};
Sources g_buffers[2];
std::atomic<Sources*> g_published { nullptr };
std::atomic<int> g_descriptor { -1 };
// The next verdict is written whole beside the file, then moved over it: a
// write that fails leaves the one before as it was.
std::atomic<int> g_scratch { -1 };
char g_path[PATH_MAX];
char g_scratchPath[PATH_MAX];
std::atomic_flag g_writing = ATOMIC_FLAG_INIT;
// Freezes of the window so far; the verdict in the file is of freeze
// g_writtenIn (kNoFreeze: none of this run). Both read and written under
// g_writing only, but the count is moved on from the watch's thread.
constexpr unsigned kNoFreeze = ~0u;
std::atomic<unsigned> g_freeze { 0 };
unsigned g_writtenIn = kNoFreeze;
// What an earlier freeze's verdict named, read back, and the lines written:
// with their header, no more than the record's reader takes (16 KiB).
char g_read[2 * kCapacity];
char g_lines[2 * kCapacity - 64];

int openScratch()
{
    return ::open(g_scratchPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

std::size_t formatHeader(char* out, const char* kind, long long secs)
{
    std::size_t n = 0;
    while (*kind && n < 16)
        out[n++] = *kind++;
    out[n++] = ' ';
    char digits[24];
    int count = 0;
    if (secs < 0)
        secs = 0;
    do {
        digits[count++] = char('0' + secs % 10);
        secs /= 10;
    } while (secs > 0 && count < 20);
    while (count > 0)
        out[n++] = digits[--count];
    out[n++] = '\n';
    return n;
}

bool hasLine(const char* text, std::size_t size, const char* line, std::size_t length)
{
    for (std::size_t at = 0; at < size;) {
        std::size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        if (end - at == length && std::memcmp(text + at, line, length) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// The lines of a verdict: those an earlier freeze of this run left in the
// file (not yet taken in), then those of `sources` not among them, cut at a
// whole line. Async-signal-safe.
std::size_t verdictLines(int fd, bool keepEarlier, const char* sources, std::size_t sourcesSize)
{
    std::size_t size = 0;
    if (keepEarlier) {
        const ssize_t got = ::pread(fd, g_read, sizeof g_read, 0);
        if (got > 0) {
            std::size_t from = 0;
            while (from < std::size_t(got) && g_read[from] != '\n')
                ++from;
            std::size_t to = std::size_t(got);
            while (to > from && g_read[to - 1] != '\n')
                --to;
            if (from < to) {
                size = std::min(to - (from + 1), sizeof g_lines);
                std::memcpy(g_lines, g_read + from + 1, size);
            }
        }
    }
    for (std::size_t at = 0; at < sourcesSize;) {
        std::size_t end = at;
        while (end < sourcesSize && sources[end] != '\n')
            ++end;
        const std::size_t length = end - at;
        if (end < sourcesSize && !hasLine(g_lines, size, sources + at, length)) {
            if (size + length + 1 > sizeof g_lines)
                break;
            std::memcpy(g_lines + size, sources + at, length + 1);
            size += length + 1;
        }
        at = end + 1;
    }
    return size;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

} // namespace

namespace OutsidePageVerdict {

bool open(const QString& path)
{
    close();
    const QByteArray encoded = QFile::encodeName(path);
    const QByteArray scratch = encoded + ".new";
    if (scratch.size() >= PATH_MAX)
        return false;
    const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::memcpy(g_path, encoded.constData(), std::size_t(encoded.size()) + 1);
    std::memcpy(g_scratchPath, scratch.constData(), std::size_t(scratch.size()) + 1);
    g_scratch.store(openScratch());
    g_writtenIn = kNoFreeze;
    g_descriptor.store(fd);
    return true;
}

void close()
{
    const int fd = g_descriptor.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    const int scratch = g_scratch.exchange(-1);
    if (scratch >= 0) {
        ::close(scratch);
        ::unlink(g_scratchPath);
    }
}

void setSources(const QByteArray& lines)
{
    Sources* current = g_published.load();
    if (current && QByteArray::fromRawData(current->text, int(current->size)) == lines)
        return;
    if (lines.isEmpty()) {
        g_published.store(nullptr);
        return;
    }
    Sources* next = current == &g_buffers[0] ? &g_buffers[1] : &g_buffers[0];
    // Cut at a whole line.
    std::size_t size = std::min<std::size_t>(std::size_t(lines.size()), kCapacity);
    while (size > 0 && lines[int(size) - 1] != '\n')
        --size;
    std::memcpy(next->text, lines.constData(), size);
    next->size = size;
    g_published.store(size ? next : nullptr);
}

bool hasSources()
{
    return g_published.load() != nullptr;
}

bool write(const char* kind)
{
    const int fd = g_descriptor.load();
    const Sources* sources = g_published.load();
    if (!kind || fd < 0 || !sources)
        return false;
    // The watch and a crash at the same moment: the first writes.
    if (g_writing.test_and_set())
        return false;
    char header[48];
    const std::size_t headerSize = formatHeader(header, kind, static_cast<long long>(std::time(nullptr)));
    // A later look at the same freeze replaces its verdict; the verdict of
    // an earlier freeze that was only kept for the next start stays in it.
    const unsigned freeze = g_freeze.load();
    const std::size_t linesSize =
        verdictLines(fd, g_writtenIn != kNoFreeze && g_writtenIn != freeze, sources->text, sources->size);
    const int scratch = g_scratch.load();
    bool written = false;
    if (scratch >= 0) {
        written = ::ftruncate(scratch, 0) == 0 && ::lseek(scratch, 0, SEEK_SET) == 0
                  && writeAll(scratch, header, headerSize) && writeAll(scratch, g_lines, linesSize)
                  && ::rename(g_scratchPath, g_path) == 0;
        if (written) {
            // The file written is the verdict now; the next is written
            // beside it again.
            ::close(g_descriptor.exchange(scratch));
            g_scratch.store(openScratch());
        }
    } else {
        // With no file to write beside it, the verdict is written in place,
        // but never over an earlier one.
        struct stat status {};
        const bool empty = ::fstat(fd, &status) == 0 && status.st_size == 0;
        written = empty && ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, header, headerSize)
                  && writeAll(fd, g_lines, linesSize);
        if (empty && !written)
            static_cast<void>(::ftruncate(fd, 0));
    }
    if (written)
        g_writtenIn = freeze;
    g_writing.clear();
    return written;
}

void freezeEnded()
{
    g_freeze.fetch_add(1);
}

} // namespace OutsidePageVerdict
