/*
 * Paints small PNG covers in memory and hands them to the cover server. serve goes through the
 * contents of the web service, has png draw an enabled and a disabled cover for each, publishes
 * both under the content's id, and then gives the web service the base address of the covers.
 */
#include "ContentCoverArt.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "CoverImageStandIn.h"
#include "WebServiceStandIn.h"

namespace ContentCoverArt {

QByteArray png(const QString& title, const QString& serviceId, bool enabled)
{
    QImage image(120, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Each content gets a hue of its own from its id.
    const int hue = int(qHash(serviceId) % 360);
    // Enabled covers differ in hue only; disabled ones share one grey whatever the id.
    const QColor base = enabled ? QColor::fromHsv(hue, 170, 200) : QColor(170, 170, 170);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, image.height());
        gradient.setColorAt(0, base.lighter(130));
        gradient.setColorAt(1, base.darker(140));
        painter.setBrush(gradient);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(image.rect(), 8, 8);
        painter.setBrush(QColor(255, 255, 255, enabled ? 90 : 60));
        painter.drawRect(10, 0, 8, image.height());
        // Text needs fonts, which only a GUI application has.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QFont font;
            font.setPixelSize(13);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(enabled ? Qt::white : QColor(235, 235, 235));
            // The text box runs from x 22 to 116, clear of the stripe that ends at 18 and inside
            // the width of 120.
            painter.drawText(QRect(22, 14, 94, 132), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format must be named, as a buffer has no file name to take it from.
    image.save(&buffer, "PNG");
    return bytes;
}

void serve(CoverImageStandIn& covers, WebServiceStandIn& webService, const QString& hostAndPort)
{
    // The service's own shape, ".../images/<serviceId>/enabled.png": the
    // library takes a cover that arrives while it is open only from such an
    // address.
    for (const auto& content : webService.contentNames()) {
        const QString folder = QStringLiteral("images/%1/").arg(content.first);
        covers.publish(folder + QStringLiteral("enabled.png"), png(content.second, content.first, true));
        covers.publish(folder + QStringLiteral("disabled.png"), png(content.second, content.first, false));
    }
    // Set last, so the covers are published before the web service learns their address. Contents
    // added later have no cover until serve runs again.
    webService.setCoverBase(QStringLiteral("http://%1%2").arg(hostAndPort, QLatin1String(CoverImageStandIn::Path)));
}

}  // namespace ContentCoverArt
