#pragma once

class QByteArray;

// A fatal signal or an unhandled C++ exception replaces the process with a
// new image of the launcher, `<launcher> /crashdialog <pid> [/hidden]
// [/nocopy]`, which shows the crash dialog. "/nocopy" is passed on when this
// start had it, so that neither the dialog nor the restart copies the
// program folder the user chose not to copy. The handlers run only async-signal-safe
// code: they pick one of two argument vectors built at install time and
// call execve; nothing of the crashed process's state is used after that.
// The path is entered once: a thread that comes to it while another is on
// its way waits for that one's exec.
namespace CrashHandler {

// Builds the argument vectors for this launcher path and process and
// installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (on
// an alternate stack, so that a stack overflow is caught too) and
// std::set_terminate. Also unblocks these signals, which an image started
// from a handler inherits blocked.
void install(const QByteArray& launcherPath, bool noCopy);

// Whether the main window is hidden; the restart passes it on as "/hidden".
void setMainWindowHidden(bool hidden);
bool mainWindowHidden();

// Ends the process as a crash does (the crash dialog when installed), the
// verdict on the pages from outside at work written as `verdictKind` (null:
// none). From any thread.
[[noreturn]] void endThroughCrashPath(const char* verdictKind);

// Unblocks the crash signals (for a process started by a handler).
void unblockSignals();

} // namespace CrashHandler
