// Error marks: an account field shows its error message inside itself, in
// the error style, until it gets the focus or a key.
#include "mainwindow/MainWindow.h"

#include "dialogs/GlobalText.h"
#include "ui_MainWindow.h"

namespace {

// Swaps an account field's content for an error message and back. showFieldError() styles the
// field and records it in marks, removeFieldMark() undoes both, and fieldValue() and
// setFieldValue() read and write a field that may be marked, since its text is then the message.
// markField() ties a mark to its widget, and retranslateFieldMarks() rewrites the messages still
// on show.
const char kErrorStyle[] =
    "QLineEdit{font-family: Arial, Sans-serif;min-height: 24px;border: 1px solid rgb(194,58,64);border-radius: "
    "5px;padding: 0px 10px 1px 10px;font-size: 11px;color: #c80b0b;background-color: qlineargradient(spread:pad, "
    "x1:0, y1:0, x2:0, y2:1, stop:0 rgba(175, 128, 127, 255), stop:0.289773 rgba(238, 174, 173, 255), stop:1 "
    "rgba(238, 174, 173, 255));}";

} // namespace

// Callers use the result without a null test, so a new MarkField below MarkFieldCount needs its
// own case here.
QLineEdit* MainWindow::markField(MarkField field) const
{
    switch (field) {
    case LoginEmailMark:
        return ui->lineEditLoginEmail;
    case LoginPasswordMark:
        return ui->lineEditLoginPassword;
    case CreateAccountEmailMark:
        return ui->lineEditCreateAccountS1Email;
    case RememberPasswordEmailMark:
        return ui->lineEditRememberPasswordEmail;
    case NonActivatedEmailMark:
        return ui->lineEditNonActivatedAccountEmail;
    default:
        return nullptr;
    }
}

void MainWindow::showFieldError(MarkField field, int messageIndex)
{
    FieldMark& mark = marks[field];
    mark.messageIndex = messageIndex;
    if (mark.marked)
        return;
    QLineEdit* edit = markField(field);
    edit->setStyleSheet(QString::fromLatin1(kErrorStyle));
    edit->setText(globalText(messageIndex));
    edit->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // Password echo would turn the message into dots; removeFieldMark() sets it again once the
    // message is cleared.
    if (field == LoginPasswordMark)
        edit->setEchoMode(QLineEdit::Normal);
    mark.marked = true;
}

void MainWindow::removeFieldMark(MarkField field)
{
    QLineEdit* edit = markField(field);
    edit->setStyleSheet(QString());
    edit->clear();
    if (field == LoginPasswordMark)
        edit->setEchoMode(QLineEdit::Password);
    edit->setAlignment(Qt::AlignLeft);
    marks[field].marked = false;
}

QString MainWindow::fieldValue(MarkField field) const
{
    // A marked field counts as empty, so that its message is not taken for an address or a
    // password.
    return marks[field].marked ? QString() : markField(field)->text();
}

void MainWindow::setFieldValue(MarkField field, const QString& text)
{
    // A value written over a mark would show in the error look, a password
    // in clear.
    if (marks[field].marked)
        removeFieldMark(field);
    markField(field)->setText(text);
}

void MainWindow::retranslateFieldMarks()
{
    for (int i = 0; i < MarkFieldCount; ++i) {
        if (marks[i].marked)
            markField(static_cast<MarkField>(i))->setText(globalText(marks[i].messageIndex));
    }
}
