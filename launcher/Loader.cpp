#include "Loader.h"

#include "ChildDescriptors.h"
#include "CommandLine.h"
#include "ElfExports.h"
#include "ErrorBox.h"
#include "InstallationId.h"
#include "LibraryProbe.h"
#include "LibsFolder.h"
#include "ProgramCopy.h"
#include "StartWatchdog.h"
#include "TrialDisplay.h"

#include "platform/DataFolder.h"
#include "platform/DataFolderLock.h"
#include "platform/FileVersion.h"
#include "platform/NoExecFolder.h"
#include "platform/RefusedVersion.h"
#include "platform/Registry.h"
#include "platform/StartAttempt.h"

#include <QFile>
#include <QString>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The process ends with these; an exit status is one byte, so -1 and -2
// reach the parent as 255 and 254.
const int kExitNoLibrary = -1 & 0xff;
const int kExitNoEntry = -2 & 0xff;
// The program's result when it has started the launcher again after an
// update.
const int kProgramRestarted = 1000;
// The program's own codes for a failed /install, an instance that did not
// answer, and a run it refused or that stopped on an error (-1); it says
// why itself.
const int kExitInstallFailed = 3;
const int kExitInstanceBusy = 4;
// Any other code of the program's main.
const int kExitOtherCode = 2;

void report(const std::string& text)
{
    std::fprintf(stderr, "Zelto Loader: %s\n", text.c_str());
    std::fflush(stderr);
}

// A failure that ends the launcher: the message (and its detail) on standard
// error, and the message in a box for a person started from the desktop.
int fail(int exitCode, const std::string& message, const std::string& detail = std::string())
{
    report(message);
    if (!detail.empty())
        report(detail);
    ErrorBox::showAndWait(message);
    return exitCode;
}

// The launcher's own full path; false when it cannot be read or does not fit.
bool ownPath(std::string& path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return false;
    path.assign(buffer, static_cast<size_t>(length));
    return true;
}

struct Candidate
{
    std::string folder;
    bool checked;  // its library was already read and found to export main
    bool perUser;  // a per-user program folder, whose start is recorded
};

QString qt(const std::string& text)
{
    return QFile::decodeName(text.c_str());
}

