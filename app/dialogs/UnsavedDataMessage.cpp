#include "dialogs/UnsavedDataMessage.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/UnsavedDataNotice.h"
#include "dialogs/MessageWindow.h"

UnsavedDataMessage::UnsavedDataMessage(QWidget* parent)
    : QObject(parent)
    , m_parent(parent)
{
    // Saves may fail on any thread, and inside a dialog's own handler: the
    // message waits for the event loop.
    connect(UnsavedDataNotice::instance(), &UnsavedDataNotice::reported, this, &UnsavedDataMessage::tellUntold,
            Qt::QueuedConnection);
    QTimer::singleShot(0, this, &UnsavedDataMessage::tellUntold);
}

QString UnsavedDataMessage::title()
{
    return tr("No se pueden guardar tus ajustes");
}

QString UnsavedDataMessage::text(const QString& folder)
{
    return tr("Zelto no puede guardar tus ajustes en la carpeta %1. Los cambios se perderán al salir.")
        .arg(QDir::toNativeSeparators(folder));
}

void UnsavedDataMessage::tellUntold()
{
    // One dialog at a time; folders reported meanwhile follow it.
    if (m_telling)
        return;
    m_telling = true;
    QPointer<UnsavedDataMessage> alive(this);
    QStringList folders = UnsavedDataNotice::instance()->takeUntold();
    while (!folders.isEmpty()) {
        execMessageWindow(title(), text(folders.takeFirst()), m_parent);
        if (!alive)
            return;
        if (folders.isEmpty())
            folders = UnsavedDataNotice::instance()->takeUntold();
    }
    m_telling = false;
}
