/*
 * Runs the application object: it passes on messages from other starts of the program, raises the
 * window on request and records why the event loop ends. startInstance creates the peer that the
 * message and activation calls work through. notify counts the user input being handled, and
 * noteQuitByUser reads that count to decide whether a quit is the user's. A signal or the
 * session's end sets m_endedFromOutside, which outweighs s_quitByUser in quitAskedByUser.
 */
#include "core/QtSingleApplication.h"

#include "core/GuiUtils.h"
#include "log/AppLog.h"
#include "platform/SessionEnd.h"
#include "platform/SingleInstance.h"
#include "platform/WindowWatch.h"

#include <QSessionManager>
#include <QWidget>

namespace {

AppLogger* log() { return AppLog::instance()->system(); }

bool isUserInput(QEvent::Type type)
{
    // Close is listed because a spontaneous one comes from the window system; a close() called by
    // code is not spontaneous, and notify leaves it out.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

bool QtSingleApplication::s_quitByUser = false;
int QtSingleApplication::s_userInputDepth = 0;

bool QtSingleApplication::notify(QObject* receiver, QEvent* event)
{
    const WindowWatch::Delivery delivery;
    const bool input = event->spontaneous() && isUserInput(event->type());
    if (!input)
        return QApplication::notify(receiver, event);
    // The count drops in the destructor, so it is right on every way out. A click that opens a
    // nested event loop keeps it above zero until that loop returns.
    struct Depth {
        Depth() { ++s_userInputDepth; }
        ~Depth() { --s_userInputDepth; }
    } depth;
    return QApplication::notify(receiver, event);
}

QtSingleApplication::QtSingleApplication(int& argc, char** argv, bool GUIenabled)
    : QApplication(argc, argv, GUIenabled)
{
    m_window = nullptr;
    m_sessionEnd = new SessionEnd(this);
    connect(m_sessionEnd, &SessionEnd::sessionEnding, this, &QtSingleApplication::slotSessionEnding);
    connect(this, &QGuiApplication::commitDataRequest, this, &QtSingleApplication::commitData);
}

QtSingleApplication::~QtSingleApplication() = default;

void QtSingleApplication::startInstance(const QString& dataFolder)
{
    // A second call keeps the first peer and ignores the new folder.
    if (m_peer)
        return;
    m_peer = new SingleInstance(dataFolder, this);
    // These two come first: for each message the forwarding signal, then
    // slotMessageReceived, then (once set) the activation run in this order.
    connect(m_peer, &SingleInstance::messageReceived, this, &QtSingleApplication::messageReceived);
    connect(m_peer, &SingleInstance::messageReceived, this, &QtSingleApplication::slotMessageReceived);
}

bool QtSingleApplication::isRunning() const
{
    return m_peer && m_peer->isClient();
}

bool QtSingleApplication::waitToBecomeInstance(int msecs)
{
    // A signal meanwhile ends the wait: its quit found no loop to end.
    return !m_peer || m_peer->waitForLock(msecs, [this] { return m_endedFromOutside; });
}

bool QtSingleApplication::sendMessage(const QString& message, int timeout)
{
    return m_peer && m_peer->sendMessage(message, timeout);
}

void QtSingleApplication::setActivationWindow(QWidget* window, bool activateOnMessage)
{
    m_window = window;
    if (!m_peer)
        return;
    // UniqueConnection keeps a repeated call from raising the window twice for one message.
    // Without a peer only the window is stored, so startInstance has to come first for activation
    // by message.
    if (activateOnMessage)
        connect(m_peer, &SingleInstance::messageReceived, this, &QtSingleApplication::activateWindow,
                Qt::UniqueConnection);
    else
        disconnect(m_peer, &SingleInstance::messageReceived, this, &QtSingleApplication::activateWindow);
}

void QtSingleApplication::activateWindow()
{
    log()->info("QtSingleApplication::activateWindow()");
    if (!m_window)
        return;
    if (m_window->isHidden() || m_window->isMinimized())
        log()->info("Show");
    // The window manager decides about the foreground; asking is all there is.
    log()->info("Raise y Activate Window");
    bringWindowToFront(m_window);
}

void QtSingleApplication::slotMessageReceived(const QString& message)
{
    if (message != QLatin1String("quit"))
        return;
    // Emitted before exit() is called, so that directly connected receivers have finished by then.
    emit quitRequested();
    // "/quit" from another start is the user's; one from a process this
    // program started (attached or not) is not.
    if (m_peer && !m_peer->senderIsOwnProcess())
        s_quitByUser = true;
    else
        log()->info("QtSingleApplication: a quit from this program's own process; it proves nothing");
    QCoreApplication::exit(0);
}

void QtSingleApplication::commitData(QSessionManager& manager)
{
    // Nothing is left for the session manager to restart: the shutdown
    // saves what needs saving.
    manager.setRestartHint(QSessionManager::RestartNever);
    m_endedFromOutside = true;
    quit();
}

void QtSingleApplication::slotSessionEnding()
{
    // Marked before quit(), so that whatever runs during the shutdown already gets false from
    // quitAskedByUser().
    m_endedFromOutside = true;
    quit();
}

void QtSingleApplication::quitByUser(int code)
{
    // The exit happens in any case; only whether it counts as the user's depends on the input
    // being handled.
    noteQuitByUser();
    QCoreApplication::exit(code);
}

void QtSingleApplication::noteQuitByUser()
{
    if (s_userInputDepth > 0)
        s_quitByUser = true;
}

int QtSingleApplication::endingSignal() const
{
    return m_sessionEnd ? m_sessionEnd->lastSignal() : 0;
}
