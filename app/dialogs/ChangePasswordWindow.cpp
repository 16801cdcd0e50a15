/*
 * Lets the user change the account password: the three fields are checked here first, then one
 * request goes to the server and its reply arrives through a signal. Error texts are written into
 * the fields themselves, and a field's echo mode tells which it holds: Password for typed text,
 * Normal for an error. The check, the focus choice and the event filter all depend on that rule.
 * From the request until the reply the dialog is disabled.
 */
#include "dialogs/ChangePasswordWindow.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>

#include "core/GuiUtils.h"
#include "core/Settings.h"
#include "dialogs/FieldErrorLook.h"
#include "dialogs/FramePictures.h"
#include "dialogs/GlobalText.h"
#include "dialogs/MessageWindow.h"
#include "ui_ChangePasswordWindow.h"

namespace {

// Rows of the shared message table.
enum Row {
    // These numbers are passed to globalText, so they must follow its table.
    MissingFields = 3,
    Title = 4,
    PasswordChanged = 18,
    PasswordsDiffer = 44,
    TooShort = 48,
    WrongPassword = 50,
};

} // namespace

ChangePasswordWindow::ChangePasswordWindow(QWidget* parent, Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::ChangePasswordWindowClass)
{
    initDialogPictures();
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    createCloseButton(tr("Cerrar"));
    ui->pushButtonCancel->setAttribute(Qt::WA_NoMousePropagation);
    ui->pushButtonSave->setAttribute(Qt::WA_NoMousePropagation);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QLineEdit* field : {ui->lineEditOldPwd, static_cast<QLineEdit*>(ui->lineEditNewPwd),
                             static_cast<QLineEdit*>(ui->lineEditNewPwdRepeat)}) {
        // The filter is what later removes an error mark; Password echo is the state without one.
        field->installEventFilter(this);
        field->setEchoMode(QLineEdit::Password);
    }

    // With the default password still in use there is nothing for the user to recall: the
    // old-password field is filled in and locked, and only the new one is asked for. Otherwise the
    // field starts empty and editable.
    if (ServerInterface::instance()->password() != Settings::instance()->defaultAccountPassword()) {
        ui->labelHeader->setText(tr("Cambiar contraseña"));
        ui->lineEditOldPwd->clear();
        ui->lineEditOldPwd->setEnabled(true);
    } else {
        ui->labelHeader->setText(tr("Establecer contraseña"));
        ui->lineEditOldPwd->setText(Settings::instance()->defaultAccountPassword());
        ui->lineEditOldPwd->setEnabled(false);
    }

    connect(ui->pushButtonSave, &QPushButton::clicked, this, &ChangePasswordWindow::slotBeginChangePassword);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ServerInterface::instance(), &ServerInterface::changePasswordReceived, this,
            &ChangePasswordWindow::slotEndChangePassword);
    setMoveCursor(this, true);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ChangePasswordWindow::~ChangePasswordWindow()
{
    delete ui;
}

// A field showing an error counts as empty, so the message text can never be compared or sent as a
// password. Pressing Save again with a mark still up therefore reports that field as missing.
// Spaces at both ends are dropped.
QString ChangePasswordWindow::typedPassword(const QLineEdit* field)
{
    return field->echoMode() == QLineEdit::Normal ? QString() : field->text().trimmed();
}

// Normal echo does two jobs: it makes the message readable, and it marks the field as holding no
// password until eventFilter resets it.
void ChangePasswordWindow::showFieldError(QLineEdit* field, int row)
{
    field->setStyleSheet(QString::fromLatin1(FieldErrorStyle));
    field->setText(globalText(row));
    field->setEchoMode(QLineEdit::Normal);
    field->setAlignment(Qt::AlignRight | Qt::AlignBottom);
}

void ChangePasswordWindow::showOldPasswordError(int row)
{
    showFieldError(ui->lineEditOldPwd, row);
}

void ChangePasswordWindow::showNewPasswordError(int row)
{
    showFieldError(ui->lineEditNewPwd, row);
}

void ChangePasswordWindow::showRepeatPasswordError(int row)
{
    showFieldError(ui->lineEditNewPwdRepeat, row);
}

