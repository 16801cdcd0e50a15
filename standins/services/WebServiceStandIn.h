#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include "StandInCipher.h"
#include "StandInService.h"

class QDomElement;

// The SOAP web service: every POST below "/ws/" is read as an rpc/encoded
// SOAP 1.1 call and answered from the literal fixture "<method>.xml"
// (searches from "search-<word>.xml", else "search-empty.xml"). Fixtures
// hold placeholders that only this class fills: {{sessionToken}} (sealed),
// {{outputCode}}, {{errorMsg}}, {{method}}, {{namespace}},
// {{machineIDToken}} (sealed) and {{coverBase}}.
//
// Sessions: a log-in opens its authentication token, checks the account
// when one is set, and issues a new session token; a request whose
// sessionToken does not open to a live session is answered with the
// expired-session code -302. Log-out ends the session.
class WebServiceStandIn : public StandInService
{
public:
    static constexpr int SessionExpired = -302;
    static constexpr int LoginFailed = -301;

    WebServiceStandIn();

    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    // Fixtures are read from this folder first.
    void setFixtureFolder(const QString& folder);
    // Only this user name and password log in; empty (the default): any.
    void setAccount(const QString& user, const QString& password);
    // Every request of that method answers this outputCode until cleared.
    void setOutputCode(const QString& method, int outputCode);
    void clearOutputCodes();
    // A session the client can be given without a log-in.
    QString openSession();
    void expireAllSessions();
    bool isLiveSession(const QString& token) const;
    QString lastIssuedSession() const;
    // The installation ID that getMachineID hands out.
    void setInstallationId(const QString& id);
    // What {{coverBase}} of a fixture becomes: the beginning of cover
    // addresses (a cover server's "http://host:port/covers/").
    void setCoverBase(const QString& base);

private:
    struct Call;
    QByteArray fixtureFor(const Call& call) const;
    QByteArray fill(QByteArray text, const Call& call) const;
    void readArguments(const QDomElement& method, Call& call, RecordedRequest& record) const;

    mutable QMutex m_mutex;
    StandInCipher m_cipher;
    QString m_fixtureFolder;
    QString m_user;
    QString m_password;
    QHash<QString, int> m_outputCodes;
    QSet<QString> m_sessions;
    QString m_lastSession;
    int m_sessionCounter = 0;
    QString m_installationId = QStringLiteral("INST-0001");
    QString m_coverBase;
};
