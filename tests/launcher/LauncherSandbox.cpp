/*
 * Gives each launcher test a private folder with its own copy of the launcher, installed library,
 * home and registry, and points the environment at it. Tests arrange program folders and the
 * registry, run the launcher, then read back what happened. Results come through two files whose
 * paths travel in environment variables: one holds the details of a run, the other a list of
 * lines. Both are deleted before each launch, so what is read belongs to the latest one. The
 * destructor stops surviving processes, restores the environment and removes the folder, in that
 * order.
 */
#include "LauncherSandbox.h"

#include "NoExecMount.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Every variable the constructor sets must be listed here, since only listed ones are saved and
// put back.
const char* const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZELTO_REGISTRY_DIR",
                                  "LAUNCHER_TEST_RECORD", "LAUNCHER_TEST_MARKS"};

} // namespace

LauncherSandbox::LauncherSandbox()
{
    // Where TMPDIR says, a folder of its own for each sandbox.
    std::string pattern = QFile::encodeName(QDir::tempPath()).toStdString() + "/zelto_launcher_test.XXXXXX";
    const char* made = mkdtemp(&pattern[0]);
    EXPECT_NE(nullptr, made);
    // The launcher reports paths through /proc/self/exe: no links on the way.
    root = fs::canonical(made ? made : QFile::encodeName(QDir::tempPath()).constData()).string();
    // stopLeftovers compares this string with the /proc links, so it must stay the resolved path
    // built from the canonical root.
    launcher = root + "/install/zelto_loader";
    installedLibs = root + "/install/libs";
    dataHome = root + "/home/.local/share";
    registryDir = root + "/registry";
    registryFile = registryDir + "/current_user.json";
    m_record = root + "/record";
    m_marks = root + "/marks";

    // copy_file does not create parent folders, so this comes first; makeProgramFolder then
    // creates libs itself.
    fs::create_directories(root + "/install");
    fs::copy_file(ZELTO_LOADER, launcher);
    makeProgramFolder(installedLibs, WithMain);
    // The installed program is an older version than the folders an update
    // brings, as it is once updates come (the launcher never refuses the
    // installed version).
    std::string installed = readFile(installedLibs + "/libzelto.so");
    // The explicit length 8 keeps the closing NUL, so a match has to end its string: 7 characters
    // plus the NUL. The replacement is also 8 bytes, so nothing in the library moves and its file
    // offsets stay valid.
    const std::string mark("1.0.0.0\0", 8);
    for (size_t at = installed.find(mark); at != std::string::npos; at = installed.find(mark, at + 1))
        installed.replace(at, mark.size(), std::string("0.9.0.0\0", 8));
    writeFile(installedLibs + "/libzelto.so", installed);

    for (const char* name : kVariables) {
        const char* value = getenv(name);
        // The value is copied before the setenv calls below, which may invalidate the pointer from
        // getenv. An empty optional means the variable was unset, which differs from being set to
        // an empty string.
        m_before.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("ZELTO_REGISTRY_DIR", registryDir.c_str(), 1);
    setenv("LAUNCHER_TEST_RECORD", m_record.c_str(), 1);
    setenv("LAUNCHER_TEST_MARKS", m_marks.c_str(), 1);
}

LauncherSandbox::~LauncherSandbox()
{
    // Comes first, so that no launcher is still writing under root while the folder is being
    // removed.
    stopLeftovers();
    for (const auto& [name, value] : m_before) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code error;
    fs::remove_all(root, error);
}

void LauncherSandbox::stopLeftovers() const
{
    // Every process of this sandbox's launcher (a launcher, the program it
    // runs, whatever that started without a new image) runs its file.
    std::vector<pid_t> left;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error); !error && it != fs::directory_iterator(); it.increment(error)) {
        // Only the all-digit entries of /proc are processes; names such as "self" or "meminfo" are
        // passed over.
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char exe[4096];
        // readlink adds no closing NUL, so the string is built from the returned length. It fails
        // for kernel threads, for processes that have just ended and for those we may not inspect;
        // these are skipped.
        const ssize_t length = readlink((it->path().string() + "/exe").c_str(), exe, sizeof(exe) - 1);
        if (length <= 0)
            continue;
        const std::string path(exe, static_cast<size_t>(length));
        // The kernel appends " (deleted)" to the link once the running file has been unlinked, so
        // a test that removes or replaces the launcher still has its processes found.
        if (path == launcher || path == launcher + " (deleted)") {
            const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
            kill(pid, SIGKILL);
            left.push_back(pid);
        }
    }
    for (const pid_t pid : left) {
        // Ours, or another's child: gone once reaped, or only a zombie left.
        waitUntil([pid] {
            // waitpid reaps the process if it is our child. For another's child it fails, and kill
            // with signal 0 then only asks whether the pid still exists.
            if (waitpid(pid, nullptr, WNOHANG) == pid || kill(pid, 0) != 0)
                return true;
            const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
            // The name in parentheses may itself hold spaces or parentheses, so the last ')' is
            // the one that ends it. The state letter follows after one blank: in "42 (a) b) Z 1"
            // it is the Z at close + 2. An empty text means the process went away meanwhile.
            const size_t close = stat.rfind(')');
            return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
        }, 30000);
    }
}

