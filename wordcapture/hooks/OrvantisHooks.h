#pragma once

// The hook library's two entry points, looked up by name.
//
// Install(notifyFd, message, virtualKey, mouseMessage) starts watching the
// key-and-click combination, takes its click (no other program gets it),
// and writes a 24-byte record
// {int64 message, int64 kind, int64 point} into `notifyFd` for every
// notification: kind 0 capture at the point (x in the low 16 bits, y in the
// next 16, each a signed 16-bit number), kind 1 reinstall the hooks, kind 2
// show the main window, kind 3 another program holds the combination's
// click, which is then only observed (point 1), or the click is taken again
// (point 0). A second Install while installed changes the combination and
// the descriptor. Non-zero on success.
//
// Uninstall() stops watching and gives the click back; the descriptor is
// not closed.
//
// ZELTO_HOOKS_SCRIPT names a FIFO inside a folder that only the user can
// open (0700, owned by the user): the library then watches no input and
// writes the records of the lines written there ("capture X Y",
// "reinstall", "show").
extern "C" {
unsigned char Install(int notifyFd, int message, int virtualKey, int mouseMessage);
void Uninstall();
}
