#include "platform/DeveloperCa.h"

#include "platform/TestHooks.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace DeveloperCa {

QList<QSslCertificate> certificates()
{
    const QString path = TestHooks::developerCaFile();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

void apply(QSslConfiguration& configuration)
{
    const QList<QSslCertificate> extra = certificates();
    if (extra.isEmpty())
        return;
    QList<QSslCertificate> authorities = configuration.caCertificates();
    authorities += extra;
    configuration.setCaCertificates(authorities);
}

} // namespace DeveloperCa
