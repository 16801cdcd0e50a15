/*
 * Tracks whether the mouse is over a menu entry and restyles its overlay label on every enter and
 * leave.
 */
#include "mainwindow/QCustomMainMenuItem.h"

#include "mainwindow/MainMenuStyle.h"

QCustomMainMenuItem::QCustomMainMenuItem(QWidget* parent) : QPushButton(parent) {}

void QCustomMainMenuItem::setEntryInfo(int index, int kind, QLabel* label)
{
    entryIndex = index;
    this->kind = kind;
    overlayLabel = label;
}

void QCustomMainMenuItem::restyleLabel()
{
    // The hover flag changes even while the entry is disabled, but its label then keeps the style
    // it has.
    if (overlayLabel && isEnabled() && (kind == 1 || kind == 2))
        styleMenuLabel(overlayLabel, entryIndex, kind, true, hovered);
}

void QCustomMainMenuItem::enterEvent(QEvent* event)
{
    hovered = true;
    restyleLabel();
    QPushButton::enterEvent(event);
}

void QCustomMainMenuItem::leaveEvent(QEvent* event)
{
    hovered = false;
    restyleLabel();
    QPushButton::leaveEvent(event);
}
