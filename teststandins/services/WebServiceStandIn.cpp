/*
 * Answers SOAP posts below /ws/ from fixture files and keeps sessions, passwords, saved contents
 * and account details in memory. answer() parses the envelope, checks that the procedure belongs
 * to the path, then under m_mutex reads the arguments, settles session and output code, applies a
 * change of state and picks a text. fill() completes that text by replacing its {{...}} marks. The
 * setters and getters for tests lock m_mutex themselves; helpers such as updateContents() and
 * checkLogin() do not, and count on the caller holding it.
 */
#include "WebServiceStandIn.h"

#include <QDomDocument>
#include <QDomElement>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

#include "FixtureStore.h"
#include "HttpExchange.h"

namespace {

const QString kSoapEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// These methods take their fixture from the searched word, and their answers are filtered by the
// account's saved contents.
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
    // The attribute value is a prefixed name such as "SOAP-ENC:Array". The client chooses the
    // prefix, so only the end is compared.
    if (type.endsWith(QLatin1String(":Array")) || type == QLatin1String("Array"))
        return true;
    return element.hasAttributeNS(QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"),
                                  QStringLiteral("arrayType"));
}

// The shape of the element decides the type: an array of plain items gives a QStringList, an array
// of items with children a QVariantList, another element with children a QVariantMap, and a leaf
// its text. An empty array comes out as an empty QStringList, which updateContents() has to allow
// for. In an array that mixes both kinds, only the items with children are returned.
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
        if (!structs.isEmpty())
            return structs;
        return simple;
    }
    if (!element.firstChildElement().isNull()) {
        QVariantMap members;
        // A map keeps one value for a name, so of repeated members the last one stays.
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

// A request whose answer reaches the client as the service made it; only
// then may the request change what the service keeps.
bool answersAsIs(const Behaviour& behaviour)
{
    return behaviour.action == Behaviour::Answer && behaviour.fixture.isEmpty() && behaviour.body.isEmpty()
           && (behaviour.httpStatus == 0 || behaviour.httpStatus == 200) && !behaviour.expireSession
           && (behaviour.gzip == Behaviour::GzipIfAsked || behaviour.gzip == Behaviour::GzipOff
               || behaviour.gzip == Behaviour::GzipAlways);
}

// Fixtures are read without namespace processing (their namespace is a
// placeholder), so names are compared without their prefix.
QString unprefixed(const QDomElement& element)
{
    // "ns1:item" gives "item"; a name without a colon is returned whole.
    return element.tagName().section(QLatin1Char(':'), -1);
}

// Searches depth first in document order and returns the first match, at whatever depth, or a null
// element. `parent` itself is not compared.
QDomElement findElement(const QDomElement& parent, const QString& name)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (unprefixed(child) == name)
            return child;
        const QDomElement inner = findElement(child, name);
        if (!inner.isNull())
            return inner;
    }
    return QDomElement();
}

// Looks at direct children only, unlike findElement(), so a deeper element of the same name is not
// taken for the item's own.
QDomElement member(const QDomElement& item, const QString& name)
{
    for (QDomElement child = item.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (unprefixed(child) == name)
            return child;
    }
    return QDomElement();
}

// The element is a handle to a node of the document, so passing it by value still changes the
// document. A null element is skipped, which lets callers pass the result of member() unchecked:
// an item without that member stays without it.
void setText(QDomElement element, const QString& text)
{
    if (element.isNull())
        return;
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
    element.appendChild(element.ownerDocument().createTextNode(text));
}

// The items of a getContents answer's results, in the answer's order.
bool readItems(const QByteArray& text, QDomDocument& document, QList<QDomElement>& items)
{
    // False means empty text, broken XML or no results element; a results element without items is
    // a success with an empty list. The items are handles into `document`, so editing them changes
    // what it writes out later.
    if (text.isEmpty() || !document.setContent(text, false))
        return false;
    const QDomElement results = findElement(document.documentElement(), QStringLiteral("results"));
    if (results.isNull())
        return false;
    for (QDomElement item = results.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        items.append(item);
    return true;
}

// SOAP booleans: "true", "false", "1" or "0".
bool readBoolean(const QString& text, bool& value)
{
    // `value` keeps what it had when the text is none of the four, so callers set their default
    // first.
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("true") || trimmed == QLatin1String("1"))
        value = true;
    else if (trimmed == QLatin1String("false") || trimmed == QLatin1String("0"))
        value = false;
    else
        return false;
    return true;
}

