#pragma once

class QString;

// Whether a per-user program folder has ever come up. The launcher records
// an attempt in a folder that never has before it runs its code, and holds a
// lock on that record for as long as its process lives; the program marks
// the folder started once its main window exists. A record whose lock is
// free without that mark is a process that ended before the program came up:
// that folder cannot start, and the launcher passes over it.
class StartAttempt
{
public:
    enum State {
        Started,     // it came up before
        NeverTried,  // no attempt recorded
        Starting,    // another process is starting it at this moment
        Failed,      // an attempt ended before the program came up
    };

    static State state(const QString& folder);

    // Records this process's attempt. The record's lock is held until the
    // process ends or replaces its image. False when no attempt could be
    // recorded (`why` says why); the folder then runs unguarded.
    static bool begin(const QString& folder, QString* why = nullptr);

    // The program is up. Marks the folder when this process attempted it;
    // a folder without an attempt (the installed program) is left alone.
    // False when the mark could not be written (`why` says why).
    static bool markStarted(const QString& folder, QString* why = nullptr);

    // The names of the records inside a program folder; an update may not
    // bring files of these names.
    static bool isRecordName(const QString& name);
};