// The settings have an order of precedence: a wrapper wins, then beforeStart, then noExecFolder. A
// noExecFolder set together with either of the others has no effect.
ChildResult LauncherSandbox::run(const std::vector<std::string>& args) const
{
    fs::remove(m_record);
    fs::remove(m_marks);
    if (!wrapper.empty()) {
        // The wrapper's first element is the program to run; its remaining elements come before
        // the launcher path and the launcher's arguments. With wrapper {"w", "-x"} and args {"a"},
        // w receives -x, the launcher path and a.
        std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
        all.push_back(launcher);
        all.insert(all.end(), args.begin(), args.end());
        return runChild(wrapper.front(), all, "", beforeStart);
    }
    if (beforeStart)
        return runChild(launcher, args, "", beforeStart);
    if (noExecFolder.empty())
        return runChild(launcher, args);
    const std::string folder = noExecFolder;
    return runChild(launcher, args, "", [folder] { return enterNoExecMount(folder); });
}

// Returns without waiting for the launcher. The caller gets the pid, or -1 if fork failed, and a
// process still running at the end is left to the destructor. Unlike run, it ignores wrapper,
// beforeStart and noExecFolder.
pid_t LauncherSandbox::start(const std::vector<std::string>& args) const
{
    fs::remove(m_record);
    fs::remove(m_marks);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(launcher.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(launcher.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied
        // from the test process, which would otherwise run or be flushed a second time.
        _exit(127);
    }
    return pid;
}

std::string LauncherSandbox::installationFolder(const std::string& id) const
{
    return dataHome + "/Orvantis/Zelto/" + id;
}

void LauncherSandbox::writeRegistry(const std::string& text) const
{
    fs::create_directories(registryDir);
    writeFile(registryFile, text);
}

// The id goes into the JSON text unescaped, so it must not contain quotes or backslashes.
void LauncherSandbox::storeId(const std::string& id) const
{
    writeRegistry("{\"SOFTWARE\": {}, \"SOFTWARE/Orvantis\": {},\n"
                  " \"SOFTWARE/Orvantis/Zelto\": {\"ZD_CURID\": \"" + id + "\"}}\n");
}

// The key is matched without regard to case. A missing file, unparsable JSON, an absent key or a
// value that is no string all end in an empty string.
std::string LauncherSandbox::storedId() const
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(registryFile)));
    const QJsonObject root = document.object();
    for (auto key = root.begin(); key != root.end(); ++key) {
        if (key.key().compare(QLatin1String("software/orvantis/zelto"), Qt::CaseInsensitive) == 0)
            return key.value().toObject().value(QLatin1String("ZD_CURID")).toString().toStdString();
    }
    return std::string();
}

