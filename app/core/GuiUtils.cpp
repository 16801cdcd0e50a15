#include "core/GuiUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

QCursor makeCursor(Qt::CursorShape shape)
{
    return QCursor(shape);
}

int dpiExtraSizeFor(double logicalDpiX)
{
    const float x = static_cast<float>(logicalDpiX / 96.0);
    if (x > 1.0f)
        return static_cast<int>(x * 10 + 2);
    return 0;
}

int dpiExtraSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? dpiExtraSizeFor(screen->logicalDotsPerInchX()) : 0;
}

namespace {

// Controls over which the user expects the normal arrow.
bool takesArrow(QWidget* widget)
{
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->cursor().shape() != Qt::PointingHandCursor;
    return qobject_cast<QCheckBox*>(widget) || qobject_cast<QToolButton*>(widget)
        || qobject_cast<QComboBox*>(widget) || qobject_cast<QSlider*>(widget)
        || qobject_cast<QRadioButton*>(widget) || qobject_cast<QLineEdit*>(widget)
        || (qobject_cast<QLabel*>(widget) && widget->objectName() == QLatin1String("labelGratis"));
}

} // namespace

void setDragCursors(QWidget* widget, bool setOwn, bool allChildren)
{
    if (!widget)
        return;
    if (setOwn)
        widget->setCursor(Qt::SizeAllCursor);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child)
            continue;
        if (allChildren || takesArrow(child))
            child->setCursor(Qt::ArrowCursor);
        setDragCursors(child, false, allChildren);
    }
}

void setMoveCursor(QWidget* widget, bool setOwn)
{
    setDragCursors(widget, setOwn, false);
}

void setMoveCursorAllChildren(QWidget* widget, bool setOwn)
{
    setDragCursors(widget, setOwn, true);
}

void bringWindowToFront(QWidget* window, bool restoreKeyboard)
{
    if (!window)
        return;
    // Closed by its deactivation instead, a menu would take the pointer
    // resting on its button for a click on the way.
    if (window->metaObject()->indexOfMethod("closeMainMenu()") >= 0)
        QMetaObject::invokeMethod(window, "closeMainMenu");
    if (window->isHidden() || window->isMinimized()) {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
    }
    window->raise();
    // Activated, the blocked window would hold the keyboard while the
    // dialog over it still waits for an answer.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window && modal->isVisible()) {
        // Every dialog the window has open comes back over it, a message
        // over the dialog it belongs to: none is left hidden behind the
        // window while still holding the keyboard (without a window manager
        // nothing else keeps them over it).
        QList<QWidget*> open;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != window && widget->isWindow() && widget->isVisible()
                && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
                open << widget;
        }
        const auto depth = [](const QWidget* widget) {
            int n = 0;
            for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
                ++n;
            return n;
        };
        std::stable_sort(open.begin(), open.end(),
                         [&](const QWidget* a, const QWidget* b) { return depth(a) < depth(b); });
        open.removeAll(modal);
        for (QWidget* widget : open)
            widget->raise();
        modal->raise();
        modal->activateWindow();
        return;
    }
    window->activateWindow();
    if (restoreKeyboard && window->metaObject()->indexOfMethod("restoreKeyboard()") >= 0)
        QMetaObject::invokeMethod(window, "restoreKeyboard");
}