// E-mail addresses name accounts without regard to case.
QString accountName(const QString& user)
{
    // m_passwords is keyed by this form, so each lookup and insert has to pass through here: " Ann
    // " and "ann" are one account.
    return user.trimmed().toLower();
}

// The style text the service computes from the result preferences: the
// page's colours and its text sizes for the chosen size, 1 (very small) to
// 5 (very large); a missing or other number reads as 3, the page's own sizes.
QString resultStyle(const QVariant& preferences)
{
    static const struct { int text, heading, small; } sizes[] = {
        {12, 13, 8}, {14, 15, 10}, {16, 17, 11}, {20, 21, 14}, {24, 26, 17}};
    bool ok = false;
    int size = preferences.toMap().value(QStringLiteral("textsize")).toString().trimmed().toInt(&ok);
    if (!ok || size < 1 || size > 5)
        size = 3;
    // Size 4 picks {20, 21, 14}: 20px for definitions, 21px for headings and 14px for the small
    // parts.
    const auto& chosen = sizes[size - 1];
    // Each arg() fills the lowest number still open, so the first call sets %1 although %2 comes
    // earlier in the text. The calls have to stay in the order text, heading, small.
    return QStringLiteral(".zd-entry h2 { color: #1d4f91; font-size: %2px; } "
                          ".zd-def { margin-left: 1em; font-size: %1px; } "
                          ".zd-dict, .zd-tts, .zd-sound { font-size: %3px; }")
        .arg(chosen.text)
        .arg(chosen.heading)
        .arg(chosen.small);
}

}  // namespace

// What one request carries from step to step of answer(). It lives for that request only; what
// must last goes into the members of the service.
struct WebServiceStandIn::Call {
    QString method;
    QString ns;
    QString word;
    QString session;       // the plain session token to send back
    QString account;       // the user of that session
    // Zero means success. Another value stops the request from changing state and stops a search
    // answer from being filtered.
    int outputCode = 0;
    QString errorMsg;
    QString fixture;       // from the behaviour
    QString css;           // the style of the preferences sent
};

WebServiceStandIn::WebServiceStandIn() = default;

bool WebServiceStandIn::handles(const HttpRequest& request) const
{
    // Unknown paths below /ws/ are claimed as well, and answer() turns them into a fault.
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
    // An empty user opens the service to accounts it does not know; a named user closes it again.
    // Passwords set before are kept either way, and checkLogin() still holds those accounts to
    // them.
    m_anyAccount = user.isEmpty();
    if (!user.isEmpty())
        m_passwords.insert(accountName(user), password);
}

void WebServiceStandIn::addAccount(const QString& user, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    // Adds an account or replaces its password, and leaves the setting for unknown accounts as it
    // is.
    m_passwords.insert(accountName(user), password);
}

QString WebServiceStandIn::passwordOf(const QString& user) const
{
    QMutexLocker lock(&m_mutex);
    // This is the current password, including one set by a changePassword request; an unknown user
    // gives a null string.
    return m_passwords.value(accountName(user));
}

