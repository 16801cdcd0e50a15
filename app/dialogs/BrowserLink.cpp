#include "dialogs/BrowserLink.h"

#include <QCoreApplication>
#include <QUrl>

#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "platform/UrlOpener.h"

bool BrowserLink::open(const QUrl& url, QWidget* parent)
{
    if (url.isValid() && UrlOpener::instance()->openUrl(url))
        return true;
    const QString address = url.toString(QUrl::FullyEncoded);
    AppLog::instance()->system()->error("Unable to ShellExecute: %1", address);
    MessageWindow message(MessageWindow::NewPasswordSent,
                          QCoreApplication::translate("BrowserLink", "No se ha podido abrir el navegador"),
                          QCoreApplication::translate("BrowserLink",
                                                      "Copia esta dirección y ábrela en tu navegador:"),
                          parent);
    message.setAddress(address);
    message.exec();
    return false;
}
