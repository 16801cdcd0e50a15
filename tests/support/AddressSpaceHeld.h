#pragma once

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

// The process's address space as /proc tells it, in bytes; 0 when unknown.
inline rlim_t addressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toLongLong()) * 1024;
    }
    return 0;
}

// Holds the process's address space to what it is now and `roomBytes`
// more (as a user's `ulimit -v` may), until release() or its end: a new
// thread's stack finds no room. For a process of its own (a death test).
class AddressSpaceHeld
{
public:
    explicit AddressSpaceHeld(rlim_t roomBytes)
    {
        const rlim_t now = addressSpaceBytes();
        if (now == 0 || getrlimit(RLIMIT_AS, &m_before) != 0)
            return;
        rlimit held = m_before;
        held.rlim_cur = now + roomBytes;
        m_held = setrlimit(RLIMIT_AS, &held) == 0;
    }
    ~AddressSpaceHeld() { release(); }
    AddressSpaceHeld(const AddressSpaceHeld&) = delete;
    AddressSpaceHeld& operator=(const AddressSpaceHeld&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_held)
            setrlimit(RLIMIT_AS, &m_before);
        m_held = false;
    }

private:
    rlimit m_before {};
    bool m_held = false;
};
