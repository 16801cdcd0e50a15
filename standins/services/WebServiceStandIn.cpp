/*
 * Answers SOAP calls from fixture texts. A request body is parsed down to its method element, the
 * arguments are recorded and sealed tokens opened, then the log-in or session check settles an
 * output code. That code, the session and the messages travel in a Call to fixtureFor, which picks
 * the text, and to fill, which replaces its placeholders. Settings and sessions are shared with
 * the threads that call the setters, so the public methods take the mutex themselves while the
 * private helpers rely on answer holding it.
 */
#include "WebServiceStandIn.h"

#include <QDomDocument>
#include <QDomElement>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>

#include "FixtureStore.h"
#include "HttpExchange.h"

namespace {

const QString kSoapEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

bool isSearch(const QString& method)
{
    static const QStringList searches{QStringLiteral("doDelaySearch"), QStringLiteral("doNotDelaySearch"),
                                      QStringLiteral("searchInServices"), QStringLiteral("searchInSelectedServices"),
                                      QStringLiteral("searchInServicesCorporate")};
    return searches.contains(method);
}

bool isLogin(const QString& method)
{
    return method == QLatin1String("loginDesktop") || method == QLatin1String("loginDesktopCorporate");
}

QDomElement firstChildElement(const QDomNode& node)
{
    return node.firstChildElement();
}

// A SOAP-encoded array: its type or its arrayType says so.
bool isArray(const QDomElement& element)
{
    const QString type = element.attributeNS(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                             QStringLiteral("type"));
    // The type attribute holds a prefixed name whose prefix the client chooses, so
    // "SOAP-ENC:Array" is matched by its ending.
    if (type.endsWith(QLatin1String(":Array")) || type == QLatin1String("Array"))
        return true;
    return element.hasAttributeNS(QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"),
                                  QStringLiteral("arrayType"));
}

// Turns an element into a variant by recursion: an array becomes a list, an element with children
// a map, and anything else its text, which is empty for an empty element.
QVariant readValue(const QDomElement& element)
{
    if (isArray(element)) {
        QStringList simple;
        QVariantList structs;
        for (QDomElement item = element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            if (item.firstChildElement().isNull())
                simple.append(item.text());
            else
                structs.append(readValue(item));
        }
        // One item with child elements makes the result the list of structs; without one, an empty
        // array included, it is a string list.
        if (!structs.isEmpty())
            return structs;
        return simple;
    }
    if (!element.firstChildElement().isNull()) {
        QVariantMap members;
        // Members are keyed by name, so of two with the same name the later one stays.
        for (QDomElement member = element.firstChildElement(); !member.isNull();
             member = member.nextSiblingElement())
            members.insert(member.localName().isEmpty() ? member.tagName() : member.localName(), readValue(member));
        return members;
    }
    return element.text();
}

QByteArray xmlEscape(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

// What one request has settled so far, handed from answer to the helpers; fill reads the reply's
// values from here.
struct WebServiceStandIn::Call {
    QString method;
    QString ns;
    QString word;
    QString session;       // the plain session token to send back
    int outputCode = 0;
    QString errorMsg;
    QString fixture;       // from the behaviour
};

WebServiceStandIn::WebServiceStandIn() = default;

bool WebServiceStandIn::handles(const HttpRequest& request) const
{
    return request.path.startsWith("/ws/");
}

void WebServiceStandIn::setFixtureFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_fixtureFolder = folder;
}

void WebServiceStandIn::setAccount(const QString& user, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    m_user = user;
    m_password = password;
}

void WebServiceStandIn::setOutputCode(const QString& method, int outputCode)
{
    QMutexLocker lock(&m_mutex);
    m_outputCodes.insert(method, outputCode);
}

void WebServiceStandIn::clearOutputCodes()
{
    QMutexLocker lock(&m_mutex);
    m_outputCodes.clear();
}

QString WebServiceStandIn::openSession()
{
    QMutexLocker lock(&m_mutex);
    // The counter keeps tokens distinct even if the random part repeats; the number is padded to
    // eight hex digits, so a first session with 42 gives "session-1-0000002a".
    const QString token = QStringLiteral("session-%1-%2")
                              .arg(++m_sessionCounter)
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_sessions.insert(token);
    m_lastSession = token;
    return token;
}

void WebServiceStandIn::expireAllSessions()
{
    QMutexLocker lock(&m_mutex);
    // m_lastSession stays, so a test can still ask for the token that has just expired.
    m_sessions.clear();
}

bool WebServiceStandIn::isLiveSession(const QString& token) const
{
    QMutexLocker lock(&m_mutex);
    return m_sessions.contains(token);
}

QString WebServiceStandIn::lastIssuedSession() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastSession;
}

