#include "mainwindow/QCustomLineEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScopedPointer>

QCustomLineEdit::QCustomLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void QCustomLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QScopedPointer<QMenu> menu(createStandardContextMenu());
    // The standard menu reads Undo, Redo, -, Cut, Copy, Paste, Delete, -,
    // Select All (plus the input-method entries on some platforms); only
    // Copy and Paste stay.
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (i != 4 && i != 5)
            delete actions.at(i);
    }
    menu->exec(event->globalPos());
}
