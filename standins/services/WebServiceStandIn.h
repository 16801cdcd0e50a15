#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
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
//
// Contents: each account (the user of the request's session) keeps its own
// copy of the getContents fixture's list for the stand-in's lifetime.
// updateContents sets the order and the active flags of the contents it
// names (the others follow in their old order); later getContents answers
// give that list. Unknown service ids and malformed entries answer
// ContentsRejected and change nothing. When the getContents fixture itself
// changes, or a request's behaviour names a fixture, that text is answered.
class WebServiceStandIn : public StandInService
{
public:
    static constexpr int SessionExpired = -302;
    static constexpr int LoginFailed = -301;
    static constexpr int ContentsRejected = -1;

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
    // An account's list: the fixture text it was made from, the positions
    // of the fixture's items in the account's order, and each item's flag.
    struct StoredContents {
        QByteArray base;
        QList<int> order;
        QList<bool> active;
    };
    QString openSession(const QString& user);
    QByteArray contentsFixture() const;
    bool updateContents(const Call& call, const RecordedRequest& record, QString& error);
    QByteArray storedContentsAnswer(const Call& call);
    QByteArray fixtureFor(const Call& call) const;
    QByteArray fill(QByteArray text, const Call& call) const;
    void readArguments(const QDomElement& method, Call& call, RecordedRequest& record) const;

    mutable QMutex m_mutex;
    StandInCipher m_cipher;
    QString m_fixtureFolder;
    QString m_user;
    QString m_password;
    QHash<QString, int> m_outputCodes;
    QHash<QString, QString> m_sessions;  // session token -> account
    QHash<QString, StoredContents> m_contents;  // account -> its list
    QString m_lastSession;
    int m_sessionCounter = 0;
    QString m_installationId = QStringLiteral("INST-0001");
    QString m_coverBase;
};
