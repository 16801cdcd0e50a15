#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QWidget>

#include "platform/NativeMessages.h"

// One application object for the whole test program (events need one).
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "app_capture_tests";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Collects the native messages posted to it; a widget, as the main window
// it stands for.
class MessageRecorder : public QWidget
{
public:
    struct Message
    {
        int message;
        qint64 wParam, lParam;
        QByteArray payload;
    };

    QList<Message> messages;

    // Delivers posted events until `count` messages came or the time is up.
    bool waitFor(int count, int timeoutMsecs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (messages.size() < count && timer.elapsed() < timeoutMsecs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return messages.size() >= count;
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == NativeMessageEvent::EventType) {
            const auto* m = static_cast<NativeMessageEvent*>(event);
            messages.append({ m->message(), m->wParam(), m->lParam(), m->payload() });
        }
    }
};
