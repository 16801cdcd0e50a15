#pragma once

#include <QByteArray>
#include <QEvent>
#include <QtGlobal>

class QObject;

// Window messages between threads and processes: a process-wide table from
// a native window handle to the object that receives its messages, and a
// posted event that carries one message. Any thread may post; a handle
// without a living receiver drops the message.
namespace NativeMessages {

constexpr int WmQuit = 18;
constexpr int WmCopyData = 74;
constexpr int WmUser = 1024;

// Makes `receiver` the receiver of `handle`'s messages (null removes it).
// A receiver that is destroyed leaves the table by itself.
void registerReceiver(quintptr handle, QObject* receiver);
QObject* receiver(quintptr handle);

// Posts a NativeMessageEvent to the receiver of `handle`; false when there
// is none.
bool postNativeMessage(quintptr handle, int message, qint64 wParam, qint64 lParam,
                       const QByteArray& payload = QByteArray());

} // namespace NativeMessages

// One window message, delivered to the receiver's customEvent.
class NativeMessageEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 100);

    NativeMessageEvent(quintptr handle, int message, qint64 wParam, qint64 lParam, const QByteArray& payload)
        : QEvent(EventType), m_handle(handle), m_message(message), m_wParam(wParam), m_lParam(lParam),
          m_payload(payload)
    {
    }

    quintptr handle() const { return m_handle; }
    int message() const { return m_message; }
    qint64 wParam() const { return m_wParam; }
    qint64 lParam() const { return m_lParam; }
    // The bytes of a WM_COPYDATA message, exactly as they came.
    const QByteArray& payload() const { return m_payload; }

private:
    quintptr m_handle;
    int m_message;
    qint64 m_wParam;
    qint64 m_lParam;
    QByteArray m_payload;
};
