#pragma once

#include <QtGlobal>

#include <sys/types.h>

class QString;

// The capture driver: starts, restarts and stops the capture program
// "ZizavedIV" (a child process from the current folder, which is the
// program folder) and sends it the capture requests.
//
// Frames over the child's standard input and output: CaptureProtocol.h.
// A watcher thread posts each answer to the reply handle's receiver as
// WM_COPYDATA (NativeMessages) whose wParam is the number of the request it
// answers: the program answers its requests one by one, in order, so the
// n-th answer of a child is the answer to the n-th request sent to that
// child (0: an answer no request of ours is waiting for). Only the child
// started here can answer; an answer frame that breaks the protocol ends the
// child. A child that ends while loaded (killed, crashed, ended for a broken
// frame) is reaped at once and a new one started; a request that finds none
// running starts one. The newest request a child owed when it ended is sent
// again to the next one, once, when that one comes within a second;
// otherwise its reply handle gets a WM_COPYDATA with lParam NoAnswer and no
// data at once. One ended for owing an answer too long (endIfUnanswered)
// owed nothing anyone still waits for.
//
// load() and unload() run on the GUI thread, slotStartCapture() on the
// capture thread; one lock keeps a restart and an unload apart.
class WordCapture
{
public:
    static constexpr const char* ProgramName = "ZizavedIV";
    static constexpr int QuitWaitMsecs = 5000;
    static constexpr int RestartPauseMsecs = 100;
    // Larger answers are no answers of the capture program.
    static constexpr quint32 MaxAnswerBytes = 64 * 1024;
    // The lParam of a WM_COPYDATA that says the program ended without
    // answering the request in its wParam (an answer's is 0).
    static constexpr qint64 NoAnswer = 1;

    // Ends the copy an earlier run of this session left running (the one it
    // recorded, see CaptureHelperRecord; never another session's) and starts
    // the program; logs the outcome.
    static void load();
    // Sends one request, restarting the program first when it has ended.
    // `request` is the caller's number for it (non-zero), given back with
    // the answer.
    static bool slotStartCapture(long window, int x, int y, quint64 request = 0);
    // Ends the running program when it still owes the answer to `request`
    // (it hangs); the watcher then starts a new one. Returns at once; true
    // when it ended one.
    static bool endIfUnanswered(quint64 request);
    // Sends the quit frame, waits up to the quit time, ends the program
    // when it is still there. Does nothing (and logs nothing) when no
    // program was started.
    static void unload();

    // The running child's process id, or -1.
    static pid_t processId();

    // For tests: the program file (default: the current folder's
    // "ZizavedIV"; empty restores it), the quit wait and the restart pause.
    static void setProgramPath(const QString& path);
    static void setQuitWaitMsecs(int msecs);
    static void setRestartPauseMsecs(int msecs);

    // The request frame's point: x in the low 16 bits, y in the high 16,
    // each cut to 16 bits (negative numbers in two's complement).
    static quint32 packPoint(int x, int y);
};
