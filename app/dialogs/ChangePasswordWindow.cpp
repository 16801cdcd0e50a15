#include "dialogs/ChangePasswordWindow.h"

#include <QEvent>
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
    for (QLineEdit* field : {ui->lineEditOldPwd, static_cast<QLineEdit*>(ui->lineEditNewPwd),
                             static_cast<QLineEdit*>(ui->lineEditNewPwdRepeat)}) {
        field->installEventFilter(this);
        field->setEchoMode(QLineEdit::Password);
    }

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

QString ChangePasswordWindow::typedPassword(const QLineEdit* field)
{
    return field->echoMode() == QLineEdit::Normal ? QString() : field->text().trimmed();
}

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
    const QString oldPassword = typedPassword(ui->lineEditOldPwd);
    const QString newPassword = typedPassword(ui->lineEditNewPwd);
    const QString repeat = typedPassword(ui->lineEditNewPwdRepeat);
    bool failed = false;

    if (oldPassword.isEmpty()) {
        showOldPasswordError(MissingFields);
        failed = true;
    } else if (oldPassword.size() >= MinimumPasswordLength) {
        if (oldPassword != ServerInterface::instance()->password()) {
            showOldPasswordError(WrongPassword);
            failed = true;
        }
    } else {
        showOldPasswordError(TooShort);
        failed = true;
    }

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
        showRepeatPasswordError(PasswordsDiffer);
        failed = true;
    }

    if (failed)
        return;
    setBusy();
    ServerInterface* client = ServerInterface::instance();
    client->changePassword(client->userName(), oldPassword, newPassword);
}

void ChangePasswordWindow::slotEndChangePassword(const ServerInterface::ControlData& data)
{
    if (data.errCode == ServerInterface::NoError) {
        execMessageWindow(globalText(Title), globalText(PasswordChanged), this);
        Settings* settings = Settings::instance();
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
    if (event->type() == QEvent::FocusIn && field && field->echoMode() == QLineEdit::Normal
        && (field == ui->lineEditOldPwd || field == ui->lineEditNewPwd || field == ui->lineEditNewPwdRepeat)) {
        field->setStyleSheet(QString());
        field->clear();
        field->setEchoMode(QLineEdit::Password);
        field->setAlignment(Qt::AlignLeft);
    }
    return PopUpShapedwindow::eventFilter(watched, event);
}