std::string native(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// The version a program folder's library is marked with, read from its
// bytes; "" when it has none.
QString folderVersion(const std::string& folder)
{
    int major = 0, minor = 0, build = 0, revision = 0;
    if (!getFileVersion(qt(folder + "/" + kApplicationLibrary), major, minor, build, revision))
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

// A new folder that did not come up: it is passed over, its version is kept
// as refused, so that the updater does not fetch it again, and the program
// that runs instead tells the user, once per version.
void refuseFailedStart(const std::string& folder, const std::string& installation, const std::string& cause,
                       const QString& installedVersion)
{
    const QString version = folderVersion(folder);
    report("skipping " + folder + ": " + cause
           + (version.isEmpty() ? std::string() : " (version " + version.toStdString() + ")"));
    const QString install = qt(installation);
    // The installed version runs whatever a copy of it did: refusing it
    // would only keep the user from it.
    if (version.isEmpty() || version == installedVersion || RefusedVersion::isRefused(install, version))
        return;
    QString why;
    if (!RefusedVersion::remember(install, version, &why))
        report("cannot keep the version that failed to start: " + native(why));
    if (!RefusedVersion::leaveStartNotice(install, version, &why))
        report("cannot leave the notice of the version that failed to start: " + native(why));
}

// Per-user program folders to try, newest first; empty with /nocopy, without
// an identifier or when neither a usable folder nor a first copy exists.
std::vector<Candidate> perUserFolders(const std::string& dataRoot, const std::string& id,
                                      const std::string& installedFolder)
{
    const std::string maker = dataRoot + "/Orvantis";
    const std::string product = maker + "/Zelto";
    const std::string installation = product + "/" + id;

    // A folder whose files cannot run as programs (mounted noexec) gets no
    // copy, and none of its folders is tried: they could never load, and
    // that is not their fault. Said once.
    auto programsCanRun = [&installation] {
        bool firstTime = false;
        QString why;
        if (NoExecFolder::check(qt(installation), &firstTime, &why))
            return true;
        if (firstTime)
            report("running the installed program: " + native(why) + "; no copy or update is made there");
        return false;
    };
    std::vector<Candidate> candidates;
    std::vector<RejectedFolder> rejected;
    const std::vector<std::string> usable = findLibsFolders(installation, rejected);
    if (!usable.empty() && !programsCanRun())
        return candidates;
    for (const RejectedFolder& folder : rejected)
        report("skipping " + folder.path + ": " + folder.reason);
    for (const std::string& folder : usable)
        candidates.push_back({folder, true, true});
    if (!candidates.empty())
        return candidates;

    // First start: copy the installed program. A folder that cannot be made
    // is the cause to name, not the copy that then cannot begin.
    for (const std::string& folder : {maker, product, installation}) {
        QString why;
        if (!DataFolder::create(qt(folder), &why)) {
            report("running the installed program: no copy for this user (cannot create " + native(why) + ")");
            return candidates;
        }
    }
    if (!programsCanRun())
        return candidates;
    std::string copied;
    std::string error;
    if (copyProgramFolder(installedFolder, installation, copied, error))
        candidates.push_back({copied, false, true});
    else
        report("running the installed program: no copy for this user (" + error + ")");
    return candidates;
}

// The launcher started by a crash handler in place of the crashed program
// ("/crashdialog <its own pid>"): a program folder on trial in the current
// directory has crashed, which is a failed start; a kill or a lost display
// never gets here.
bool isCrashDialogStart(int argc, char** argv)
{
    return argc >= 3 && std::strcmp(argv[1], "/crashdialog") == 0
        && std::strtol(argv[2], nullptr, 10) == static_cast<long>(::getpid());
}

// Records the crash of a folder on trial; false when the display the
// program ran on is gone, which ends this start with no dialog.
bool noteCrash()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof(buffer)))
        return true;
    const QString folder = qt(buffer);
    const StartAttempt::State state = StartAttempt::state(folder);
    if (state == StartAttempt::Started || state == StartAttempt::NeverTried)
        return true;
    // The program's end on a display that went away (a log-out, or its X
    // server restarted under it): the session ended, the folder did not
    // fail, and no dialog waits on a display the program never ran on. The
    // record was made just before the program started.
    struct stat record {};
    const bool restarted = ::stat(".start_attempt", &record) == 0 && TrialDisplay::startedAfter(record.st_mtim);
    if (restarted || !TrialDisplay::reachable()) {
        report("the display is gone; the end of " + std::string(buffer) + " is not counted as a crash");
        return false;
    }
    QString why;
    if (!StartAttempt::fail(folder, QStringLiteral("the program crashed before it had run stably"), &why))
        report("cannot record the crash of " + std::string(buffer) + ": " + native(why));
    return true;
}

// The launcher's exit code for the program's result. The program's own
// codes pass on (it has said why); any other code a program folder's main
// returns is said here and ends the launcher with kExitOtherCode, so that
// it is not taken for one of the codes the launcher and the program keep.
int programExitCode(int result)
{
    if (result == 0 || result == kProgramRestarted)
        return 0;
    const int code = result & 0xff;
    if (code == kExitInstallFailed || code == kExitInstanceBusy || code == kExitNoLibrary)
        return code;
    if (code > 128 && code <= 128 + 64) {
        const char* name = ::strsignal(code - 128);
        report("the program ended on signal " + std::to_string(code - 128)
               + (name ? std::string(" (") + name + ")" : std::string()));
        return code;
    }
    report("the program ended with code " + std::to_string(result));
    return kExitOtherCode;
}


// Loads a program folder's library (known to export main) and runs its main
// in this process; its result as main returned it, or false when the
// library could not be loaded after all (`detail` says why).
bool runMain(const std::string& path, const std::string& launcherPath, int argc, char** argv, int& result,
             std::string& detail, bool* noEntry = nullptr)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        detail = error ? error : path;
        return false;
    }
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, kApplicationEntry));
    if (!entry) {
        ::dlclose(handle);
        detail = path + " has no " + kApplicationEntry;
        if (noEntry)
            *noEntry = true;
        return false;
    }
    std::string argvStorage;
    std::vector<char*> arguments = buildArgv(launcherPath, argc, argv, argvStorage);
    // The library stays loaded until the process ends.
    result = entry(static_cast<int>(arguments.size()) - 1, arguments.data());
    return true;
}

