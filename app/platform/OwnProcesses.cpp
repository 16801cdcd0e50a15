#include "platform/OwnProcesses.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cstdlib>
#include <unistd.h>

namespace {

// An environment is read up to this size; one past it is not looked at
// further.
const qint64 kMaxEnvironmentBytes = 4 * 1024 * 1024;

QByteArray& ownMark()
{
    static QByteArray mark;
    return mark;
}

// The parent of a process, from /proc; 0 when unknown.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.read(4096);
    // "pid (name) state ppid ...": the name may hold anything but ends at
    // the last ')'.
    const int close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return close > 0 && fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

} // namespace

void OwnProcesses::markChildren()
{
    if (!ownMark().isEmpty())
        return;
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    ownMark() = QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
    ::setenv(kMarkVariable, ownMark().constData(), 1);
}

bool OwnProcesses::isOwn(qint64 pid)
{
    const qint64 self = ::getpid();
    if (pid <= 0)
        return true;
    qint64 ancestor = pid;
    for (int depth = 0; ancestor > 1 && depth < 64; ++depth) {
        if (ancestor == self)
            return true;
        ancestor = parentOf(ancestor);
    }
    if (ownMark().isEmpty())
        return false;
    // The environment the process was started with: what it inherited.
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly))
        return true;
    const QByteArray entries = environment.read(kMaxEnvironmentBytes);
    // A process that has ended shows none.
    if (entries.isEmpty())
        return true;
    const QByteArray wanted = QByteArray(kMarkVariable) + '=' + ownMark();
    for (const QByteArray& entry : entries.split('\0')) {
        if (entry == wanted)
            return true;
    }
    return false;
}
