#include "dialogs/DialogKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace DialogKeyboard {

void focusFirstInput(QDialog& dialog)
{
    // The style marks the control with the keyboard only once the keyboard
    // has moved in the window; the user opening a dialog is to see at once
    // where it is.
    dialog.setAttribute(Qt::WA_KeyboardFocusChange);
    auto takesInput = [&dialog](QWidget* widget) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        return widget && widget != &dialog && dialog.isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)
               && widget->isVisibleTo(&dialog) && widget->isEnabled() && !(line && line->isReadOnly());
    };
    if (takesInput(dialog.focusWidget()))
        return;
    for (QWidget* next = dialog.nextInFocusChain(); next && next != &dialog; next = next->nextInFocusChain()) {
        if (takesInput(next)) {
            next->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void activateIfNoneActive(QWidget* window)
{
    if (!window)
        return;
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, window, [target] {
        if (target && target->isVisible() && !target->isMinimized() && !QApplication::activeWindow())
            target->activateWindow();
    });
}

void dialogChanged(QDialog& dialog, const QEvent& event)
{
    // Also when enabled again: a dialog waiting for its data disabled had
    // no input to give the keyboard to when it became active.
    const bool ready =
        event.type() == QEvent::ActivationChange || (event.type() == QEvent::EnabledChange && dialog.isEnabled());
    if (ready && dialog.isActiveWindow())
        focusFirstInput(dialog);
}

void dialogHidden(QDialog& dialog)
{
    if (dialog.parentWidget())
        activateIfNoneActive(dialog.parentWidget()->window());
}

} // namespace DialogKeyboard
