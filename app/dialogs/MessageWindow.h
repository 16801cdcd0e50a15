#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "dialogs/PopUpShapedwindow.h"

class QShowEvent;
class UpdateOwner;

namespace Ui {
class MessageWindowClass;
}

// The one dialog through which the application tells the user about
// failures and a few outcomes. Each message type is a page of the form's
// stacked widget with its own title, text, icon and buttons; some pages
// leave a result code that the caller reads after exec(). The
// restart-browsers page closes the running web browsers and starts them
// again once they have ended.
class MessageWindow : public PopUpShapedwindow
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

    // Result codes left by the page buttons.
    enum ResultCode { ResultClosed = 0, ResultCreateAccount = 1, ResultRememberPassword = 2 };

    // Browser polling while they end, every 200 ms at most 50 times.
    static constexpr int DefaultBrowserPollInterval = 200;
    static constexpr int DefaultMaxBrowserPolls = 50;

    MessageWindow(MessageType type, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The title and text are those the NewPasswordSent page shows.
    MessageWindow(MessageType type, const QString& title, const QString& text, QWidget* parent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~MessageWindow() override;

    MessageType messageType() const { return m_type; }
    // Shows `address` under the text of the NewPasswordSent page in a
    // read-only field, selected, for the user to copy.
    void setAddress(const QString& address);
    // 0 closed or cancelled, 1 create a new account, 2 recover the password.
    int resultCode() const { return m_resultCode; }

    // The page object name of a type; empty for a number that is no type.
    static QString pageName(int type);

    // Timing of the browsers' poll (tests shorten it).
    void setBrowserPolling(int intervalMsecs, int maxPolls);
    bool isCheckingBrowsers() const { return checkingBrowsers; }
    int browserPolls() const { return browserPollCount; }

public slots:
    // Escape and reject(): the corporate log-in error ends the program as
    // its close button does; nothing ends the message while the browsers
    // restart.
    void reject() override;

    void slotErrorInitSessionCreateAccount();
    void slotErrorInitSessionRememberPassword();
    void slotErrorInitSessionReturn();
    void slotCreateNewAccount();
    void slotErrorCancelFailureToAuthUser();
    void slotUpdateReadyRestartZelto();
    void slotUpdateReadyLater();
    void slotRestartBrowsers();
    void slotTimeoutCheckBrowsers();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
private:
    // One browser of the restart: what it was, what it is.
    struct Browser {
        const char* label;            // as the log lines name it
        QStringList programNames;     // program base names, compared without case
        bool wasRunning = false;      // asked to close
        bool stillRunning = false;    // alive at the last poll
        QString path;                 // program file to start again
        QVector<quint32> pids;        // the processes asked to close
    };

    void setUp();
    void selectPage();
    void connectButtons();
    void fitToPage();
    void closeBrowser(Browser& browser, const QVector<quint32>& pids);
    void pollBrowser(Browser& browser);
    void finishBrowserRestart();
    void setBrowserButtonsEnabled(bool enabled);
    void closeZelto();

    Ui::MessageWindowClass* ui;
    MessageType m_type;
    int m_resultCode = ResultClosed;
    UpdateOwner* updateOwner = nullptr;
    QString title;
    QString text;
    class QLineEdit* addressField = nullptr;

    bool checkingBrowsers = false;
    Browser browsers[2];
    int maxBrowserPolls = DefaultMaxBrowserPolls;
    int browserPollCount = 0;
    int browserPollInterval = DefaultBrowserPollInterval;
    bool waitCursorSet = false;
};

// Shows the message dialog page with this title and text, modal, and
// returns once the user has closed it.
void execMessageWindow(const QString& title, const QString& text, QWidget* parent);
