#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <string>

#include "AtomicSave.h"

// Counts the saves of settings.xml while it lives, by the thread that
// writes them: the one that made the counter (the test's, the window's) or
// another. One at a time.
class SettingsSaveCounter
{
public:
    SettingsSaveCounter()
    {
        s_owner = QThread::currentThreadId();
        s_here = 0;
        s_elsewhere = 0;
        AtomicSave::setFault(&note);
    }
    ~SettingsSaveCounter() { AtomicSave::setFault(nullptr); }
    SettingsSaveCounter(const SettingsSaveCounter&) = delete;
    SettingsSaveCounter& operator=(const SettingsSaveCounter&) = delete;

    int here() const { return s_here; }
    int elsewhere() const { return s_elsewhere; }

private:
    static int note(AtomicSave::Step step, const std::string& path)
    {
        if (step == AtomicSave::Step::Open && QString::fromStdString(path).endsWith(QLatin1String("/settings.xml")))
            ++(QThread::currentThreadId() == s_owner ? s_here : s_elsewhere);
        return 0;
    }

    static inline Qt::HANDLE s_owner = nullptr;
    static inline std::atomic<int> s_here{0};
    static inline std::atomic<int> s_elsewhere{0};
};
