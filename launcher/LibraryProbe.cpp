#include "LibraryProbe.h"

#include "ChildDescriptors.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace LibraryProbe {

namespace {

const int kNotLoaded = 120;
const int kNoEntry = 121;
const int kOrphaned = 122;

// What the child wrote into the pipe: the loader's own error text.
std::string readAll(int fd)
{
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof(buffer))) > 0 && text.size() < 4096)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

} // namespace

bool loads(const std::string& library, const char* entry, int boundSecs, std::string& cause)
{
    int channel[2];
    // Never blocks: a process the library started may hold the write end.
    if (::pipe2(channel, O_CLOEXEC | O_NONBLOCK) != 0) {
        cause = std::string("cannot check its library: ") + std::strerror(errno);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        cause = std::string("cannot check its library: ") + std::strerror(errno);
        ::close(channel[0]);
        ::close(channel[1]);
        return false;
    }
    if (child == 0) {
        ::close(channel[0]);
        // Nothing the library starts while it loads keeps the launcher's
        // descriptors, the lock of the start's record among them.
        ChildDescriptors::closeAllBut(channel[1]);
        // The child ends with the launcher: a launcher killed while its
        // library loads leaves nothing behind that holds the start's record.
        // A launcher that was gone before this took effect is seen here.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(kOrphaned);
        // A library that crashes here leaves no core file in the folder.
        const struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            if (error && ::write(channel[1], error, std::strlen(error)) < 0) {
            }
            ::_exit(kNotLoaded);
        }
        ::_exit(::dlsym(handle, entry) ? 0 : kNoEntry);
    }
    ::close(channel[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSecs);
    int status = 0;
    bool ended = false;
    while (!ended) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        ended = done == child || (done < 0 && errno != EINTR);
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            ::close(channel[0]);
            cause = "its library did not finish loading within " + std::to_string(boundSecs) + " s";
            return false;
        }
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string error = readAll(channel[0]);
    ::close(channel[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNotLoaded)
        cause = "its library cannot be loaded: " + error;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == kNoEntry)
        cause = std::string("its library has no ") + entry;
    else if (WIFEXITED(status))
        cause = "its library ended the process with " + std::to_string(WEXITSTATUS(status)) + " while it loaded";
    else if (WIFSIGNALED(status))
        cause = std::string("its library crashed while it loaded (") + ::strsignal(WTERMSIG(status)) + ")";
    else
        cause = "its library could not be checked";
    return false;
}

} // namespace LibraryProbe
