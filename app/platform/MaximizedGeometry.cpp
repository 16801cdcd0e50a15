/*
 * Takes the primary screen's available area, which leaves out space reserved by panels and docks;
 * without a screen it returns a null rectangle and logs nothing.
 */
#include "platform/MaximizedGeometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "log/AppLog.h"

QRect maximizedGeometry(QWidget*)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    const QRect area = screen->availableGeometry();
    AppLog::instance()->system()->warn(QStringLiteral("Maximized geometry = %1 %2 [%3 %4]")
                                           .arg(area.width()).arg(area.height()).arg(area.left()).arg(area.top()));
    return area;
}