void ChangePasswordWindow::slotBeginChangePassword()
{
    // All three are read before any check, because showing an error overwrites the field's text.
    const QString oldPassword = typedPassword(ui->lineEditOldPwd);
    const QString newPassword = typedPassword(ui->lineEditNewPwd);
    const QString repeat = typedPassword(ui->lineEditNewPwdRepeat);
    bool failed = false;

    if (oldPassword.isEmpty()) {
        showOldPasswordError(MissingFields);
        failed = true;
    } else if (oldPassword.size() >= MinimumPasswordLength) {
        // The old password is compared with the one the server interface holds, so a wrong one is
        // reported without a request.
        if (oldPassword != ServerInterface::instance()->password()) {
            showOldPasswordError(WrongPassword);
            failed = true;
        }
    } else {
        showOldPasswordError(TooShort);
        failed = true;
    }

    // The checks do not stop at the first failure: each field gets its own mark, so the user sees
    // all the problems at once.
    if (newPassword.isEmpty()) {
        showNewPasswordError(MissingFields);
        failed = true;
    } else if (newPassword.size() < MinimumPasswordLength) {
        showNewPasswordError(TooShort);
        failed = true;
    }

    if (repeat.isEmpty()) {
        showRepeatPasswordError(MissingFields);
        failed = true;
    } else if (repeat.size() < MinimumPasswordLength) {
        showRepeatPasswordError(TooShort);
        failed = true;
    } else if (repeat != newPassword) {
        // Compared with the value read above, not with the field, which may show an error by now.
        // A new password that is too short and a longer repeat thus give two marks.
        showRepeatPasswordError(PasswordsDiffer);
        failed = true;
    }

    if (failed) {
        // The keyboard goes where the first problem is; the mark stays until
        // the user types there.
        for (QLineEdit* field : { ui->lineEditOldPwd, static_cast<QLineEdit*>(ui->lineEditNewPwd),
                                  static_cast<QLineEdit*>(ui->lineEditNewPwdRepeat) }) {
            // The locked old-password field cannot take the keyboard and is passed over.
            // OtherFocusReason is not among the reasons eventFilter takes as the user's own move,
            // so the mark survives this call.
            if (field->isEnabled() && field->echoMode() == QLineEdit::Normal) {
                field->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        return;
    }
    // Disabled before the request goes out, so that Save cannot be pressed twice and the fields
    // keep the values sent.
    setBusy();
    ServerInterface* client = ServerInterface::instance();
    client->changePassword(client->userName(), oldPassword, newPassword);
}

// Success stores the new password and closes; a refused log-in closes without a message here. A
// superseded request only makes the dialog usable again, and any other error does so after a
// connection message, with the fields kept for another try.
void ChangePasswordWindow::slotEndChangePassword(const ServerInterface::ControlData& data)
{
    if (data.errCode == ServerInterface::NoError) {
        execMessageWindow(globalText(Title), globalText(PasswordChanged), this);
        Settings* settings = Settings::instance();
        // The field can be read directly: the checks passed, so it holds no error text, and it was
        // disabled since the request. Trimming repeats what was done before sending, so the stored
        // and the sent password agree.
        settings->setPassword(ui->lineEditNewPwd->text().trimmed());
        settings->save();
        setIdle();
        close();
        return;
    }
    if (data.errCode == ServerInterface::LoginRefused) {
        // The service no longer takes the current password: the main window
        // says so and returns to the log-in page.
        setIdle();
        close();
        return;
    }
    if (data.errCode != ServerInterface::Superseded) {
        MessageWindow message(MessageWindow::ErrorConnexion, this);
        message.exec();
    }
    setIdle();
}

void ChangePasswordWindow::setBusy()
{
    setCursor(Qt::WaitCursor);
    // Disabling the dialog disables its child widgets with it.
    setEnabled(false);
}

void ChangePasswordWindow::setIdle()
{
    setCursor(Qt::ArrowCursor);
    setEnabled(true);
}

bool ChangePasswordWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    // The user goes to the field (a click, Tab) or types in it: the mark
    // goes, and a key is typed into the emptied field. The keyboard put
    // there by the check, or coming back with the window, leaves the mark
    // to be read.
    bool used = false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        used = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
               || reason == Qt::ShortcutFocusReason;
        break;
    }
    case QEvent::MouseButtonPress:
        used = true;
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys carry no text and Ctrl+C carries a control character, so neither removes the
        // mark. Backspace and Delete are named because they are not printable but do edit.
        used = (!key->text().isEmpty() && key->text().at(0).isPrint()) || key->key() == Qt::Key_Backspace
               || key->key() == Qt::Key_Delete;
        break;
    }
    default:
        break;
    }
    // `field` is null when the watched object is not a line edit. The echo test limits the reset
    // to marked fields, so a click never wipes a password being typed.
    if (used && field && field->echoMode() == QLineEdit::Normal
        && (field == ui->lineEditOldPwd || field == ui->lineEditNewPwd || field == ui->lineEditNewPwdRepeat)) {
        // Undoes each change showFieldError made. The text is cleared before the echo mode returns
        // to Password, so the message is never taken for typed input.
        field->setStyleSheet(QString());
        field->clear();
        field->setEchoMode(QLineEdit::Password);
        field->setAlignment(Qt::AlignLeft);
    }
    return PopUpShapedwindow::eventFilter(watched, event);
}
