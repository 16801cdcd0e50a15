#pragma once

#include <QByteArray>
#include <QString>

class CoverImageStandIn;
class WebServiceStandIn;

// Cover images of our own for the contents the stand-in serves: a PNG
// painted at run time with the content's name, in colour for the enabled
// state and in grey for the disabled one. Needs a QGuiApplication (fonts).
namespace ContentCoverArt {

QByteArray png(const QString& title, const QString& serviceId, bool enabled);

// Publishes both covers of every content the web service lists on the cover
// server at hostAndPort, and points the web service's contents answers at
// them.
void serve(CoverImageStandIn& covers, WebServiceStandIn& webService, const QString& hostAndPort);

}  // namespace ContentCoverArt
