/*
 * Checks the calls that page scripts make and passes them on to the target by slot name. A slot
 * with arguments first lets accept() test their size, the two that take an address then test the
 * URL, and forward() submits a closure to m_gate under a kind. The closures capture copies, since
 * the arguments are references that may be gone when the call runs. Names and argument types are
 * matched at run time, so a slot renamed or retyped in the target still compiles here but is no
 * longer reached.
 */
#include "mainwindow/ScriptBridge.h"

#include "log/AppLog.h"

#include <QEvent>
#include <QUrl>
#include <QWebFrame>

ScriptBridge::ScriptBridge(QObject* target, QObject* parent)
    : QObject(parent), m_target(target)
{
}

bool ScriptBridge::isTrustedPage(const QUrl& url)
{
    // QUrl stores the scheme in lower case, so an exact comparison is enough.
    return url.isValid() && url.scheme() == QLatin1String("qrc");
}

bool ScriptBridge::addToFrame(QWebFrame* frame)
{
    if (!frame || !isTrustedPage(frame->url()))
        return false;
    // With QtOwnership the script engine never deletes this object, which lets one bridge be added
    // again and again.
    frame->addToJavaScriptWindowObject(QStringLiteral("mainWindow"), this, QWebFrame::QtOwnership);
    return true;
}