// Gives the one path at which a method may be called. A method that is not listed gives a null
// string, which matches no request path, so answer() reports the procedure as not present. A new
// method needs an entry here before its fixture can be reached.
QString WebServiceStandIn::servicePath(const QString& method)
{
    static const QHash<QString, QString> paths{
        {QStringLiteral("loginDesktop"), QStringLiteral("/ws/authenticationService.php")},
        {QStringLiteral("logoutWS"), QStringLiteral("/ws/authenticationService.php")},
        {QStringLiteral("loginDesktopCorporate"), QStringLiteral("/ws/authenticationService.php")},
        {QStringLiteral("remindPassword"), QStringLiteral("/ws/passwordService.php")},
        {QStringLiteral("changePassword"), QStringLiteral("/ws/passwordService.php")},
        {QStringLiteral("createForVerification"), QStringLiteral("/ws/registrationService.php")},
        {QStringLiteral("upgradeToZeltoDesktopProfile"), QStringLiteral("/ws/registrationService.php")},
        {QStringLiteral("userExists"), QStringLiteral("/ws/registrationService.php")},
        {QStringLiteral("searchInServicesCorporate"), QStringLiteral("/ws/searchService.php")},
        {QStringLiteral("doDelaySearch"), QStringLiteral("/ws/searchService.php")},
        {QStringLiteral("searchInServices"), QStringLiteral("/ws/searchService.php")},
        {QStringLiteral("searchInSelectedServices"), QStringLiteral("/ws/searchService.php")},
        {QStringLiteral("doNotDelaySearch"), QStringLiteral("/ws/searchService.php")},
        {QStringLiteral("getMachineID"), QStringLiteral("/ws/installationService.php")},
        {QStringLiteral("getLowerAds"), QStringLiteral("/ws/advertisingService.php")},
        {QStringLiteral("getAwaitingAds"), QStringLiteral("/ws/advertisingService.php")},
        {QStringLiteral("getMainScreenAds"), QStringLiteral("/ws/advertisingService.php")},
        {QStringLiteral("getContents"), QStringLiteral("/ws/contentOrderService.php")},
        {QStringLiteral("updateContents"), QStringLiteral("/ws/contentOrderService.php")},
        {QStringLiteral("computeStyle"), QStringLiteral("/ws/preferencesService.php")},
        {QStringLiteral("getInfo"), QStringLiteral("/ws/accountService.php")},
        {QStringLiteral("saveInfo"), QStringLiteral("/ws/accountService.php")},
        {QStringLiteral("ping"), QStringLiteral("/ws/ping.php")},
    };
    return paths.value(method);
}

void WebServiceStandIn::setOutputCode(const QString& method, int outputCode)
{
    QMutexLocker lock(&m_mutex);
    // Stays in force for later calls of the method until clearOutputCodes(), and overrides the
    // code the request would have earned.
    m_outputCodes.insert(method, outputCode);
}

void WebServiceStandIn::clearOutputCodes()
{
    QMutexLocker lock(&m_mutex);
    m_outputCodes.clear();
}

QString WebServiceStandIn::openSession()
{
    // A session without a user. Contents saved in it are kept under the empty account name, and
    // searchedServices() does not filter for it.
    return openSession(QString());
}

QString WebServiceStandIn::openSession(const QString& user)
{
    QMutexLocker lock(&m_mutex);
    // The counter makes the tokens of this object differ, and the random part sets them apart from
    // those of another run. Session 3 with the random value 0xab12 gives "session-3-0000ab12".
    const QString token = QStringLiteral("session-%1-%2")
                              .arg(++m_sessionCounter)
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_sessions.insert(token, user);
    m_lastSession = token;
    return token;
}

