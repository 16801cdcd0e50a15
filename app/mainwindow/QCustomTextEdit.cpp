/*
 * Turns a change of selection into a search request; clearing the selection emits nothing.
 */
#include "mainwindow/QCustomTextEdit.h"

#include <QMouseEvent>
#include <QTextCursor>

QCustomTextEdit::QCustomTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    connect(this, SIGNAL(selectionChanged()), this, SLOT(slotSelectionChanged()));
}

void QCustomTextEdit::slotSelectionChanged()
{
    // Qt separates paragraphs here with U+2029, not a newline.
    const QString selected = textCursor().selectedText();
    if (!selected.isEmpty())
        emit signalDoSearch(selected);
}

void QCustomTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTextEdit::mouseDoubleClickEvent(event);
}
