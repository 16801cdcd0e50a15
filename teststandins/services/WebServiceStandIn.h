#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "StandInCipher.h"
#include "StandInService.h"

class QDomElement;
class QJsonObject;

// The SOAP web service: every POST below "/ws/" is read as an rpc/encoded
// SOAP 1.1 call and answered from the literal fixture "<method>.xml"
// (searches from "search-<word>.xml", else "search-empty.xml"). Fixtures
// hold placeholders that only this class fills: {{sessionToken}} (sealed),
// {{outputCode}}, {{errorMsg}}, {{method}}, {{namespace}},
// {{machineIDToken}} (sealed) and {{coverBase}}.
//
// Each method answers on its own service path only; a call sent to another
// path is answered as a real SOAP server does, with a fault (status 500).
//
// Accounts: each keeps its password. A log-in opens its authentication
// token and checks the password of an account the stand-in knows;
// unknown accounts log in only while any account is let in (the default),
// with any password. changePassword
// checks the current password and sets the new one. A log-in issues a new
// session token; a request whose sessionToken does not open to a live
// session is answered with the expired-session code -302. Log-out ends the
// session. getInfo answers what the last saveInfo of the account kept
// ({{name}}, {{email}}, {{birthYear}}, {{date}}, {{promotions}}).
//
// Contents: each account (the user of the request's session) keeps its own
// copy of the getContents fixture's list for the stand-in's lifetime.
// updateContents sets the order and the active flags of the contents it
// names (the others follow in their old order); later getContents answers
// give that list. Unknown service ids and malformed entries answer
// ContentsRejected and change nothing. When the getContents fixture itself
// changes, or a request's behaviour names a fixture, that text is answered.
// Once an account has saved its list, searches answer the items of its
// active contents in its order.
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
    // Only this user name and password log in (and the accounts known so
    // far); an empty user lets any account in again.
    void setAccount(const QString& user, const QString& password);
    // An account the stand-in knows, besides those already known.
    void addAccount(const QString& user, const QString& password);
    // The password an account has now; empty for an unknown account.
    QString passwordOf(const QString& user) const;
    // The service path that answers a method; empty for an unknown one.
    static QString servicePath(const QString& method);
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
    // "{{cover:NAME}}" becomes the base followed by NAME, or nothing while
    // no base is set (the content then has no cover).
    void setCoverBase(const QString& base);
    // The service id and product name of each content of the contents
    // fixture, in its order.
    QList<QPair<QString, QString>> contentNames() const;

private:
    struct Call;
    // An account's list: the fixture text it was made from, the positions
    // of the fixture's items in the account's order, and each item's flag.
    struct StoredContents {
        QByteArray base;
        QList<int> order;
        QList<bool> active;
    };
    struct AccountInfo {
        QString name;
        QString email;
        QString birthYear = QStringLiteral("1985");
        QString date = QStringLiteral("2013-05-17 10:22:31");
        bool promotions = false;
    };
    QString openSession(const QString& user);
    bool checkLogin(const QJsonObject& credentials, bool opened);
    bool changePassword(const RecordedRequest& record, QString& error);
    bool saveInfo(const Call& call, const RecordedRequest& record, QString& error);
    QStringList searchedServices(const Call& call, const RecordedRequest& record) const;
    QByteArray filterSearch(const QByteArray& text, const QStringList& services) const;
    QByteArray contentsFixture() const;
    bool updateContents(const Call& call, const RecordedRequest& record, QString& error);
    QByteArray storedContentsAnswer(const Call& call);
    QByteArray fixtureFor(const Call& call) const;
    QByteArray fill(QByteArray text, const Call& call) const;
    void readArguments(const QDomElement& method, Call& call, RecordedRequest& record) const;

    mutable QMutex m_mutex;
    StandInCipher m_cipher;
    QString m_fixtureFolder;
    bool m_anyAccount = true;
    QHash<QString, QString> m_passwords;  // account -> password
    QHash<QString, AccountInfo> m_infos;  // account -> what saveInfo kept
    QHash<QString, int> m_outputCodes;
    QHash<QString, QString> m_sessions;  // session token -> account
    QHash<QString, StoredContents> m_contents;  // account -> its list
    QString m_lastSession;
    int m_sessionCounter = 0;
    QString m_installationId = QStringLiteral("INST-0001");
    QString m_coverBase;
};