// Whether the user is still to be told that `version` could not be tried:
// once per version, kept in the registry, which lives apart from the data
// folder that could not record the trial.
bool untriedIsNews(const QString& version)
{
    // The program marks it told once it has shown the notice; a start handed
    // to a running instance shows nothing and marks nothing.
    const QString key = QStringLiteral("Software\\Orvantis\\Zelto");
    const QString name = QStringLiteral("ZD_UNTRIED_TOLD");
    QString told;
    return !(Registry::valueExists(Registry::CurrentUser, key, name)
             && Registry::readString(Registry::CurrentUser, key, name, told) && told == version);
}

// Whether another process holds the data folder's lock: the running
// instance, answering or not. Asked of the lock itself, which holds on any
// file system and from any process namespace; the program on trial
// (`except`) holding it is no other instance.
bool instanceRunning(const std::string& dataFolder, pid_t except = 0)
{
    const QString folder = qt(dataFolder);
    if (!DataFolderLock::isHeld(folder))
        return false;
    return except == 0 || !DataFolderLock::isHeldBy(folder, except);
}

// How a trial's program ended, as its launcher saw it.
enum class TrialEnd {
    Over,          // the start is over: the launcher ends with `code`
    StartAgain,    // it failed to come up: the launcher starts again
    NotStarted,    // its process could not be started or named in the record
};