void WebServiceStandIn::expireAllSessions()
{
    QMutexLocker lock(&m_mutex);
    // m_lastSession is left alone, so lastIssuedSession() can still return a token that
    // isLiveSession() now denies.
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

QList<QPair<QString, QString>> WebServiceStandIn::contentNames() const
{
    QMutexLocker lock(&m_mutex);
    QDomDocument document;
    QList<QDomElement> items;
    QList<QPair<QString, QString>> names;
    if (!readItems(contentsFixture(), document, items))
        return names;
    // The names come in the order of the fixture, not in the order an account has saved.
    for (const QDomElement& item : items)
        names.append(qMakePair(member(item, QStringLiteral("serviceId")).text().trimmed(),
                               member(item, QStringLiteral("productName")).text()));
    return names;
}

QByteArray WebServiceStandIn::contentsFixture() const
{
    // Read afresh on each call instead of being cached, so a fixture that changes between requests
    // shows up when it is compared with StoredContents::base. m_fixtureFolder is read here, so the
    // caller holds m_mutex.
    return FixtureStore::read(QStringLiteral("getContents.xml"), m_fixtureFolder);
}

// Works on a copy of the account's stored contents and writes it back as the last step, so a
// return with an error leaves the earlier state whole. `error` is set whenever the result is
// false.
bool WebServiceStandIn::updateContents(const Call& call, const RecordedRequest& record, QString& error)
{
    if (call.session.isEmpty()) {
        error = QStringLiteral("Missing sessionToken");
        return false;
    }
    const QVariant sent = record.soapArguments.value(QStringLiteral("contents"));
    QVariantList entries;
    if (sent.type() == QVariant::List) {
        // An empty array was read as an empty QStringList and passes as "no entries"; a list of
        // plain strings is refused.
        entries = sent.toList();
    } else if (!(sent.type() == QVariant::StringList && sent.toStringList().isEmpty())) {
        error = QStringLiteral("Invalid contents");
        return false;
    }

    const QByteArray base = contentsFixture();
    QDomDocument document;
    QList<QDomElement> items;
    if (!readItems(base, document, items)) {
        error = QStringLiteral("No contents");
        return false;
    }
    StoredContents stored = m_contents.value(call.account);
    // A first save, or a fixture that has changed, starts from the fixture's own order and flags.
    // `order` lists item indexes by position, while `active` is indexed by item, so reordering
    // never moves the flags.
    if (stored.base != base) {
        stored = StoredContents();
        stored.base = base;
        for (int i = 0; i < items.size(); ++i) {
            bool active = false;
            readBoolean(member(items.at(i), QStringLiteral("active")).text(), active);
            stored.order.append(i);
            stored.active.append(active);
        }
    }

    // Nothing changes unless every entry is sound.
    struct Named {
        int item;
        int sortOrder;
        bool active;
    };
    QList<Named> named;
    QSet<int> seen;
    for (const QVariant& entry : entries) {
        const QVariantMap content = entry.toMap();
        const QString serviceId = content.value(QStringLiteral("serviceId")).toString();
        bool numeric = false;
        const int sortOrder = content.value(QStringLiteral("sortOrder")).toString().trimmed().toInt(&numeric);
        bool active = false;
        if (serviceId.isEmpty() || !numeric
            || !readBoolean(content.value(QStringLiteral("active")).toString(), active)) {
            error = QStringLiteral("Invalid content");
            return false;
        }
        int item = -1;
        for (int i = 0; i < items.size() && item < 0; ++i) {
            if (member(items.at(i), QStringLiteral("serviceId")).text() == serviceId)
                item = i;
        }
        if (item < 0) {
            error = QStringLiteral("Unknown content %1").arg(serviceId);
            return false;
        }
        // A second entry for one item would put its index into `order` twice.
        if (seen.contains(item)) {
            error = QStringLiteral("Content %1 sent twice").arg(serviceId);
            return false;
        }
        seen.insert(item);
        named.append({item, sortOrder, active});
    }
    // Stable, so entries with equal sortOrder keep the order in which they were sent.
    std::stable_sort(named.begin(), named.end(),
                     [](const Named& a, const Named& b) { return a.sortOrder < b.sortOrder; });
    QList<int> order;
    for (const Named& entry : named) {
        order.append(entry.item);
        stored.active[entry.item] = entry.active;
    }
    // Items that were not sent follow in their former order, so `order` still names each item
    // once. With items 0 to 3 in order, sending item 2 with sortOrder 5 and item 0 with 9 gives 2,
    // 0, 1, 3. Only the ranking counts; the numbers 5 and 9 are not kept.
    for (int item : stored.order) {
        if (!seen.contains(item))
            order.append(item);
    }
    stored.order = order;
    m_contents.insert(call.account, stored);
    return true;
}

// Rebuilds the getContents fixture with the account's order and flags. A null result means that
// nothing usable is stored, and answer() then falls back to the plain fixture.
QByteArray WebServiceStandIn::storedContentsAnswer(const Call& call)
{
    if (call.session.isEmpty() || !m_contents.contains(call.account))
        return QByteArray();
    const StoredContents stored = m_contents.value(call.account);
    const QByteArray base = contentsFixture();
    QDomDocument document;
    QList<QDomElement> items;
    // A fixture changed since: its list wins over what was kept of the old one.
    if (stored.base != base || !readItems(base, document, items) || items.size() != stored.active.size()) {
        m_contents.remove(call.account);
        return QByteArray();
    }
    // The parent has to be taken before the items are removed, as a removed item no longer has
    // one. The handles in `items` keep the nodes alive until they are appended again.
    QDomNode results = items.isEmpty() ? QDomNode() : items.first().parentNode();
    for (const QDomElement& item : items)
        results.removeChild(item);
    for (int position = 0; position < stored.order.size(); ++position) {
        const int index = stored.order.at(position);
        QDomElement item = items.at(index);
        // Numbered anew from 0: with the order 2, 0, 1, 3, item 2 gets sortOrder 0 and item 0 gets
        // 1.
        setText(member(item, QStringLiteral("sortOrder")), QString::number(position));
        setText(member(item, QStringLiteral("active")),
                stored.active.at(index) ? QStringLiteral("true") : QStringLiteral("false"));
        results.appendChild(item);
    }
    // An indent of -1 adds no whitespace. The {{...}} marks of the fixture are still in the text,
    // and fill() replaces them later.
    return document.toByteArray(-1);
}

// `opened` says whether the authentication token could be decrypted; without that the credentials
// mean nothing. A known account has to give its own password even while unknown accounts are let
// in.
bool WebServiceStandIn::checkLogin(const QJsonObject& credentials, bool opened)
{
    if (!opened)
        return false;
    const QString user = accountName(credentials.value(QStringLiteral("un")).toString());
    const QString password = credentials.value(QStringLiteral("pwd")).toString();
    if (user.isEmpty())
        return false;
    if (m_passwords.contains(user))
        return m_passwords.value(user) == password;
    return m_anyAccount;
}

// The old credentials come in the authentication token and the new password in a token of its own,
// and both have to open. Sessions that are already open stay live.
bool WebServiceStandIn::changePassword(const RecordedRequest& record, QString& error)
{
    const QString authentication = record.openedTokens.value(QStringLiteral("authenticationToken")).toString();
    const QJsonObject credentials = QJsonDocument::fromJson(authentication.toUtf8()).object();
    if (!record.openedTokens.contains(QStringLiteral("newPasswordToken"))
        || !checkLogin(credentials, record.openedTokens.contains(QStringLiteral("authenticationToken")))) {
        error = QStringLiteral("Invalid user or password");
        return false;
    }
    const QString password = record.openedTokens.value(QStringLiteral("newPasswordToken")).toString();
    // Told apart from a token that did not open, which was refused above as a failed login.
    if (password.isEmpty()) {
        error = QStringLiteral("Invalid new password");
        return false;
    }
    // Where unknown accounts are let in, this makes the account a known one, so its next login
    // needs the new password.
    m_passwords.insert(accountName(credentials.value(QStringLiteral("un")).toString()), password);
    return true;
}

bool WebServiceStandIn::saveInfo(const Call& call, const RecordedRequest& record, QString& error)
{
    const QVariant sent = record.soapArguments.value(QStringLiteral("accountInfo"));
    const QVariantMap members = sent.toMap();
    bool numeric = false;
    const int year = members.value(QStringLiteral("birthyear")).toString().trimmed().toInt(&numeric);
    bool promotions = false;
    // A missing birth year or promotions flag fails here, because empty text is neither a number
    // nor a boolean. Missing name, e-mail or date are accepted as empty text.
    if (sent.type() != QVariant::Map || call.session.isEmpty() || !numeric || year < 0
        || !readBoolean(members.value(QStringLiteral("checkedDisccountsAndPromotions")).toString(), promotions)) {
        error = QStringLiteral("Invalid account info");
        return false;
    }
    AccountInfo info;
    info.name = members.value(QStringLiteral("name")).toString();
    info.email = members.value(QStringLiteral("email")).toString();
    // Stored in the form of the parsed number, so " 01980 " is given back as "1980".
    info.birthYear = QString::number(year);
    info.date = members.value(QStringLiteral("date")).toString();
    info.promotions = promotions;
    // Replaces the whole record; nothing is merged with details saved earlier.
    m_infos.insert(call.account, info);
    return true;
}

// Returns the service ids a search may show, in the account's order. The single entry "*" means no
// filtering, which differs from an empty list: that comes from an account with all contents
// inactive, and filterSearch() then removes every result.
QStringList WebServiceStandIn::searchedServices(const Call& call, const RecordedRequest& record) const
{
    Q_UNUSED(record);
    // The account's active contents, in the order it saved; until it saves
    // one, the answer stays as the fixture has it.
    const QByteArray base = contentsFixture();
    QDomDocument document;
    QList<QDomElement> items;
    const StoredContents stored = m_contents.value(call.account);
    // Contents saved against another fixture are ignored, since their indexes would point at the
    // wrong items.
    if (call.account.isEmpty() || !m_contents.contains(call.account) || !readItems(base, document, items)
        || stored.base != base || stored.active.size() != items.size())
        return {QStringLiteral("*")};
    const QList<int> order = stored.order;
    const QList<bool> active = stored.active;
    QStringList services;
    for (int index : order) {
        if (active.at(index))
            services.append(member(items.at(index), QStringLiteral("serviceId")).text().trimmed());
    }
    return services;
}

// Keeps the results whose servId is in `services` and puts them in that order. Text that does not
// parse or has no results element is returned as it is.
QByteArray WebServiceStandIn::filterSearch(const QByteArray& text, const QStringList& services) const
{
    if (services == QStringList{QStringLiteral("*")})
        return text;
    QDomDocument document;
    if (!document.setContent(text, false))
        return text;
    QDomElement results = findElement(document.documentElement(), QStringLiteral("results"));
    if (results.isNull())
        return text;
    QList<QDomElement> items;
    for (QDomElement item = results.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
        items.append(item);
    QList<QDomElement> kept;
    // The outer loop runs over the services, so results are grouped by service and keep their
    // order within one. Results of A, B, A with the services B, A become B, A, A.
    for (const QString& service : services) {
        for (const QDomElement& item : items) {
            if (member(item, QStringLiteral("servId")).text().trimmed() == service)
                kept.append(item);
        }
    }
    // With nothing to drop or move, the original bytes are returned and not written out again by
    // the XML classes.
    if (kept == items)
        return text;
    for (const QDomElement& item : items)
        results.removeChild(item);
    for (const QDomElement& item : kept)
        results.appendChild(item);
    // The array type states the number of items and has to follow the new count: "ns1:Result[3]"
    // with two results kept becomes "ns1:Result[2]". The attribute is a handle, so setValue()
    // changes the document.
    for (int i = 0; i < results.attributes().count(); ++i) {
        QDomAttr attribute = results.attributes().item(i).toAttr();
        if (attribute.name().endsWith(QLatin1String(":arrayType")))
            attribute.setValue(attribute.value().section(QLatin1Char('['), 0, 0)
                               + QStringLiteral("[%1]").arg(kept.size()));
    }
    return document.toByteArray(-1);
}

// Records the arguments as sent, and for names ending in "Token" also the decrypted text. A token
// that does not open gets no entry in openedTokens, so contains() there tells a bad token from an
// empty one.
void WebServiceStandIn::readArguments(const QDomElement& method, Call& call, RecordedRequest& record) const
{
    for (QDomElement argument = method.firstChildElement(); !argument.isNull();
         argument = argument.nextSiblingElement()) {
        const QString name = argument.localName().isEmpty() ? argument.tagName() : argument.localName();
        const QVariant value = readValue(argument);
        record.soapArguments.insert(name, value);
        if (name.endsWith(QLatin1String("Token"))) {
            QByteArray plain;
            if (m_cipher.open(argument.text().toLatin1(), plain))
                record.openedTokens.insert(name, QString::fromUtf8(plain));
        }
    }
    call.word = record.soapArguments.value(QStringLiteral("word")).toString();
}

// Collects file names from the most to the least specific and returns the first that reads as
// non-null. A fixture named by the behaviour comes first, but one that cannot be read falls
// through to the usual names. A null result makes answer() send a fault.
QByteArray WebServiceStandIn::fixtureFor(const Call& call) const
{
    QStringList names;
    if (!call.fixture.isEmpty())
        names << call.fixture;
    if (isSearch(call.method)) {
        // Words name fixture files: only plain lower-case letters do.
        const QString word = call.word.trimmed().toLower();
        if (QRegularExpression(QStringLiteral("^[a-z]{1,40}$")).match(word).hasMatch())
            names << QStringLiteral("search-%1.xml").arg(word);
        // The word " House " tries search-house.xml and then this one; a word with other
        // characters goes straight here.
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

// Works on its own copy of the text. Values that come from the request or from settings and could
// hold markup are escaped, as they land inside XML.
QByteArray WebServiceStandIn::fill(QByteArray text, const Call& call) const
{
    text.replace("{{method}}", call.method.toUtf8());
    text.replace("{{namespace}}", xmlEscape(call.ns));
    text.replace("{{outputCode}}", QByteArray::number(call.outputCode));
    text.replace("{{errorMsg}}", xmlEscape(call.errorMsg));
    text.replace("{{coverBase}}", xmlEscape(m_coverBase));
    text.replace("{{css}}", xmlEscape(call.css));
    static const QRegularExpression cover(QStringLiteral("\\{\\{cover:([A-Za-z0-9_./-]{1,60})\\}\\}"));
    if (text.contains("{{cover:")) {
        QString filled = QString::fromUtf8(text);
        QRegularExpressionMatch match;
        // With the cover base "B/" the mark {{cover:a.png}} becomes "B/a.png"; without a base it
        // becomes empty. Each round replaces the first mark left, so the loop ends when no mark
        // matches the pattern.
        while ((match = cover.match(filled)).hasMatch())
            filled.replace(match.capturedStart(), match.capturedLength(),
                           m_coverBase.isEmpty() ? QString() : QString::fromUtf8(xmlEscape(m_coverBase + match.captured(1))));
        text = filled.toUtf8();
    }
    // The {{email}} mark stands for the whole account block: a fixture that has {{name}} or
    // {{date}} but no {{email}} keeps those marks unfilled.
    if (text.contains("{{email}}")) {
        AccountInfo info = m_infos.value(call.account);
        // Until an account saves its details they are derived from its name: "ann@host" gives the
        // name "ann" and the whole text as e-mail.
        if (!m_infos.contains(call.account)) {
            info.name = call.account.section(QLatin1Char('@'), 0, 0);
            info.email = call.account;
        }
        text.replace("{{name}}", xmlEscape(info.name));
        text.replace("{{email}}", xmlEscape(info.email));
        text.replace("{{birthYear}}", xmlEscape(info.birthYear));
        text.replace("{{date}}", xmlEscape(info.date));
        text.replace("{{promotions}}", info.promotions ? "true" : "false");
    }
    // Sealed only where the mark occurs. An answer without a session carries a sealed empty token.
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
    // Parsed with namespace processing, unlike the fixtures, so that localName() and
    // namespaceURI() work whatever prefixes the client uses.
    if (request.method == "POST" && document.setContent(request.body, true)) {
        const QDomElement envelope = document.documentElement();
        const QDomElement body = envelope.firstChildElement();
        QDomElement bodyElement = body;
        // A SOAP header may come before the body, so siblings are skipped until the Body element.
        while (!bodyElement.isNull() && bodyElement.localName() != QLatin1String("Body"))
            bodyElement = bodyElement.nextSiblingElement();
        if (envelope.namespaceURI() == kSoapEnvelope && !bodyElement.isNull())
            method = firstChildElement(bodyElement);
    }
    // A request without a usable method and a fault asked for by the behaviour share this exit.
    // The method is still recorded if there is one, so a test can see what was called. No
    // arguments are read and no state changes.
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
    // A method sent to the wrong service is refused like an unknown one, before its arguments are
    // read.
    if (servicePath(call.method) != QString::fromLatin1(request.path)) {
        // The service at that path has no such procedure.
        response.status = 500;
        call.errorMsg = QStringLiteral("Procedure '%1' not present").arg(call.method);
        response.body = fill(FixtureStore::read(QStringLiteral("fault.xml")), call);
        return;
    }

    // Held from here to the end apart from the call of openSession(), so one request sees and
    // changes the state as a unit.
    QMutexLocker lock(&m_mutex);
    readArguments(method, call, record);
    call.css = resultStyle(record.soapArguments.value(QStringLiteral("preferences")));

    if (isLogin(call.method)) {
        const QJsonObject credentials =
            QJsonDocument::fromJson(record.openedTokens.value(QStringLiteral("authenticationToken")).toString().toUtf8())
                .object();
        if (checkLogin(credentials, record.openedTokens.contains(QStringLiteral("authenticationToken")))) {
            const QString user = accountName(credentials.value(QStringLiteral("un")).toString());
            // openSession() locks m_mutex itself, so the lock is given up for that call. Another
            // thread may change the state in between; nothing looked up before is used again after
            // it.
            lock.unlock();
            call.session = openSession(user);
            lock.relock();
        } else {
            call.outputCode = LoginFailed;
            call.errorMsg = QStringLiteral("Invalid user or password");
        }
    } else if (record.soapArguments.contains(QStringLiteral("sessionToken"))) {
        // A token that did not open reads as empty text here. No session has an empty token, so it
        // is answered as expired.
        const QString session = record.openedTokens.value(QStringLiteral("sessionToken")).toString();
        if (behaviour.expireSession || !m_sessions.contains(session)) {
            call.outputCode = SessionExpired;
            call.errorMsg = QStringLiteral("Session expired");
        } else {
            call.session = session;
            call.account = m_sessions.value(session);
            // The account was noted above, so it is still known to the rest of this request after
            // its session has ended.
            if (call.method == QLatin1String("logoutWS"))
                m_sessions.remove(session);
        }
    }
    // Three sources set the code, the later one winning: the checks above, setOutputCode() and the
    // behaviour. A forced zero also overrides a failed check, but it does not supply a session. A
    // forced error does not take back a session opened by a login.
    if (m_outputCodes.contains(call.method))
        call.outputCode = m_outputCodes.value(call.method);
    if (behaviour.outputCode)
        call.outputCode = *behaviour.outputCode;
    // A message from the checks above is kept even when the code was replaced; only a missing one
    // is made up, such as "Error 7".
    if (call.outputCode != 0 && call.errorMsg.isEmpty())
        call.errorMsg = QStringLiteral("Error %1").arg(call.outputCode);

    // Contents are saved only when the client will get this success as it stands; otherwise the
    // service would hold a change that the client takes for failed.
    if (call.method == QLatin1String("updateContents") && call.outputCode == 0 && answersAsIs(behaviour)) {
        QString error;
        if (!updateContents(call, record, error)) {
            call.outputCode = ContentsRejected;
            call.errorMsg = error;
        }
    }

    // Worked out after updateContents(), which may have set an error code. The two methods below
    // are never the same request, so one value serves both.
    const bool changesState = call.outputCode == 0 && answersAsIs(behaviour);
    if (call.method == QLatin1String("changePassword") && changesState) {
        QString error;
        if (!changePassword(record, error)) {
            call.outputCode = LoginFailed;
            call.errorMsg = error;
        }
    }
    if (call.method == QLatin1String("saveInfo") && changesState) {
        QString error;
        if (!saveInfo(call, record, error)) {
            call.outputCode = ContentsRejected;
            call.errorMsg = error;
        }
    }

    QByteArray text;
    // A fixture named by the behaviour wins over the saved contents.
    if (call.method == QLatin1String("getContents") && call.fixture.isEmpty())
        text = storedContentsAnswer(call);
    if (text.isNull())
        text = fixtureFor(call);
    // The method has a path but no readable fixture.
    if (text.isNull()) {
        response.status = 500;
        call.errorMsg = QStringLiteral("Unknown method");
        text = FixtureStore::read(QStringLiteral("fault.xml"));
    }
    response.body = fill(text, call);
    // Filtered after fill(), on the finished text. Errors, faults and answers from a fixture named
    // by the behaviour go out unfiltered.
    if (isSearch(call.method) && call.outputCode == 0 && call.fixture.isEmpty() && response.status == 200)
        response.body = filterSearch(response.body, searchedServices(call, record));
}
