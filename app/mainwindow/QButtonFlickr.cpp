/*
 * A push button that changes its style sheet and cursor with its selected state. The constructor
 * applies no style, so setSelected has to be called once before either look appears.
 */
#include "mainwindow/QButtonFlickr.h"

#include <QEvent>

QButtonFlickr::QButtonFlickr(const QString& text, int index)
    : QPushButton(text)
    , m_index(index)
{
}

void QButtonFlickr::setSelected(bool selected)
{
    m_selected = selected;
    if (selected) {
        setStyleSheet(QStringLiteral("QPushButton { border:none; background-color:transparent;        "
                                     "font: normal bold 16px Verdana, Arial, sans-serif; color: #666666; }"));
        setCursor(Qt::ArrowCursor);
    } else {
        setStyleSheet(QStringLiteral("QPushButton { border:none; background-color:transparent;        "
                                     "font: normal bold 16px Verdana, Arial, sans-serif; color:#384a94;        "
                                     "text-decoration:underline; }"));
    }
}

bool QButtonFlickr::event(QEvent* event)
{
    // Chosen again on each Enter, because setSelected touches the cursor only when selecting: a
    // button deselected under the pointer keeps its arrow until the pointer comes back.
    if (event->type() == QEvent::Enter)
        setCursor(m_selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
    else if (event->type() == QEvent::Leave)
        setCursor(Qt::ArrowCursor);
    return QPushButton::event(event);
}