// Runs a folder on trial in a process of its own, which this process
// watches to its end, however it ends. The record's lock stays here: the
// program, and whatever it starts, holds none of the launcher's
// descriptors.
TrialEnd runTrial(const std::string& folder, const std::string& path, const std::string& launcherPath,
                  const std::string& dataFolder, int argc, char** argv, int& code)
{
    int go[2];
    int channel[2];
    if (::pipe2(go, O_CLOEXEC) != 0)
        return TrialEnd::NotStarted;
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        ::close(go[0]);
        ::close(go[1]);
        return TrialEnd::NotStarted;
    }
    ::fcntl(channel[0], F_SETFL, O_NONBLOCK);
    std::fflush(stdout);
    std::fflush(stderr);
    StartWatchdog::blockEndingSignals(true);
    // A program that ended before it read "go" makes the write fail, not
    // end the launcher.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction pipeBefore {};
    ::sigaction(SIGPIPE, &ignore, &pipeBefore);
    const pid_t launcher = ::getpid();
    const pid_t program = ::fork();
    if (program == 0) {
        ::sigaction(SIGPIPE, &pipeBefore, nullptr);
        ::close(go[1]);
        ::close(channel[0]);
        StartAttempt::closeRecord();
        // Killing the launcher kills the program it runs, as when both
        // were one process.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != launcher)
            ::_exit(kExitNoLibrary);
        // Nothing of the folder runs before the record names this process;
        // a session's signal meanwhile waits for it (the launcher passes
        // on what it gets once it watches).
        char word = 0;
        while (::read(go[0], &word, 1) < 0 && errno == EINTR) {
        }
        ::close(go[0]);
        if (word != 'g')
            ::_exit(0);
        StartWatchdog::blockEndingSignals(false);
        ChildDescriptors::closeAllBut(channel[1]);
        ::setenv(StartAttempt::kChannelVariable, std::to_string(channel[1]).c_str(), 1);
        int result = 0;
        std::string detail;
        if (!runMain(path, launcherPath, argc, argv, result, detail)) {
            report("cannot load " + path + ": " + detail);
            std::exit(kExitNoLibrary);
        }
        // The launcher reads the code; a restart after an update is an
        // ordinary end.
        std::exit(result == kProgramRestarted ? 0 : result & 0xff);
    }
    ::close(go[0]);
    ::close(channel[1]);
    QString why;
    if (program < 0 || !StartAttempt::handTo(qt(folder), program, &why)) {
        report("cannot start " + folder + " on trial: "
               + (program < 0 ? std::string(std::strerror(errno)) : native(why)));
        ::close(go[1]);
        ::close(channel[0]);
        if (program > 0)
            while (::waitpid(program, nullptr, 0) < 0 && errno == EINTR) {
            }
        ::sigaction(SIGPIPE, &pipeBefore, nullptr);
        StartWatchdog::blockEndingSignals(false);
        return TrialEnd::NotStarted;
    }
    if (::write(go[1], "g", 1) != 1) {
    }
    ::close(go[1]);
    ::sigaction(SIGPIPE, &pipeBefore, nullptr);
    const QString trial = qt(folder);
    StartWatchdog watchdog(
        folder, StartAttempt::windowBoundSecs(), StartAttempt::provenAfterSecs(),
        [&dataFolder, program] { return instanceRunning(dataFolder, program); },
        [&trial, &folder] {
            QString why;
            if (!StartAttempt::prove(trial, &why))
                report("cannot mark " + folder + " as proven: " + native(why));
        });
    const StartWatchdog::End end = watchdog.watch(program, channel[0]);
    ::close(channel[0]);

    const bool signaled = WIFSIGNALED(end.status);
    const int signal = signaled ? WTERMSIG(end.status) : 0;
    const int status = signaled ? 128 + signal : WEXITSTATUS(end.status);
    // Only the launcher proves a folder: its window seen shown for the
    // up-time bound, or a quit the user asked for, said by a program that
    // then ended normally, no signal passed on to it. Whatever mark the
    // program left itself does not stand.
    const bool userQuit = end.window && end.quitByUser && !end.signalPassed && !end.displayLost && !signaled
        && (status == 0 || status == (kProgramRestarted & 0xff));
    if (end.upTimeProven || userQuit) {
        QString why;
        if (!end.upTimeProven && !StartAttempt::prove(trial, &why))
            report("cannot mark " + folder + " as proven: " + native(why));
    } else {
        StartAttempt::unprove(trial);
    }
    // A display that went away (a log-out), or one that could not be
    // opened, is no failure of the folder: it counts nothing.
    if (end.displayLost && !StartAttempt::isProven(trial) && StartAttempt::state(trial) != StartAttempt::Failed) {
        StartAttempt::withdraw(trial);
        report(folder + ": the display went away; this start is not counted");
        code = programExitCode(status);
        return TrialEnd::Over;
    }
    if (end.timedOut) {
        const std::string cause =
            "the program made no window within " + std::to_string(StartAttempt::windowBoundSecs()) + " s";
        if (!StartAttempt::fail(trial, qt(cause), &why))
            report("cannot record the failed start of " + folder + ": " + native(why));
        report(folder + ": " + cause + "; starting again");
        return TrialEnd::StartAgain;
    }
    code = programExitCode(status);
    // Proven above, or not at all; a crash is recorded by the crash
    // dialog's start. A start that ended by design without a window (handed
    // to a running instance), or after its window by the session's end
    // (SIGTERM, SIGHUP, SIGINT, or any end after the launcher passed one
    // on: the program ran until then), proves nothing and counts for
    // nothing; any other end after its window, or a
    // kill before it, stays counted, as one cut short. One that ended by
    // itself without a window (a return, exit(), _exit(), a crash) has
    // failed: it stays counted, and the launcher starts again, which tries
    // it once more or, at the last attempt, runs the folder before it.
    if (StartAttempt::isProven(trial) || StartAttempt::state(trial) == StartAttempt::Failed)
        return TrialEnd::Over;
    const bool window = end.window;
    // "No window needed" holds only beside a running instance.
    const bool noWindow = end.noWindowNeeded
        || (StartAttempt::neededNoWindow(trial, program) && instanceRunning(dataFolder, program));
    const bool endingSignal = signal == SIGTERM || signal == SIGHUP || signal == SIGINT;
    const bool sessionEnd = endingSignal || end.signalPassed || status == 128 + SIGTERM || status == 128 + SIGHUP
        || status == 128 + SIGINT;
    // A signal the launcher passed on ends this start whatever the program
    // managed before it: the session is going, so nothing starts again.
    if (end.signalPassed || (window && sessionEnd) || (!window && noWindow)) {
        StartAttempt::withdraw(trial);
        return TrialEnd::Over;
    }
    if (window || endingSignal || signal == SIGKILL)
        return TrialEnd::Over;
    const std::string cause = signaled
        ? std::string("the program crashed without a window (") + ::strsignal(signal) + ")"
        : "the program ended without a window (" + std::to_string(status) + ")";
    if ((signaled || StartAttempt::attempts(trial) >= StartAttempt::attemptsAllowed())
        && !StartAttempt::fail(trial, qt(cause), &why))
        report("cannot record the failed start of " + folder + ": " + native(why));
    report(folder + ": " + cause + "; starting again");
    return TrialEnd::StartAgain;
}

} // namespace

