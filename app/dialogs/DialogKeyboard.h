#pragma once

class QDialog;
class QEvent;
class QWidget;

// Where the keyboard goes in and around the program's dialogs, whatever
// activated or closed them and whether or not a window manager runs.
namespace DialogKeyboard {

// Unless a control of `dialog` that takes input has the keyboard, gives it
// to the first one: read-only fields show no cursor and are passed over.
// The control with the keyboard shows its mark from the start.
void focusFirstInput(QDialog& dialog);

// Once the events of the moment are handled, activates `window` if no
// window of the program is active: without a window manager nothing hands
// the activation back when a dialog, a message or the menu closes.
void activateIfNoneActive(QWidget* window);

// The dialog bases' change and hide events, after their own handling:
// active, or enabled again while active, a dialog gives the keyboard to its
// first input; hidden, it hands the activation back to the window it was
// opened over.
void dialogChanged(QDialog& dialog, const QEvent& event);
void dialogHidden(QDialog& dialog);

} // namespace DialogKeyboard
