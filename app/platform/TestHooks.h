#pragma once

class QByteArray;
class QCoreApplication;
class QString;

// Behaviours the process tests ask for through the environment, and the
// build tree's own defaults. Two objects define these functions: the build
// tree's program and the tests link TestHooks.cpp; the installed program
// links TestHooksNone.cpp, where each does nothing and answers nothing, so
// it neither reads the variables nor names them. The behaviours are read
// once and removed, so processes started from this one do not inherit
// them; the files and folders are read at each call.
namespace TestHooks {

// Once the main window is up: ZELTO_TEST_EXIT_CODE ends the event loop with
// that code (1000 asks for a restart); ZELTO_TEST_CRASH "segv", "abort" or
// "throw" crashes the program; ZELTO_TEST_QUIT_FROM has a process it starts
// send "/quit" half a second later: "child" (attached), "detached", or
// "shell" (started by a shell in the background, which ends at once).
void armAfterStart(QCoreApplication& app);

// ZELTO_TEST_CRASH_ANSWER: the crash dialog answers "close" or "restart" by
// itself; empty when it waits for a person.
QByteArray crashDialogAnswer();

// ZELTO_TEST_UPDATE_ANSWER: the update-ready message answers "restart" or
// "later" by itself, each time it opens; empty when it waits for a person.
QByteArray updateReadyAnswer();

// ZELTO_DEVELOPER_CA: a PEM file of certificate authorities trusted besides
// the system's (the stand-in servers' own); empty when none.
QString developerCaFile();

// ZELTO_SYSFS_ROOT: a tree that stands in for /sys when the machine's
// hardware facts are read; empty when none.
QString sysfsRoot();

// ZELTO_ROUTE_TABLE: a file read instead of /proc/net/route when the
// machine's connection is judged; empty when none.
QString routeTableFile();

// ZELTO_TEST_ENGINE_GATE: a file whose appearance the dictionary engine's
// set-up waits for before it starts, as if its store checks were slow;
// empty when the set-up does not wait.
QString engineSetUpGate();

// ZELTO_TEST_INSTANCE_ANSWER_MSECS: how long a start waits for a running
// instance to answer its message; -1 when it waits as long as a user's.
int instanceAnswerMsecs();

// The build tree's sample dictionary folder, the last place the build
// tree's program looks for dictionaries; empty when installed.
QString buildTreeDictionaryFolder();

} // namespace TestHooks
