#pragma once

#include <QList>
#include <QStringList>

// The switches of the program's command line. Each argument after the
// program path is compared whole, ignoring case; "/quit" ends the reading.
// While "/recover" is on, an argument that is no switch is the decimal id
// of the crashed process (a text that is no number reads as 0).
struct CommandLine
{
    bool quit = false;
    bool hidden = false;
    bool restart = false;
    bool nocopy = false;
    bool recover = false;
    bool install = false;
    bool uninstall = false;
    bool uninstallImpersonate = false;
    // The crashed process ids given after "/recover", in order.
    QList<quint32> recoverIds;
    // Arguments that mean nothing here; reported and otherwise ignored.
    QStringList unknown;

    // `arguments` without the program path.
    static CommandLine parse(const QStringList& arguments);

    bool isMaintenance() const { return install || uninstall || uninstallImpersonate; }
};

// The internal switch of the process that shows the crash dialog:
// "<launcher> /crashdialog <pid> [/hidden] [/nocopy]".
extern const char* const kCrashDialogSwitch;