int runLoader(int argc, char** argv)
{
    Registry::setLogFunction([](const QString& text) { report(text.toStdString()); });
    // A trial's end is read from its process's status, which an inherited
    // "ignore" would throw away.
    ::signal(SIGCHLD, SIG_DFL);
    // What a launcher hands its program is for that program only, never for
    // a launcher the program starts.
    ::unsetenv(StartAttempt::kChannelVariable);
    ::unsetenv(StartAttempt::kUntriedVariable);
    const QString root = DataFolder::localDataRoot();
    if (root.isEmpty())
        return fail(kExitNoLibrary, "Unable to get AppData");
    const std::string dataRoot = QFile::encodeName(root).toStdString();

    // Read or made on every start but an uninstallation, which makes nothing
    // for this user: no identifier and no program copy.
    const bool uninstalling = hasUninstallSwitch(argc, argv);
    std::string id;
    std::string problem;
    const bool haveId = !uninstalling && getInstallationId(id, problem);
    if (!problem.empty())
        report("installation identifier: " + problem);

    std::string launcherPath;
    if (!ownPath(launcherPath) || launcherPath.empty())
        return fail(kExitNoLibrary, "Unable to get loader directory (1)");
    const std::string::size_type slash = launcherPath.rfind('/');
    if (slash == std::string::npos)
        return fail(kExitNoLibrary, "Unable to get loader directory (2)");
    const std::string installedFolder = launcherPath.substr(0, slash) + "/libs";

    const bool crashDialog = isCrashDialogStart(argc, argv);
    // A crash on a display that went away ends as a crash ends, unseen.
    if (crashDialog && !noteCrash())
        return kExitNoLibrary;

    std::vector<Candidate> candidates;
    const std::string installation = dataRoot + "/Orvantis/Zelto/" + id;
    if (!hasNoCopySwitch(argc, argv) && haveId)
        candidates = perUserFolders(dataRoot, id, installedFolder);
    candidates.push_back({installedFolder, false, false});

    const std::string library = kApplicationLibrary;
    const std::string dataFolder = dataRoot + "/Orvantis/Zelto";
    const QString installedVersion = folderVersion(installedFolder);
    // A folder is tried only in a start that can show its window and prove
    // it: not a hidden start, a job for the running instance or a
    // maintenance job, nor one beside a running instance (which takes the
    // start over, or does not answer), nor one that cannot open a display.
    // The newest proven folder runs then, and the new one waits.
    std::string noTrial;
    if (hasNoTrialSwitch(argc, argv))
        noTrial = "this start shows no window of its own";
    else if (!hasRestartSwitch(argc, argv) && instanceRunning(dataFolder))
        noTrial = "another instance is running";
    else if (!TrialDisplay::reachable())
        noTrial = "no display can be opened";
    // Set once a trial cannot be recorded: only proven folders run then, and
    // the program tells the user which version waits.
    bool trialsOff = false;
    QString untried;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const bool last = i + 1 == candidates.size();
        const std::string& folder = candidates[i].folder;
        const std::string path = folder + "/" + library;
        // A folder whose start failed runs none of its code again.
        const StartAttempt::State started =
            candidates[i].perUser ? StartAttempt::state(qt(folder)) : StartAttempt::Started;
        if (started == StartAttempt::Failed && !last) {
            refuseFailedStart(folder, installation, native(StartAttempt::failure(qt(folder))), installedVersion);
            continue;
        }
        if (!noTrial.empty() && started != StartAttempt::Started && !last) {
            // A copy of the installed version offers nothing new: said only
            // of a folder that holds another version.
            if (folderVersion(folder) != installedVersion)
                report("not trying " + folder + " now: " + noTrial);
            continue;
        }
        // A folder on trial runs only in its trial: another start's, at this
        // moment, leaves this one to the newest proven folder.
        if (started == StartAttempt::Starting && !last) {
            report("skipping " + folder + ": another start is trying it");
            continue;
        }
        if (trialsOff && started != StartAttempt::Started && !last)
            continue;
        if (started == StartAttempt::Stuck && !last) {
            report("skipping " + folder + ": another start has been starting it for more than "
                   + std::to_string(StartAttempt::windowBoundSecs()) + " s without a window");
            continue;
        }
        // The crash dialog makes no main window: it runs from a folder that
        // has proven itself, and tries none.
        if (crashDialog && started != StartAttempt::Started && !last) {
            report("skipping " + folder + ": it has not yet run stably");
            continue;
        }
        if (::chdir(folder.c_str()) != 0) {
            if (last)
                return fail(kExitNoLibrary, "Unable to find " + library + ", please reinstall the application",
                            folder + ": " + std::strerror(errno));
            report("skipping " + folder + ": " + std::strerror(errno));
            continue;
        }
        if (!candidates[i].checked) {
            // Nothing of a library is run before it is known to have main.
            std::string reason;
            const ElfExports::Result result = ElfExports::findFunction(path, kApplicationEntry, reason);
            if (result != ElfExports::Exported) {
                const bool noEntry = result == ElfExports::NotExported;
                if (last)
                    return fail(noEntry ? kExitNoEntry : kExitNoLibrary,
                                noEntry ? "Unable to find entry point for " + library
                                              + ", please reinstall the application"
                                        : "Unable to find " + library + ", please reinstall the application",
                                path + ": " + reason);
                report("skipping " + folder + ": " + library + ": " + reason);
                continue;
            }
        }
        // Recorded before its code runs: loading it runs its libraries'
        // constructors, which may end the process. A start that cannot
        // record it tries no folder: it runs the newest proven one, and the
        // new one waits for a start that can.
        bool attempted = false;
        if (started == StartAttempt::NeverTried || started == StartAttempt::Interrupted) {
            QString why;
            bool busy = false;
            attempted = StartAttempt::begin(qt(folder), &why, &busy);
            if (!attempted) {
                report("cannot record the start of " + folder + ": " + native(why)
                       + "; running the newest proven folder without trying it");
                trialsOff = true;
                if (!busy && untried.isEmpty())
                    untried = folderVersion(folder);
                continue;
            }
        }
        // A folder on trial is loaded in a child first, so that one that
        // cannot load leaves this start to the folder before it.
        if (started != StartAttempt::Started && !last) {
            std::string cause;
            if (!LibraryProbe::loads(path, kApplicationEntry, StartAttempt::windowBoundSecs(), cause)) {
                if (attempted) {
                    QString why;
                    if (!StartAttempt::fail(qt(folder), qt(cause), &why))
                        report("cannot record the failed start of " + folder + ": " + native(why));
                    refuseFailedStart(folder, installation, cause, installedVersion);
                } else {
                    report("skipping " + folder + ": " + cause);
                }
                continue;
            }
        }
        if (attempted) {
            int code = 0;
            const TrialEnd end = runTrial(folder, path, launcherPath, dataFolder, argc, argv, code);
            if (end == TrialEnd::Over)
                return code;
            if (end == TrialEnd::StartAgain) {
                ::execv(launcherPath.c_str(), argv);
                report("cannot start " + launcherPath + " again: " + std::strerror(errno));
                return kExitNoLibrary;
            }
            StartAttempt::withdraw(qt(folder));
            trialsOff = true;
            continue;
        }
        if (!untried.isEmpty() && untriedIsNews(untried))
            ::setenv(StartAttempt::kUntriedVariable, native(untried).c_str(), 1);
        int result = 0;
        std::string detail;
        bool noEntry = false;
        if (!runMain(path, launcherPath, argc, argv, result, detail, &noEntry)) {
            // A library that fails to load has run none of its code.
            if (last && noEntry)
                return fail(kExitNoEntry, "Unable to find entry point for " + library
                                              + ", please reinstall the application");
            if (last)
                return fail(kExitNoLibrary, "Unable to find " + library + ", please reinstall the application",
                            detail);
            report("skipping " + folder + ": " + detail);
            continue;
        }
        // The program's result is the launcher's; a restart after an update
        // is an ordinary end, and its code does not fit an exit status.
        return programExitCode(result);
    }
    return kExitNoLibrary;  // not reached: the installed folder is always last
}
