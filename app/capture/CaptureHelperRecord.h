#pragma once

#include <QtGlobal>

#include <sys/types.h>

class QString;

// Which capture program this session's application started: one small file
// in the user's runtime folder, named after the display and the program
// file, holding the process id and its start time. Another session of the
// same user (another display, or another runtime folder) has a record of
// its own, so its program is never taken for ours.
class CaptureHelperRecord
{
public:
    // The record of `program` for this session.
    static QString path(const QString& program);
    // Notes that `pid` runs `program` for this session.
    static bool write(const QString& program, pid_t pid);
    // Forgets `pid`; a record naming another process is left alone.
    static void remove(const QString& program, pid_t pid);
    // Ends the process the record names when it is still that same process
    // of ours running `program` (left over by an earlier run of this
    // session), logs "<name> found and killed" and forgets it. True when
    // one was ended.
    static bool endRecorded(const QString& program);

    // The start time of a process in clock ticks since boot; 0 when it
    // cannot be read.
    static quint64 startTime(pid_t pid);
};