void WebServiceStandIn::setInstallationId(const QString& id)
{
    QMutexLocker lock(&m_mutex);
    m_installationId = id;
}

void WebServiceStandIn::setCoverBase(const QString& base)
{
    QMutexLocker lock(&m_mutex);
    m_coverBase = base;
}

// Records every argument under its local name and opens those whose name ends in "Token". The
// caller holds m_mutex.
void WebServiceStandIn::readArguments(const QDomElement& method, Call& call, RecordedRequest& record) const
{
    for (QDomElement argument = method.firstChildElement(); !argument.isNull();
         argument = argument.nextSiblingElement()) {
        const QString name = argument.localName().isEmpty() ? argument.tagName() : argument.localName();
        const QVariant value = readValue(argument);
        record.soapArguments.insert(name, value);
        if (name.endsWith(QLatin1String("Token"))) {
            QByteArray plain;
            // A token that does not open is left out of openedTokens; answer then refuses the
            // log-in or reports the session as expired.
            if (m_cipher.open(argument.text().toLatin1(), plain))
                record.openedTokens.insert(name, QString::fromUtf8(plain));
        }
    }
    call.word = record.soapArguments.value(QStringLiteral("word")).toString();
}

// Collects candidate file names from most to least specific and returns the first that reads as
// non-null; a null result tells answer that no fixture fits. A fixture named by the behaviour
// comes first, but the usual ones still follow it.
QByteArray WebServiceStandIn::fixtureFor(const Call& call) const
{
    QStringList names;
    if (!call.fixture.isEmpty())
        names << call.fixture;
    if (isSearch(call.method)) {
        // Words name fixture files: only plain lower-case letters do.
        const QString word = call.word.trimmed().toLower();
        // " Madonna " tries search-madonna.xml and then search-empty.xml, while "ab/c" goes
        // straight to search-empty.xml, which keeps separators and dots out of the file name.
        if (QRegularExpression(QStringLiteral("^[a-z]{1,40}$")).match(word).hasMatch())
            names << QStringLiteral("search-%1.xml").arg(word);
        names << QStringLiteral("search-empty.xml");
    } else {
        names << call.method + QStringLiteral(".xml");
    }
    for (const QString& name : names) {
        const QByteArray text = FixtureStore::read(name, m_fixtureFolder);
        if (!text.isNull())
            return text;
    }
    return QByteArray();
}

// Works on its own copy of the text. The replacements run one after another, so a placeholder
// inside a value put in early is itself replaced by a later step.
QByteArray WebServiceStandIn::fill(QByteArray text, const Call& call) const
{
    text.replace("{{method}}", call.method.toUtf8());
    text.replace("{{namespace}}", xmlEscape(call.ns));
    text.replace("{{outputCode}}", QByteArray::number(call.outputCode));
    text.replace("{{errorMsg}}", xmlEscape(call.errorMsg));
    text.replace("{{coverBase}}", xmlEscape(m_coverBase));
    // Sealing is done only for a text that asks for it, and once, so each occurrence in a reply
    // gets the same sealed token.
    if (text.contains("{{sessionToken}}"))
        text.replace("{{sessionToken}}", m_cipher.seal(call.session.toLatin1()));
    if (text.contains("{{machineIDToken}}"))
        text.replace("{{machineIDToken}}", m_cipher.seal(m_installationId.toLatin1()));
    return text;
}

