#pragma once

#include <QObject>
#include <QString>

#include "core/PacLimits.h"

class QNetworkAccessManager;
class QNetworkReply;

// Fetches a PAC script from an address (downloaded) or a local file (read).
// Offline (ConnectedState::mayConnect refuses the host) nothing is
// downloaded.
// A script larger than the size limit is refused: a download is stopped as
// soon as more has arrived, a file is read no further.
class ProxyManagerPAC : public QObject
{
    Q_OBJECT

public:
    // `waitMs`: how long a download may take; `maxBytes`: the size limit.
    static constexpr int DefaultWaitMs = 3000;

    explicit ProxyManagerPAC(int waitMs = DefaultWaitMs, int maxBytes = PacLimits().scriptBytes);

    // The script text; empty when it could not be fetched or was refused.
    QString fetchScript(const QString& location);

public slots:
    void replyFinished(QNetworkReply* reply);

private:
    // Takes what has arrived of the reply; stops it past the size limit.
    void takeArrived(QNetworkReply* reply);
    void refuse(const QString& location);

    int m_waitMs;
    int m_maxBytes;
    QString m_script;
    QByteArray m_arrived;
    bool m_tooLarge = false;
    QNetworkAccessManager* m_manager = nullptr;
};
