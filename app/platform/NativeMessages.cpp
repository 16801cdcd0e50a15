/*
 * Maps window handles to receivers in one table under one mutex, and posts messages as Qt events
 * to whatever receiver the handle has. Registration also ties the entry to the receiver's
 * destruction, so posting never finds a dead object.
 */
#include "platform/NativeMessages.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>

namespace {

struct Table
{
    QMutex mutex;
    QHash<quintptr, QPointer<QObject>> receivers;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

namespace NativeMessages {

void registerReceiver(quintptr handle, QObject* receiver)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    if (!receiver) {
        t.receivers.remove(handle);
        return;
    }
    t.receivers.insert(handle, receiver);
    // Posting and destruction never overlap: the entry goes under the same
    // lock before the object is gone.
    QObject::connect(receiver, &QObject::destroyed, receiver, [handle, receiver]() {
        Table& table = ::table();
        QMutexLocker lock(&table.mutex);
        auto it = table.receivers.find(handle);
        // The handle may have been given to another receiver since; that living entry must stay.
        // The QPointer may already read null here, as Qt clears it when destruction begins.
        if (it != table.receivers.end() && (it->isNull() || it->data() == receiver))
            table.receivers.erase(it);
    }, Qt::DirectConnection);
}

QObject* receiver(quintptr handle)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    return t.receivers.value(handle).data();
}

bool postNativeMessage(quintptr handle, int message, qint64 wParam, qint64 lParam, const QByteArray& payload)
{
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    QObject* target = t.receivers.value(handle).data();
    if (!target)
        return false;
    // Only queues the event, which Qt then owns, so no receiver code runs while the mutex is held.
    QCoreApplication::postEvent(target, new NativeMessageEvent(handle, message, wParam, lParam, payload));
    return true;
}

} // namespace NativeMessages