bool ScriptBridge::isAllowedBrowserUrl(const QString& url)
{
    // StrictMode makes a malformed address invalid instead of repairing it. The host test also
    // refuses addresses such as "http:page", which parse but name no server.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool ScriptBridge::isAllowedSoundUrl(const QString& url)
{
    if (isAllowedBrowserUrl(url))
        return true;
    // A resource address such as "qrc:/a.wav" has no host and so fails the browser test; here it
    // needs a path instead.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("qrc") && !parsed.path().isEmpty();
}

bool ScriptBridge::event(QEvent* event)
{
    // A page may call the inherited deleteLater(); the window owns this object.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

bool ScriptBridge::accept(const char* slot, std::initializer_list<const QString*> texts,
                          const QStringList* list) const
{
    // Both limits are inclusive: 256 services pass and 257 do not; a text may have 65536 UTF-16
    // units. A list that is too long fails here, before its items are walked.
    bool ok = !list || list->size() <= maxServices;
    for (const QString* text : texts)
        ok = ok && text->size() <= maxTextChars;
    if (ok && list) {
        for (const QString& item : *list)
            ok = ok && item.size() <= maxTextChars;
    }
    // The log gets the slot's name only, not the oversized text.
    if (!ok)
        AppLog::instance()->system()->warn("Page call %1 dropped: argument too long", QString::fromLatin1(slot));
    return ok;
}

void ScriptBridge::forward(const QString& kind, std::function<void(QObject*)> call)
{
    // The closure holds a guarded pointer, which turns null if the target is destroyed while the
    // call waits; the call then does nothing.
    QPointer<QObject> target = m_target;
    m_gate.submit(kind, [target, call] {
        if (target)
            call(target.data());
    });
}

void ScriptBridge::forward(const char* slot)
{
    // The closure keeps the bare pointer, so the name must be a string literal or live as long. It
    // also serves as the kind, so different notices do not share one.
    forward(QString::fromLatin1(slot), [slot](QObject* target) { QMetaObject::invokeMethod(target, slot); });
}

namespace {

// Shared by the five slots that capture or search; a separate kind for one of them would let two
// searches wait together.
const QString searchKind = QStringLiteral("search");

}  // namespace

void ScriptBridge::slotJSCaptureText(const QString& word, const QString& context, bool selected)
{
    if (accept("slotJSCaptureText", { &word, &context }))
        forward(searchKind, [word, context, selected](QObject* target) {
            // Each Q_ARG type must be spelled as in the target's slot, or invokeMethod finds no
            // match and returns false, which is ignored here.
            QMetaObject::invokeMethod(target, "slotJSCaptureText", Q_ARG(QString, word), Q_ARG(QString, context),
                                      Q_ARG(bool, selected));
        });
}

void ScriptBridge::slotJSOpenBrowser(const QString& url)
{
    // The length is tested first, so that only bounded text is parsed as a URL.
    if (!accept("slotJSOpenBrowser", { &url }))
        return;
    if (!isAllowedBrowserUrl(url)) {
        AppLog::instance()->system()->warn("Page asked to open a refused address");
        return;
    }
    forward(QStringLiteral("browser"),
            [url](QObject* target) { QMetaObject::invokeMethod(target, "slotJSOpenBrowser", Q_ARG(QString, url)); });
}

void ScriptBridge::slotJSSearchNoDelay(const QString& word, const QString& context)
{
    if (accept("slotJSSearchNoDelay", { &word, &context }))
        forward(searchKind, [word, context](QObject* target) {
            QMetaObject::invokeMethod(target, "slotJSSearchNoDelay", Q_ARG(QString, word), Q_ARG(QString, context));
        });
}

void ScriptBridge::slotJSSearchInServices(const QString& word, const QString& context, const QStringList& services)
{
    // The list goes in by address, and each of its items has the same length limit as the word and
    // the context.
    if (accept("slotJSSearchInServices", { &word, &context }, &services))
        forward(searchKind, [word, context, services](QObject* target) {
            QMetaObject::invokeMethod(target, "slotJSSearchInServices", Q_ARG(QString, word), Q_ARG(QString, context),
                                      Q_ARG(QStringList, services));
        });
}

void ScriptBridge::slotJSSearchInSelectedServices(const QString& word, const QString& context,
                                                  const QStringList& services)
{
    if (accept("slotJSSearchInSelectedServices", { &word, &context }, &services))
        forward(searchKind, [word, context, services](QObject* target) {
            QMetaObject::invokeMethod(target, "slotJSSearchInSelectedServices", Q_ARG(QString, word),
                                      Q_ARG(QString, context), Q_ARG(QStringList, services));
        });
}

void ScriptBridge::slotJSActivateServiceAndSearch(const QString& word, const QString& context,
                                                  const QString& serviceId)
{
    if (accept("slotJSActivateServiceAndSearch", { &word, &context, &serviceId }))
        forward(searchKind, [word, context, serviceId](QObject* target) {
            QMetaObject::invokeMethod(target, "slotJSActivateServiceAndSearch", Q_ARG(QString, word),
                                      Q_ARG(QString, context), Q_ARG(QString, serviceId));
        });
}

// These notices carry no arguments, so they skip accept().
void ScriptBridge::slotJSGoogleTranslateOk() { forward("slotJSGoogleTranslateOk"); }
void ScriptBridge::slotJSGoogleTranslateError() { forward("slotJSGoogleTranslateError"); }
void ScriptBridge::slotJSGoogleTranslateTimeOut() { forward("slotJSGoogleTranslateTimeOut"); }
void ScriptBridge::slotJSGoogleTranslateDailyLimitExceeded() { forward("slotJSGoogleTranslateDailyLimitExceeded"); }
void ScriptBridge::slotJSGoogleDefineResultsFound() { forward("slotJSGoogleDefineResultsFound"); }
void ScriptBridge::slotJSGoogleDefineNoResultsFound() { forward("slotJSGoogleDefineNoResultsFound"); }

void ScriptBridge::slotJSTTS(const QString& text)
{
    // Speech and sounds have different kinds, so one of each can wait at the same time.
    if (accept("slotJSTTS", { &text }))
        forward(QStringLiteral("speech"),
                [text](QObject* target) { QMetaObject::invokeMethod(target, "slotJSTTS", Q_ARG(QString, text)); });
}

void ScriptBridge::slotJSPlaySound(const QString& url)
{
    if (!accept("slotJSPlaySound", { &url }))
        return;
    // Wider than the browser's test: "qrc:/a.wav" passes here but is refused by slotJSOpenBrowser.
    if (!isAllowedSoundUrl(url)) {
        AppLog::instance()->system()->warn("Page asked to play a refused address");
        return;
    }
    forward(QStringLiteral("sound"),
            [url](QObject* target) { QMetaObject::invokeMethod(target, "slotJSPlaySound", Q_ARG(QString, url)); });
}

// The meta-object stays in this object: programs without WebKit link none of it.
#include "moc_ScriptBridge.cpp"
