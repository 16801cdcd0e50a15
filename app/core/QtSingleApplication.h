#pragma once

#include <QApplication>
#include <QPointer>

class QSessionManager;
class SessionEnd;
class SingleInstance;

// The application object: a QApplication that is also the one running
// instance of this user and launcher. A second start finds the instance
// running, hands it a message ("activate", "quit" or any other text, which
// activates) and ends. The end of the desktop session, SIGTERM and SIGHUP
// quit the event loop so that the normal shutdown runs.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMsecs = 5000;

    QtSingleApplication(int& argc, char** argv, bool GUIenabled = true);
    ~QtSingleApplication() override;

    // True when another process holds the single-instance lock.
    bool isRunning() const;
    // Takes the lock over when its holder has ended since start-up; true
    // when this process now is the single instance.
    bool takeOver();
    // Keeps trying the lock until this process holds it and listens (for a
    // start that runs beside an instance that is still ending).
    void becomeInstanceWhenFree();

    void setActivationWindow(QWidget* window, bool activateOnMessage = true);
    QWidget* activationWindow() const { return m_window; }

    SingleInstance* peer() const { return m_peer; }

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
};
