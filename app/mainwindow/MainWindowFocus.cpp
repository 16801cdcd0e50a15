// Where the keyboard goes: back to the place the user types next whenever
// the menu, a dialog or a message of the window closes, the window is
// brought to the front, or the log-in state changes.
#include "mainwindow/MainWindow.h"

#include "core/GuiUtils.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

QWidget* MainWindow::typingPlace() const
{
    QWidget* page = ui->stackedWidget->currentWidget();
    if (page == ui->searchTerm)
        return ui->lineEditTerm;
    if (page == ui->loginAccount) {
        // The first field still to fill in.
        QLineEdit* email = ui->lineEditLoginEmail;
        QLineEdit* password = ui->lineEditLoginPassword;
        if (!fieldValue(LoginEmailMark).isEmpty() && !password->isHidden() && password->isEnabled()
            && fieldValue(LoginPasswordMark).isEmpty())
            return password;
        return email;
    }
    return nullptr;
}

bool MainWindow::keyboardIsLost() const
{
    QWidget* focus = focusWidget();
    // A button keeps no keyboard across a menu or a dialog: a click gave it
    // the focus, or the hiding of the clicked one handed it on.
    return !focus || focus == this || !focus->isVisible() || !focus->isEnabled()
           || qobject_cast<QAbstractButton*>(focus) != nullptr;
}

void MainWindow::restoreKeyboard()
{
    QWidget* place = typingPlace();
    if (!place || !place->isEnabled() || (isVisible() && !place->isVisible()))
        return;
    place->setFocus(Qt::OtherFocusReason);
    // As after a search: the next word typed replaces the one shown.
    if (place == ui->lineEditTerm && ui->lineEditTerm->lineEdit())
        ui->lineEditTerm->lineEdit()->selectAll();
}

void MainWindow::restoreLostKeyboard()
{
    if (keyboardIsLost())
        restoreKeyboard();
}

bool MainWindow::keyboardIsInAField() const
{
    QWidget* focus = focusWidget();
    if (keyboardIsLost())
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return !line->isReadOnly();
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->isEditable();
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return !text->isReadOnly();
    return false;
}

QWidget* MainWindow::userField() const
{
    if (keyboardIsInAField())
        return focusWidget();
    return fieldBeforeBusy.data();
}

void MainWindow::returnKeyboardTo(QWidget* field)
{
    QWidget* page = ui->stackedWidget->currentWidget();
    if (!field || !page || !page->isAncestorOf(field) || field->isHidden() || !field->isEnabled())
        return;
    field->setFocus(Qt::OtherFocusReason);
    // Typing then replaces what was refused, as in the search box.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
}

void MainWindow::restoreKeyboardAfterPopUp()
{
    // A field the user was typing in keeps the keyboard; a page, a tab or a
    // button does not, and the search box gets its word selected again.
    QWidget* focus = focusWidget();
    const bool inSearchBox = focus && (focus == ui->lineEditTerm || focus == ui->lineEditTerm->lineEdit());
    if (inSearchBox || !keyboardIsInAField())
        restoreKeyboard();
}

void MainWindow::slotActivated()
{
    if (!isActiveWindow())
        return;
    // Whatever activated the window (a late answer, a capture, the window
    // manager) while a message waits for its answer: the message keeps the
    // keyboard until it is closed.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    restoreLostKeyboard();
}

void MainWindow::bringToFront()
{
    bringWindowToFront(this);
}
