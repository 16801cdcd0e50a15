#include "dialogs/BrowserLink.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "platform/UrlOpener.h"

namespace {

// The message on screen, if any.
bool showing = false;

void showAddress(const QUrl& url, QWidget* parent)
{
    const QString address = url.toString(QUrl::FullyEncoded);
    AppLog::instance()->system()->error("Unable to ShellExecute: %1", address);
    // One message at a time: a failure that comes while it is open (the
    // opener's answer to an earlier click) is in the log alone.
    if (showing)
        return;
    showing = true;
    struct Shown {
        ~Shown() { showing = false; }
    } shown;
    MessageWindow message(MessageWindow::NewPasswordSent,
                          QCoreApplication::translate("BrowserLink", "No se ha podido abrir el navegador"),
                          QCoreApplication::translate("BrowserLink",
                                                      "Copia esta dirección y ábrela en tu navegador:"),
                          parent);
    message.setAddress(address);
    // The address is copied with the keyboard at once: the message takes
    // it, also when it comes a moment after the click.
    QTimer::singleShot(0, &message, [&message] {
        message.raise();
        message.activateWindow();
    });
    message.exec();
}

} // namespace

bool BrowserLink::open(const QUrl& url, QWidget* parent)
{
    // The opener may learn only a moment later that no browser opened.
    QPointer<QWidget> owner(parent);
    if (url.isValid()
        && UrlOpener::instance()->openUrlWatched(url, [url, owner] { showAddress(url, owner.data()); }))
        return true;
    showAddress(url, parent);
    return false;
}
