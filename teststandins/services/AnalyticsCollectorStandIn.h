#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include "StandInService.h"

// The analytics collector: POST /capture_004 with the form field
// "data=<application id><hex AES-256-ECB cipher><MD5 signature>". It splits
// the field, checks the signature (MD5 of id + cipher), decrypts the batch
// with its own key and parses "data[k][field]=value&..." into items. A good
// batch answers 200 with the fixture "analytics/ok.txt"; a bad one 400.
// 500 or no answer at all come from the server's behaviour knobs.
class AnalyticsCollectorStandIn : public StandInService
{
public:
    // One post as the collector understood it.
    struct Batch {
        QByteArray applicationId;
        bool signatureValid = false;
        bool decrypted = false;
        QByteArray plain;
        // Items in batch order, each field name -> value ("cmd", "dev",
        // "evt", "data", "key", "val", "usr").
        QList<QMap<QString, QString>> items;
    };

    AnalyticsCollectorStandIn(const QByteArray& applicationId, const QByteArray& key);

    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    void setFixtureFolder(const QString& folder);
    QList<Batch> batches() const;

private:
    const QByteArray m_applicationId;
    const QByteArray m_key;
    mutable QMutex m_mutex;
    QString m_fixtureFolder;
    QList<Batch> m_batches;
};
