#pragma once

// The bound on how long a script of a web page may run at once. Every page
// of the program runs its scripts on the window's thread, and some of them
// come from outside services (the look-ups), so an endless script would
// hold the window for good.
//
// QtWebKit asks its page nothing while a script runs; only the script
// engine's own watchdog can stop one. It is armed for the whole process
// before the engine starts (it reads the limit once), so install() must run
// before the first web page is made; later calls do nothing. The watchdog
// counts time from the start of each call into the engine; it looks at a
// run every kCheckMsecs, and stops it once it is past the bound, or once
// the process grew in it by more than the page budget's memory bound
// (PageScriptGuard::Limits::memoryMB): a run that keeps allocating holds
// no more than that, whatever its time.
class ScriptTimeLimit
{
public:
    // The shipped bound, and the one in force (the developer override
    // <WebLimits scriptMsecs="…"/> wins when installed).
    static constexpr int DefaultMsecs = 3000;
    // How often the watchdog looks at a run.
    static constexpr int kCheckMsecs = 100;
    static int msecs();

    static void install();
    static bool installed();
};
