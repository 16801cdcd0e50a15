#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The dialog through which the application tells the user about failures
// and a few outcomes. For now it offers the page that shows a caller's
// title and text (NewPasswordSent); the other pages follow with the
// dialog's form.
class MessageWindow : public QDialog
{
    Q_OBJECT

public:
    enum MessageType {
        ErrorInitSession = 0,
        ErrorSendingPwd = 1,
        ErrorConnexion = 2,
        ErrorPlatform = 3,
        ErrorUserDoesNotExist = 4,
        ErrorUserNotLogged = 6,
        ErrorInitSessionCorporate = 8,
        NewPasswordSent = 9,
        UpdateReady = 10,
        FailedUserAuthorizationInThisPlatform1 = 16,
        FailedUserAuthorizationInThisPlatform2 = 17,
        RestartBrowser = 18,
    };

    MessageWindow(MessageType type, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    MessageWindow(MessageType type, const QString& title, const QString& text, QWidget* parent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());

    MessageType messageType() const { return m_type; }
    // 0 closed or cancelled, 1 create a new account, 2 recover the password.
    int resultCode() const { return m_resultCode; }

private:
    void setUp();

    MessageType m_type;
    int m_resultCode = 0;
    QString m_title;
    QString m_text;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QPushButton* m_acceptButton = nullptr;
};
