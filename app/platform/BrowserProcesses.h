#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

#include "platform/Installable.h"

// What the browsers' restart needs of the running processes: a list read
// from /proc, the program file of a process, a polite request to end
// (SIGTERM) and a start by program path with no arguments and no shell.
// Tests install their own list to play the processes.
class BrowserProcesses : public Installable<BrowserProcesses>
{
public:
    struct Entry {
        quint32 pid = 0;
        // The base name of the process's program file.
        QString name;
    };

    virtual ~BrowserProcesses() = default;

    // The running processes; false when the list cannot be read.
    virtual bool list(QVector<Entry>& entries) = 0;
    // The program file of a running process, in a form that can be started
    // again; empty when the process has ended or its file cannot be read
    // (another user's process). `error` tells why.
    virtual QString executablePath(quint32 pid, QString& error) = 0;
    // Asks the process to end; false, with `error`, when that was refused.
    virtual bool requestEnd(quint32 pid, QString& error) = 0;
    // Starts the program as a process of its own, not waited for.
    virtual bool start(const QString& path, QString& error) = 0;

    // The installed list, or the system's when none is installed.
    static BrowserProcesses* instance();
};
