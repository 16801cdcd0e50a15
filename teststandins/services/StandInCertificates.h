#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, made for one run with the openssl command in a private
// temporary folder. Clients trust caPath() through their developer
// override; nothing is installed anywhere.
class StandInCertificates
{
public:
    StandInCertificates();

    // False when openssl is missing or failed; error() then says why.
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    QString caPath() const;
    QSslCertificate serverCertificate() const { return m_certificate; }
    QSslKey serverKey() const { return m_key; }

private:
    bool run(const QStringList& arguments);

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_error;
    QSslCertificate m_certificate;
    QSslKey m_key;
};
