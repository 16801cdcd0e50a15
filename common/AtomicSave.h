#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Replaces a file whole or not at all; every file the program rewrites is
// saved through it. The new bytes go to a temporary file beside the target
// ("<name>.XXXXXX", made with O_EXCL | O_NOFOLLOW, so nothing at that name
// is followed), which is flushed, synced and closed, each step checked, and
// only then renamed over the target's name. A symbolic link at the name is
// replaced by the new file, never written through, and its target keeps its
// bytes and mode. Any failure removes the temporary file, leaves the old
// file as it was and tells which step failed and why.
//
// The new file gets `mode` exactly when one is given; otherwise the mode of
// the plain file it replaces, or 0666 less the umask for a new one.
class AtomicSave
{
public:
    enum class Step { None, Open, Write, Flush, Sync, Close, Rename };
    static constexpr int kDefaultMode = -1;

    explicit AtomicSave(const std::string& path, int mode = kDefaultMode);
    // A save that was not committed is cancelled.
    ~AtomicSave();
    AtomicSave(const AtomicSave&) = delete;
    AtomicSave& operator=(const AtomicSave&) = delete;

    bool open();
    // Buffered; false once any step failed.
    bool write(const void* data, std::size_t size);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes, syncs, closes and renames; true only when the new file is in place.
    bool commit();
    // Drops the temporary file; the target is left as it was.
    void cancel();

    const std::string& path() const { return m_path; }
    Step failedStep() const { return m_failedStep; }
    int errorNumber() const { return m_errno; }
    // "cannot <step> <file>: <reason>", empty while nothing failed.
    std::string errorText() const;

    // open(), write() and commit() in one.
    static bool save(const std::string& path, const std::string& bytes, int mode = kDefaultMode,
                     std::string* error = nullptr);

    static const char* stepName(Step step);

    // Brings a folder's entries (a file made, renamed or removed in it) to
    // the disk; false when the folder cannot be opened or synced.
    static bool syncFolder(const std::string& folder);

    // For tests: called before each step with the target's path; a non-zero
    // result makes that step fail with that errno. Null (the default) for none.
    using Fault = int (*)(Step step, const std::string& path);
    static void setFault(Fault fault);

private:
    bool fail(Step step, int error);
    bool injected(Step step);
    bool flushBuffer(Step step);

    std::string m_path;
    std::string m_temporary;
    int m_mode;
    int m_fd = -1;
    bool m_done = false;
    Step m_failedStep = Step::None;
    int m_errno = 0;
    std::vector<char> m_buffer;
};
