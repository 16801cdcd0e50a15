#include "platform/DeveloperCa.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace DeveloperCa {

QList<QSslCertificate> certificates()
{
#ifdef ZELTO_TEST_HOOKS
    const QString path = qEnvironmentVariable("ZELTO_DEVELOPER_CA");
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
#else
    return {};
#endif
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
