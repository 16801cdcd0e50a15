/*
 * Makes a throwaway certificate authority and a server certificate signed by it. The constructor
 * does all the work: it writes an extension file, runs openssl three times through run(), then
 * loads the server pair into memory. A step that fails sets m_error and leaves m_valid false, so
 * callers check isValid() before they use the certificate or key.
 */
#include "StandInCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

StandInCertificates::StandInCertificates()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QFile extensions(m_dir.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the extension file");
        return;
    }
    extensions.write("basicConstraints=CA:FALSE\n"
                     "keyUsage=digitalSignature,keyEncipherment\n"
                     "extendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // Closing flushes the text, which the third openssl run reads from disk.
    extensions.close();

    const QString days = QStringLiteral("2");
    // The order matters: the CA pair comes first, then the server key with its signing request,
    // then the signature that needs both. The && stops at the first failure, for which run() has
    // set m_error. With -nodes the keys have no passphrase, so nothing prompts for one.
    m_valid = run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", days, "-subj",
                    "/CN=Zelto stand-in test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                    "keyUsage=critical,keyCertSign,cRLSign", "-keyout", m_dir.filePath("ca.key"), "-out",
                    m_dir.filePath("ca.pem") })
        && run({ "req", "-newkey", "rsa:2048", "-nodes", "-sha256", "-subj", "/CN=127.0.0.1", "-keyout",
                 m_dir.filePath("server.key"), "-out", m_dir.filePath("server.csr") })
        && run({ "x509", "-req", "-in", m_dir.filePath("server.csr"), "-CA", m_dir.filePath("ca.pem"), "-CAkey",
                 m_dir.filePath("ca.key"), "-CAcreateserial", "-days", days, "-sha256", "-extfile",
                 m_dir.filePath("server.ext"), "-out", m_dir.filePath("server.pem") });
    if (!m_valid)
        return;
    QFile certificate(m_dir.filePath("server.pem"));
    QFile key(m_dir.filePath("server.key"));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        m_valid = false;
        m_error = QStringLiteral("cannot read the server certificate");
        return;
    }
    m_certificate = QSslCertificate(certificate.readAll(), QSsl::Pem);
    m_key = QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem);
    m_valid = !m_certificate.isNull() && !m_key.isNull();
    if (!m_valid)
        m_error = QStringLiteral("openssl wrote a certificate or key that does not load");
}

QString StandInCertificates::caPath() const
{
    // The temporary folder is removed with this object, so the path is good only while the object
    // lives.
    return m_dir.filePath("ca.pem");
}

bool StandInCertificates::run(const QStringList& arguments)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_error = QStringLiteral("the openssl command is not installed");
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(openssl, arguments);
    // waitForFinished() gives false after 60 seconds or when the process could not start. The exit
    // code means something only after a normal exit, so that is checked first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.value(0), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}