std::string LauncherSandbox::fakeLibrary(Library library)
{
    switch (library) {
    case WithMain: return FAKE_WITH_MAIN;
    case WithoutMain: return FAKE_WITHOUT_MAIN;
    case HiddenMain: return FAKE_HIDDEN_MAIN;
    case MainObject: return FAKE_MAIN_OBJECT;
    case NeedsMissing: return FAKE_NEEDS_MISSING;
    case DiesOnLoad: return FAKE_DIES_ON_LOAD;
    case HangsOnLoad: return FAKE_HANGS_ON_LOAD;
    case HangsInMain: return FAKE_HANGS_IN_MAIN;
    case CrashesOnLoad: return FAKE_CRASHES_ON_LOAD;
    default: return std::string();
    }
}

// Whatever stood at the path is removed first, so a test can call this again to swap one kind of
// folder for another.
void LauncherSandbox::makeProgramFolder(const std::string& folder, Library library)
{
    fs::remove_all(folder);
    if (library == NotAFolder) {
        fs::create_directories(fs::path(folder).parent_path());
        writeFile(folder, "a file where a folder belongs\n");
        return;
    }
    fs::create_directories(folder);
    const std::string target = folder + "/libzelto.so";
    switch (library) {
    case NoLibrary:
        writeFile(folder + "/readme.txt", "no library here\n");
        break;
    case Empty:
        writeFile(target, "");
        break;
    case Truncated:
        writeFile(target, readFile(FAKE_WITH_MAIN).substr(0, 2000));
        break;
    case Garbage: {
        // The literal is split because E is a hex digit: "\x7fE" would be read as one longer
        // escape.
        std::string bytes = "\x7f" "ELF";
        // The fixed seed gives the same 4 + 8192 bytes on every run, so a failure can be repeated.
        // Bits from 16 up are used because the low bits of such a generator repeat after short
        // periods.
        unsigned state = 12345;
        for (int i = 0; i < 8192; ++i) {
            state = state * 1103515245u + 12345u;
            bytes += static_cast<char>(state >> 16);
        }
        writeFile(target, bytes);
        break;
    }
    case LibraryFolder:
        fs::create_directories(target);
        break;
    case Fifo:
        // Opening a pipe for reading normally blocks until a writer comes, so a launcher that
        // simply opens the library would hang here.
        mkfifo(target.c_str(), 0600);
        break;
    default:
        fs::copy_file(fakeLibrary(library), target);
        break;
    }
}

// If the record file is absent, ran stays false. Otherwise each entry is a word, one blank and a
// value; the blank is needed even before an empty value, or the following line would be swallowed.
LauncherSandbox::Record LauncherSandbox::record() const
{
    Record result;
    std::ifstream in(m_record, std::ios::binary);
    if (!in)
        return result;
    result.ran = true;
    std::string word;
    while (in >> word) {
        in.get();  // the blank after the word
        if (word == "arg") {
            // Arguments carry their length, so they may contain blanks and newlines. For "arg 3 a
            // b" the length is 3, one blank is skipped, "a b" is read whole, and the last get
            // takes the newline.
            size_t length = 0;
            in >> length;
            in.get();
            std::string arg(length, '\0');
            in.read(&arg[0], static_cast<std::streamsize>(length));
            result.argv.push_back(arg);
            in.get();
        } else {
            std::string rest;
            std::getline(in, rest);
            if (word == "cwd")
                result.cwd = rest;
            else if (word == "library")
                result.library = rest;
            else if (word == "end")
                result.nullTerminated = rest == "null";
            else if (word == "untried")
                result.untried = rest;
        }
    }
    return result;
}

std::vector<std::string> LauncherSandbox::loaded() const
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(m_marks));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file that cannot be opened gives an empty string, just as an empty one does; callers such as
// loaded and storedId rely on this.
std::string LauncherSandbox::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void LauncherSandbox::writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
