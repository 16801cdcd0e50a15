#pragma once

class QDialog;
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

} // namespace DialogKeyboard
