#include "mainwindow/QLineEditTerm.h"

#include <QCursor>
#include <QEvent>

#include "core/Language.h"
#include "log/AppLog.h"

QLineEditTerm::QLineEditTerm(QWidget* parent)
    : QComboBox(parent)
{
}

bool QLineEditTerm::event(QEvent* event)
{
    if (!event) {
        AppLog::instance()->system()->fatal(QStringLiteral("QEvent pointer is null"));
        return false;
    }
    if (event->type() == QEvent::ToolTip) {
        AppLogger* log = AppLog::instance()->system();
        const QRect contents = contentsRect();
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        log->debug(QStringLiteral("Mouse position = [%1, %2]").arg(mouse.x()).arg(mouse.y()));
        QString tip;
        if (mouse.x() > contents.width() - ArrowZoneWidth) {
            tip = tr("Mostrar histórico de búsquedas");
            log->debug(QStringLiteral("Using right-sided tooltip"));
        } else {
            tip = tr("Escribe aquí la palabra a buscar");
            log->debug(QStringLiteral("Using left-sided tooltip"));
        }
        log->debug(QStringLiteral("Set lineEditTerm tooltip to [") + tip + QStringLiteral("], lang = ")
                   + languageCode(Language::instance()->language()));
        setToolTip(tip);
    }
    return QComboBox::event(event);
}
