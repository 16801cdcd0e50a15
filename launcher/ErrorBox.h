#pragma once

#include <string>

// The launcher's failure box: caption "Zelto Loader", an error icon, the
// text and an OK button, as a person started from the desktop menu sees it.
namespace ErrorBox {

// Whether a box can reach a person: a display to show it on, and a Qt
// platform that draws on one (not "offscreen" or "minimal").
bool canBeSeen();

// Shows the box and returns when it is closed. Makes the application
// object when there is none yet.
void show(const std::string& text);

// Shows the box from a child process and waits for it, so that a display
// that cannot be reached ends only the child; nothing when no box can be
// seen.
void showAndWait(const std::string& text);

} // namespace ErrorBox
