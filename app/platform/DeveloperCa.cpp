/*
 * Adds the certificates of an optional PEM file to the authorities of a TLS configuration. apply()
 * calls certificates(), which reads the file afresh each time, so a changed file counts from the
 * next call on. With no file named, or none usable, the list is empty and the configuration stays
 * as it was.
 */
#include "platform/DeveloperCa.h"

#include "log/AppLog.h"
#include "platform/TestHooks.h"

#include <QFile>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace DeveloperCa {

namespace {

// Every request reads the file: each reason is told once, not per request.
void warnOnce(const QString& path, const QString& why)
{
    static QMutex mutex;
    static QString told;
    const QString line = QStringLiteral("DeveloperCa %1 trusted nothing: %2").arg(path, why);
    QMutexLocker lock(&mutex);
    // Only the latest line is remembered, so a message is logged again once a different one has
    // come between.
    if (line == told)
        return;
    told = line;
    AppLog::instance()->network()->warn(line);
}

} // namespace

QList<QSslCertificate> certificates()
{
    const QString path = TestHooks::developerCaFile();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warnOnce(path, file.errorString());
        return {};
    }
    const QList<QSslCertificate> found = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (found.isEmpty())
        warnOnce(path, QStringLiteral("it holds no PEM certificate"));
    return found;
}

void apply(QSslConfiguration& configuration)
{
    const QList<QSslCertificate> extra = certificates();
    if (extra.isEmpty())
        return;
    // setCaCertificates() replaces the whole list, so the existing authorities are copied first
    // and the extra ones appended.
    QList<QSslCertificate> authorities = configuration.caCertificates();
    authorities += extra;
    configuration.setCaCertificates(authorities);
}

} // namespace DeveloperCa
