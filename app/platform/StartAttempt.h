#pragma once

#include <QtGlobal>

class QString;

// Whether a per-user program folder has proven that it runs. A new folder
// is on trial until it has run stably: its main window made and then an
// ordinary end, or the program up for some minutes. Until then the folder
// before it is kept, and each start of the new one is recorded:
//
// - the launcher records the attempt (`.start_attempt`, with the count of
//   attempts that ended unexplained) before any of the folder's code runs,
//   and holds a lock on that record for as long as its process lives; the
//   record names the process that runs the program, which the launcher
//   starts and watches;
// - the program notes that its main window exists (`.start_window`), or
//   that its start ended by design without one (`.start_no_window`: handed
//   to the running instance, a maintenance job); both name the process, and
//   only the process that made the attempt makes them;
// - a start that fails for a known reason leaves its cause
//   (`.start_failed`): its library could not be loaded, the program
//   crashed, or it made no window within the bound;
// - a folder that ran stably is marked (`.started`) by the launcher that
//   watched its trial: its window seen shown (on X, asked of the server)
//   for the up-time bound, or a quit the user asked for that the program
//   said on the channel ('q'), then an ordinary end with no signal passed
//   on. The launcher's record itself becomes the mark (renamed), so a
//   proof stands only with no record beside it: a mark the program left
//   itself never counts, even when its launcher ended before it could
//   remove it (a kill, a power cut).
//
// An attempt that ended without proof or cause was cut short (a kill, a
// signal of a log-out, a lost display, a power cut) or ended by itself
// without a window: the folder is tried once more, and refused only when
// that attempt ends the same way. Every mark is written with fsync, and its folder
// synced.
class StartAttempt
{
public:
    enum State {
        Started,      // proven: it ran stably before
        NeverTried,   // no attempt recorded
        Starting,     // another process is starting it, within the bound
        Stuck,        // another process has been starting it past the bound, with no window yet
        Interrupted,  // its last attempt was cut short from outside: it is tried again
        Failed,       // it cannot start: a known failure, or two attempts cut short
    };

    static State state(const QString& folder);
    // Why a folder in the Failed state failed, for the messages.
    static QString failure(const QString& folder);

    // Seconds a new folder has to make its main window (and its library to
    // load) before the start counts as failed: ZELTO_START_WINDOW_SECS, 60
    // by default.
    static int windowBoundSecs();
    // Seconds the program must be up before its folder counts as proven:
    // ZELTO_START_PROVEN_SECS, 180 by default.
    static int provenAfterSecs();

    // Records this process's attempt (counting a previous one that was cut
    // short). The record's lock is held until the process ends or replaces
    // its image. False when no attempt could be recorded (`why` says why;
    // `busy` when another process holds the record or the folder's lock);
    // the folder then is not tried.
    static bool begin(const QString& folder, QString* why = nullptr, bool* busy = nullptr);
    // This process's record names the process `pid` (the program it runs)
    // from now on; the count and the lock stay.
    static bool handTo(const QString& folder, qint64 pid, QString* why = nullptr);
    // In a process forked from the one that holds the record: closes its
    // copy of the record's descriptor, so that nothing it starts keeps the
    // lock.
    static void closeRecord();

    // The environment variable that names the descriptor on which the
    // program on trial tells its launcher its marks, and what it says.
    static constexpr const char* kChannelVariable = "ZELTO_START_CHANNEL";
    static bool isWindowByte(char byte);
    // The environment variable with which the launcher tells the program the
    // version of a folder it could not try (its start could not be
    // recorded), for the program to tell the user.
    static constexpr const char* kUntriedVariable = "ZELTO_UNTRIED_VERSION";
    static bool isNoWindowByte(char byte);
    static bool isUserQuitByte(char byte);

    // This process's attempt ended by itself before anything was proven
    // either way (a start handed to the running instance, /quit): it is not
    // counted. Only a record this process made is touched.
    static void withdraw(const QString& folder);

    // The attempt failed for a known reason; the next start passes the folder
    // over.
    static bool fail(const QString& folder, const QString& cause, QString* why = nullptr);

    // The program made its main window. Only a folder with an attempt (not
    // the installed program) is marked; false when the mark could not be
    // written (`why` says why).
    // `windowId` names the window (on X, for the launcher to check); it is
    // said on the channel as "w<id>;".
    static bool markWindow(const QString& folder, QString* why = nullptr, quint64 windowId = 0);
    // Any process's window mark, and one this process (or `process`) made.
    static bool hasWindow(const QString& folder);
    static bool hasOwnWindow(const QString& folder, qint64 process = 0);

    // The program's start ends by design without a window; as markWindow.
    static bool markNoWindowNeeded(const QString& folder, QString* why = nullptr);
    // That mark, made by this process (or `process`).
    static bool neededNoWindow(const QString& folder, qint64 process = 0);

    // The attempts the folder's record counts (0 without one), and the
    // count at which the folder is refused.
    static int attempts(const QString& folder);
    static int attemptsAllowed();

    // The program tells its launcher that the user asked it to quit; the
    // launcher proves the folder if the program then ends normally.
    static void markQuitByUser(const QString& folder);
    // In the launcher that holds the record: the folder has run stably (the
    // record becomes the proof), or (unprove) a mark the program left
    // itself is taken away. A folder is proven by a proof with no record
    // beside it.
    static bool prove(const QString& folder, QString* why = nullptr);
    static void unprove(const QString& folder);
    static bool isProven(const QString& folder);

    // The names of the records inside a program folder; an update may not
    // bring files of these names.
    static bool isRecordName(const QString& name);
};
