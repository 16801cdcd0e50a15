#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches a PAC script from an address (downloaded) or a local file (read).
class ProxyManagerPAC : public QObject
{
    Q_OBJECT

public:
    // `waitMs`: how long a download may take.
    explicit ProxyManagerPAC(int waitMs = 3000);

    // The script text; empty when it could not be fetched.
    QString fetchScript(const QString& location);

public slots:
    void replyFinished(QNetworkReply* reply);

private:
    int m_waitMs;
    QString m_script;
    QNetworkAccessManager* m_manager = nullptr;
};
