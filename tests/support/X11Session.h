#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// A private X server (Xvfb) and, on request, a session bus with the
// accessibility bus, for tests of the capture programs. The test process's
// own environment points at them (DISPLAY, DBUS_SESSION_BUS_ADDRESS), so
// children started afterwards use them. Everything started is ended by its
// process id.
class X11Session
{
public:
    // The tools a session needs; empty when all are there.
    static std::string missingTools(bool withBus, bool withXdotool)
    {
        std::vector<std::string> tools = {"Xvfb"};
        if (withBus) {
            tools.push_back("dbus-daemon");
            tools.push_back("dbus-send");
        }
        if (withXdotool)
            tools.push_back("xdotool");
        std::string missing;
        for (const std::string& tool : tools) {
            if (!onPath(tool))
                missing += (missing.empty() ? "" : ", ") + tool;
        }
        return missing;
    }

    ~X11Session() { stop(); }

    bool start(bool withBus)
    {
        // The bus starts helpers of its own; once it is gone they are ours
        // to reap, not the container's first process's.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        int displayPipe[2];
        if (pipe(displayPipe) != 0)
            return false;
        m_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", "1280x900x24",
                        "-nolisten", "tcp", "-noreset"},
                       displayPipe[1]);
        close(displayPipe[1]);
        // On a loaded machine the server takes long to start (15 s at a
        // load of 60 on 8 cores).
        const std::string number = readLine(displayPipe[0], 60000);
        close(displayPipe[0]);
        if (m_xvfb <= 0 || number.empty())
            return false;
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);

        char runtime[] = "/tmp/zelto-x11-XXXXXX";
        if (!mkdtemp(runtime))
            return false;
        m_runtimeDir = runtime;
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        // Tests run offscreen; the programs started here show real windows.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (!withBus)
            return true;

        int busPipe[2];
        if (pipe(busPipe) != 0)
            return false;
        m_bus = spawn({"dbus-daemon", "--session", "--nofork", "--nosyslog",
                       "--print-address=" + std::to_string(busPipe[1])},
                      busPipe[1]);
        close(busPipe[1]);
        busAddress = readLine(busPipe[0], 60000);
        close(busPipe[0]);
        if (m_bus <= 0 || busAddress.empty())
            return false;
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        // The first caller starts the accessibility bus; programs started
        // from now on find it at once.
        const pid_t send = spawn({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                  "/org/a11y/bus", "org.a11y.Bus.GetAddress"},
                                 -1, true);
        int status = 0;
        return send > 0 && waitpid(send, &status, 0) == send && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The X server's process (the tests of a server that stops).
    pid_t serverPid() const { return m_xvfb; }

    // Ends the X server (the tests of a lost display).
    void killX()
    {
        end(m_xvfb);
        // The number stays taken while this session lives: a server of a
        // test running beside this one would otherwise take it, and this
        // test's clients would reach that server. A lock naming a live
        // process (this one) makes a new server pass the number over.
        const std::string lock = "/tmp/.X" + display.substr(1) + "-lock";
        const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (fd >= 0) {
            char pid[16];
            const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
            if (write(fd, pid, size_t(length)) == length)
                m_heldLock = lock;
            close(fd);
        }
    }

    // Ends the X server and starts another on the same display (a server
    // restarted under its clients); false when it did not come up.
    bool restartX()
    {
        end(m_xvfb);
        if (!m_heldLock.empty()) {
            unlink(m_heldLock.c_str());
            m_heldLock.clear();
        }
        m_xvfb = spawn({"Xvfb", display, "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"}, -1, true);
        const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
        for (int i = 0; i < 3000; ++i) {
            struct stat info {};
            if (::stat(socket.c_str(), &info) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void stop()
    {
        end(m_bus);
        // The accessibility bus ends with the session bus.
        if (!busAddress.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        end(m_xvfb);
        if (!m_heldLock.empty()) {
            unlink(m_heldLock.c_str());
            m_heldLock.clear();
        }
        for (int i = 0; i < 10; ++i) {
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!m_runtimeDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_runtimeDir, ignored);
            m_runtimeDir.clear();
        }
    }

    // Starts a program with the session's environment; its output is
    // discarded unless `out` receives the read end of a pipe, and its input
    // is empty unless `in` receives the write end of one.
    static pid_t spawn(const std::vector<std::string>& args, int keepFd = -1, bool quiet = false, int* out = nullptr,
                       int* in = nullptr)
    {
        int outPipe[2] = {-1, -1};
        int inPipe[2] = {-1, -1};
        if ((out && pipe2(outPipe, O_CLOEXEC) != 0) || (in && pipe2(inPipe, O_CLOEXEC) != 0))
            return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            dup2(in ? inPipe[0] : devnull, 0);
            if (out)
                dup2(outPipe[1], 1);
            else if (quiet)
                dup2(devnull, 1);
            if (quiet)
                dup2(devnull, 2);
            for (int fd = 3; fd < 256; ++fd) {
                if (fd != keepFd)
                    close(fd);
            }
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (out) {
            close(outPipe[1]);
            *out = outPipe[0];
        }
        if (in) {
            close(inPipe[0]);
            *in = inPipe[1];
        }
        return pid;
    }

    // Runs a program to its end; its exit code, -1 when it did not exit.
    static int run(const std::vector<std::string>& args)
    {
        const pid_t pid = spawn(args, -1, true);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    // One line from a descriptor, without its line break; empty after the
    // time limit or at the end.
    static std::string readLine(int fd, int timeoutMsecs)
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMsecs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p = {fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
                return std::string();
            char c = 0;
            if (read(fd, &c, 1) != 1)
                return std::string();
            if (c == '\n')
                return line;
            line.push_back(c);
        }
    }

    std::string display;
    std::string busAddress;

private:
    static bool onPath(const std::string& tool)
    {
        const char* path = std::getenv("PATH");
        std::string rest = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= rest.size()) {
            const size_t colon = rest.find(':', start);
            const std::string dir = rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0)
                return true;
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        return false;
    }

    static void end(pid_t& pid)
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        pid = -1;
    }

    pid_t m_xvfb = -1;

    std::string m_heldLock;
    pid_t m_bus = -1;
    std::string m_runtimeDir;
};
