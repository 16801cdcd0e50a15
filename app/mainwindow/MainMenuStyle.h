#pragma once

class QLabel;
class QPushButton;

// Style sheets of the main menu's entries, computed at run time from one
// template per entry button and one per overlay label. Entry kinds: 1 group
// header, 2 top-level action, 3 sub-entry. GUI thread only.

// True for the two group headers (indices 0 and 1).
bool isGroupHeader(int index);
// Left indent of an overlay label: 27 for headers, 17 for the two actions;
// 17 and 7 in a Russian interface.
int menuLabelIndent(int index);
void styleMenuLabelInitial(int index, QLabel* label);
// Dark grey, red under the mouse, transparent when disabled. A null label or
// a sub-entry kind changes nothing.
void styleMenuLabel(QLabel* label, int index, int kind, bool enabled, bool hovered);
void styleMenuLabelEnabled(QPushButton* button, QLabel* label, int index, bool enabled, bool hovered);
// `position` and `count` place a sub-entry in its group; headers and actions
// pass -1 and 0.
void styleMenuEntry(QPushButton* button, QLabel* label, int index, int kind, bool checked, int position, int count,
                    bool hovered);

// The entry button's sheet that styleMenuEntry applies (exposed for tests).
QString menuEntryStyleSheet(int kind, bool checked, int position, int count);
QString menuLabelStyleSheet(const QString& colour, int indent);