void WebServiceStandIn::answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                               RecordedRequest& record)
{
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml; charset=utf-8")));
    Call call;
    call.fixture = behaviour.fixture;

    QDomDocument document;
    QDomElement method;
    // The second argument turns on namespace processing, without which localName and namespaceURI
    // would be empty and no call would be recognised.
    if (request.method == "POST" && document.setContent(request.body, true)) {
        const QDomElement envelope = document.documentElement();
        const QDomElement body = envelope.firstChildElement();
        QDomElement bodyElement = body;
        // The Body need not come first: a Header before it is skipped.
        while (!bodyElement.isNull() && bodyElement.localName() != QLatin1String("Body"))
            bodyElement = bodyElement.nextSiblingElement();
        if (envelope.namespaceURI() == kSoapEnvelope && !bodyElement.isNull())
            method = firstChildElement(bodyElement);
    }
    // A body that is no SOAP call and a fault asked for by the behaviour both end here, before any
    // session is looked at or changed. For the latter the method is still recorded.
    if (method.isNull() || behaviour.soapFault) {
        if (!method.isNull()) {
            record.soapMethod = method.localName();
            record.soapNamespace = method.namespaceURI();
        }
        response.status = 500;
        call.method = record.soapMethod;
        call.errorMsg = method.isNull() ? QStringLiteral("Bad Request") : QStringLiteral("Internal error");
        call.fixture = QStringLiteral("fault.xml");
        response.body = fill(FixtureStore::read(call.fixture), call);
        return;
    }

    call.method = method.localName();
    call.ns = method.namespaceURI();
    record.soapMethod = call.method;
    record.soapNamespace = call.ns;

    // Held to the end, but for the call of openSession, since readArguments, fixtureFor and fill
    // use members without locking.
    QMutexLocker lock(&m_mutex);
    readArguments(method, call, record);

    if (isLogin(call.method)) {
        // Text that is not a JSON object gives an empty object here, whose user and password read
        // as empty strings.
        const QJsonObject credentials =
            QJsonDocument::fromJson(record.openedTokens.value(QStringLiteral("authenticationToken")).toString().toUtf8())
                .object();
        // The token must have opened in any case; with no account set that alone is enough,
        // whatever it contains.
        const bool accepted = record.openedTokens.contains(QStringLiteral("authenticationToken"))
                              && (m_user.isEmpty()
                                  || (credentials.value(QStringLiteral("un")).toString() == m_user
                                      && credentials.value(QStringLiteral("pwd")).toString() == m_password));
        if (accepted) {
            // openSession locks the same mutex, which is not recursive, so calling it with the
            // lock held would deadlock.
            lock.unlock();
            call.session = openSession();
            lock.relock();
        } else {
            call.outputCode = LoginFailed;
            call.errorMsg = QStringLiteral("Invalid user or password");
        }
    } else if (record.soapArguments.contains(QStringLiteral("sessionToken"))) {
        // A call without a sessionToken argument skips this check and keeps output code 0. A token
        // that did not open finds no live session, so it is answered like an expired one.
        const QString session = record.openedTokens.value(QStringLiteral("sessionToken")).toString();
        if (behaviour.expireSession || !m_sessions.contains(session)) {
            call.outputCode = SessionExpired;
            call.errorMsg = QStringLiteral("Session expired");
        } else {
            call.session = session;
            // The session ends after its token was copied to the call, so the log-out reply can
            // still carry it.
            if (call.method == QLatin1String("logoutWS"))
                m_sessions.remove(session);
        }
    }
    // Later settings win: the code from the checks gives way to the method's set code, and that to
    // the behaviour's. A dead session (-302) with 5 set for the method and 0 in the behaviour
    // answers 0. Only the code changes: a session already opened or removed stays so.
    if (m_outputCodes.contains(call.method))
        call.outputCode = m_outputCodes.value(call.method);
    if (behaviour.outputCode)
        call.outputCode = *behaviour.outputCode;
    // Fills in a message only where the checks left none: a forced 7 on a good session reads
    // "Error 7", but after a failed check the earlier message stays.
    if (call.outputCode != 0 && call.errorMsg.isEmpty())
        call.errorMsg = QStringLiteral("Error %1").arg(call.outputCode);

    QByteArray text = fixtureFor(call);
    // Only a missing fixture changes the HTTP status here; a non-zero output code is reported
    // inside the reply's text alone.
    if (text.isNull()) {
        response.status = 500;
        call.errorMsg = QStringLiteral("Unknown method");
        text = FixtureStore::read(QStringLiteral("fault.xml"));
    }
    response.body = fill(text, call);
}
