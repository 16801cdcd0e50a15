#pragma once

#include <Qt>

class QCursor;
class QWidget;

// Interface helpers shared by the windows and dialogs; GUI thread only.

QCursor makeCursor(Qt::CursorShape shape);

// Extra pixels that frames and menus add at higher screen densities:
// with x = horizontal logical dots per inch / 96, x * 10 + 2 when x > 1,
// else 0 (120 dpi give 14, 144 give 17).
int dpiExtraSize();
int dpiExtraSizeFor(double logicalDpiX);

// Gives a frameless window the four-way move cursor (when `setOwn`) and
// the arrow cursor to the controls inside it: with `allChildren`, to every
// widget below it; otherwise to buttons (except those showing the pointing
// hand), check boxes, radio buttons, tool buttons, combo boxes, sliders,
// line edits and the "labelGratis" label. Other widgets keep their cursor.
void setDragCursors(QWidget* widget, bool setOwn, bool allChildren);
void setMoveCursor(QWidget* widget, bool setOwn);
void setMoveCursorAllChildren(QWidget* widget, bool setOwn);

// Shows, raises and activates a top-level window (a second copy, a capture,
// the tray ask for it). The window's menu, where it has a slot
// closeMainMenu(), closes first. A modal dialog or message open over it
// stays in front and keeps the keyboard: the activation goes to it, never
// to the window it blocks. Otherwise the window's slot restoreKeyboard(),
// where it has one, puts the keyboard where the user types next.
void bringWindowToFront(QWidget* window, bool restoreKeyboard = true);
