#pragma once

#include <QtGlobal>

class QString;

// The program's menu entry ("zelto.desktop" in the user's applications
// folder) stands in for the Start-menu shortcut; its hot key is recorded in
// the entry's key "X-Zelto-Hotkey" in portable key-sequence text.

// modifiers: 1 Alt+Shift, 2 Ctrl+Shift, any other Ctrl+Alt. key: 26 to 37
// give F1 to F12, any other index i the letter 'A' + i. True when the menu
// entry exists and was updated.
bool setStartMenuShortcutHotkey(int modifiers, int key);

QString startMenuShortcutPath();

// Hot-key codes of the Start-menu short-cut: indexes 26 to 37 are F1 to F12
// (0x70 to 0x7B), every other index is 'A' + index (lower 8 bits).
quint8 hotKeyVirtualKey(int index);
// 1 Shift+Alt (5), 2 Shift+Control (3), anything else Control+Alt (6).
quint8 hotKeyModifiers(int choice);
