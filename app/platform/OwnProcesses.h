#pragma once

#include <QtGlobal>

// Which processes are this program's own: itself, and every process it
// started, at any depth, attached or not. A process the program started
// may have been re-parented (detached, a shell's "&", its parent gone), so
// its ancestry is not enough: the program hands every process it starts a
// mark of this run in the environment (a random value the program made at
// its start), which the process carries whatever becomes of its parent.
class OwnProcesses
{
public:
    // The environment variable that carries the mark.
    static constexpr const char* kMarkVariable = "ZELTO_RUN_MARK";

    // Makes this run's mark and puts it into this process's environment,
    // for every process it starts from then on. Called once, before any
    // other thread runs.
    static void markChildren();

    // Whether `pid` is this process or one it started (its ancestry reaches
    // this process, or it carries this run's mark). A process that cannot
    // be looked at (gone, or in another namespace) counts as the program's:
    // nothing shows it is someone else's.
    static bool isOwn(qint64 pid);
};
