#pragma once

#include "dialogs/PopUpShapedwindow.h"
#include "services/ServerInterface.h"

class QLineEdit;

namespace Ui {
class ChangePasswordWindowClass;
}

// Changes the logged-in account's password: the current one and the new
// one twice, each checked here with its problem shown inside the field, then
// a ChangePassword request. Once the web service accepts, the new password
// becomes the remembered log-in password. An account made without a
// password (it logs in with the default account password) gets "Establecer
// contraseña" and its current password filled in.
class ChangePasswordWindow : public PopUpShapedwindow
{
    Q_OBJECT

public:
    static constexpr int MinimumPasswordLength = 6;

    explicit ChangePasswordWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ChangePasswordWindow() override;

public slots:
    void slotBeginChangePassword();
    void slotEndChangePassword(const ServerInterface::ControlData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOldPasswordError(int row);
    void showNewPasswordError(int row);
    void showRepeatPasswordError(int row);
    static void showFieldError(QLineEdit* field, int row);
    // A field that shows a message reads as empty.
    static QString typedPassword(const QLineEdit* field);
    void setBusy();
    void setIdle();

    Ui::ChangePasswordWindowClass* ui;
};
