#pragma once

class QString;

// The program's menu entry ("zelto.desktop" in the user's applications
// folder) stands in for the Start-menu shortcut; its hot key is recorded in
// the entry's key "X-Zelto-Hotkey" in portable key-sequence text.

// modifiers: 1 Alt+Shift, 2 Ctrl+Shift, any other Ctrl+Alt. key: 26 to 37
// give F1 to F12, any other index i the letter 'A' + i. True when the menu
// entry exists and was updated.
bool setStartMenuShortcutHotkey(int modifiers, int key);

QString startMenuShortcutPath();
