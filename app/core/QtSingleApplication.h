#pragma once

#include <QApplication>
#include <QPointer>

class QSessionManager;
class SessionEnd;
class SingleInstance;

// The application object: a QApplication that is also the one running
// instance of its data folder, once startInstance() has named the folder. A
// second start finds the instance running, hands it a message ("activate",
// "quit" or any other text, which activates) and ends. The end of the desktop session, SIGTERM, SIGHUP
// and SIGINT quit the event loop so that the normal shutdown runs.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMsecs = 5000;

    QtSingleApplication(int& argc, char** argv, bool GUIenabled = true);
    ~QtSingleApplication() override;

    // Tries the lock of the data folder: this process becomes the instance
    // of that folder, or a client of the process that holds it.
    void startInstance(const QString& dataFolder);
    // True when another process holds the lock of the data folder.
    bool isRunning() const;
    // Waits up to `msecs` for the lock's holder to end (a restart that began
    // while the old process was still ending); true when this process now is
    // the single instance.
    bool waitToBecomeInstance(int msecs);

    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const { return m_window; }

    SingleInstance* peer() const { return m_peer; }

    // The signal (SIGTERM, SIGHUP, SIGINT) that ended the event loop, or 0.
    int endingSignal() const;
    // The loop was ended from outside: a signal or the session's end, not
    // a quit the user asked for.
    bool endedFromOutside() const { return m_endedFromOutside; }
    // The user asked to quit (the menu, the tray, the close button, "quit"
    // from another start, the restart after an update): the one end that
    // proves a program folder on trial. A program that ends by itself
    // proves nothing: a quit counts as the user's only while the user's
    // own input (a click, a key, the window manager's close) is being
    // handled, or from a start that is no process of this one's (see
    // OwnProcesses).
    static void quitByUser(int code = 0);
    static void noteQuitByUser();

    bool quitAskedByUser() const { return s_quitByUser && !m_endedFromOutside; }

    // Marks each delivery for the watch of the window's thread, and the
    // user's own input for quitByUser.
    bool notify(QObject* receiver, QEvent* event) override;

signals:
    void messageReceived(const QString& message);
    // A running instance was asked to quit: emitted just before the event
    // loop is told to end, so that the capture is stopped first (the entry
    // point connects it).
    void quitRequested();

public slots:
    bool sendMessage(const QString& message, int timeout);
    bool sendMessage(const QString& message) { return sendMessage(message, DefaultTimeoutMsecs); }
    void activateWindow();
    void slotMessageReceived(const QString& message);
    void commitData(QSessionManager& manager);

private slots:
    void slotSessionEnding();

private:
    SingleInstance* m_peer = nullptr;
    SessionEnd* m_sessionEnd = nullptr;
    QPointer<QWidget> m_window;
    bool m_endedFromOutside = false;
    static bool s_quitByUser;
    // How deep the user's own input is being handled.
    static int s_userInputDepth;
};
