#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <memory>
#include <optional>

// The update server: HTTPS on 127.0.0.1, on a thread of its own. It serves
// literal bytes that the test publishes by path below "/zd/update/" (the
// descriptor update.json, whole files, ".diffz" patches), records every
// request and has knobs per path for errors, redirects, delays, silence and
// damaged answers. Unknown paths get 404. Every public call is thread-safe.
class UpdateServerStandIn
{
public:
    struct Behaviour
    {
        int status = 0;            // 0: 200 with the published bytes
        QByteArray location;       // Location header (with a 3xx status)
        int delayMs = 0;           // wait before answering
        bool silence = false;      // never answer; the connection stays open
        bool corrupt = false;      // flip bytes in the middle of the body
        bool truncate = false;     // announce the whole body, send half, close
        std::optional<QByteArray> body;  // replaces the published bytes
    };

    UpdateServerStandIn(const QSslCertificate& certificate, const QSslKey& key);
    ~UpdateServerStandIn();
    UpdateServerStandIn(const UpdateServerStandIn&) = delete;
    UpdateServerStandIn& operator=(const UpdateServerStandIn&) = delete;

    // Listens and returns once the socket is bound.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    // "https://127.0.0.1:<port>/zd/update/", the form of the update setting.
    QString baseUrl() const;

    // Bytes served at base URL + relative path.
    void publish(const QString& relativePath, const QByteArray& bytes);
    void unpublish(const QString& relativePath);
    void clear();
    void setBehaviour(const QString& relativePath, const Behaviour& behaviour);
    void clearBehaviours();

    // The relative paths requested, in arrival order (undecoded).
    QStringList requests() const;
    void clearRequests();

    struct Private;

private:
    std::unique_ptr<Private> d;
};
