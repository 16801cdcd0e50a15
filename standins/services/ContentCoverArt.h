#pragma once

#include <QByteArray>
#include <QString>

// Cover images of our own for the contents the stand-in serves: a PNG
// painted at run time with the content's name, in colour for the enabled
// state and in grey for the disabled one. Needs a QGuiApplication (fonts).
namespace ContentCoverArt {

QByteArray png(const QString& title, const QString& serviceId, bool enabled);

}  // namespace ContentCoverArt
