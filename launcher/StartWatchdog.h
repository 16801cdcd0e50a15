#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Watches the start of a program folder that has not yet proven that it
// runs, on a thread of its own, while the program's main runs. When the
// program makes no main window within the bound, the start has failed: the
// cause is recorded in the folder, and the process replaces itself with the
// launcher started again with the same arguments, which then runs the
// folder before it. A program that hangs thus neither stays nor keeps its
// locks.
class StartWatchdog
{
public:
    StartWatchdog(const std::string& folder, int boundSecs, const std::string& launcher, char** argv);
    // Stops watching: main has returned.
    ~StartWatchdog();
    StartWatchdog(const StartWatchdog&) = delete;
    StartWatchdog& operator=(const StartWatchdog&) = delete;

private:
    void watch();

    std::string m_folder;
    int m_boundSecs;
    std::string m_launcher;
    char** m_argv;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopped = false;
    std::thread m_thread;
};
