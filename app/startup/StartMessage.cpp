/*
 * Shows a blocking error box for a start that ends early, but only where the platform plugin draws
 * windows, since elsewhere nobody could close it and exec() would not return.
 */
#include "startup/StartMessage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

namespace StartMessage {

bool canBeSeen()
{
    const QString platform = QGuiApplication::platformName();
    // The prefix test also covers "minimalegl".
    return platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("minimal"));
}

void show(const QString& title, const QString& text)
{
    if (!canBeSeen())
        return;
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

QString instanceSilentText()
{
    // Translated at each call, so a translator must be installed beforehand; otherwise the Spanish
    // source text is returned.
    return QCoreApplication::translate("GlobalText",
                                       "Zelto ya se está ejecutando, pero no responde. Espera a que responda o "
                                       "ciérralo, y vuelve a abrir Zelto.");
}

} // namespace StartMessage
