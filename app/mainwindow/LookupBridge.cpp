/*
 * Passes calls from a look-up page's script on to the window object. Each call is packed as a
 * closure and submitted to the gate under a key, and the closure invokes the target's slot by name
 * when it runs. Definition reports also carry a request number, so that late ones can be told
 * apart.
 */
#include "mainwindow/LookupBridge.h"

#include "log/AppLog.h"
#include "mainwindow/ScriptBridge.h"

#include <QEvent>
#include <QWebFrame>

LookupBridge::LookupBridge(QObject* target, const QString& lookup, QObject* parent)
    : QObject(parent), m_target(target), m_lookup(lookup)
{
}

bool LookupBridge::addToFrame(QWebFrame* frame)
{
    if (!frame || !ScriptBridge::isTrustedPage(frame->url()))
        return false;
    // Qt ownership keeps the script engine from deleting the object when it collects garbage.
    frame->addToJavaScriptWindowObject(QStringLiteral("mainWindow"), this, QWebFrame::QtOwnership);
    return true;
}

bool LookupBridge::event(QEvent* event)
{
    // A page may call the inherited deleteLater(); the window owns this object.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

void LookupBridge::forward(const char* slot)
{
    // From the event loop: a report never re-enters the window while the
    // page's script is still running inside a call the window made.
    QPointer<QObject> target = m_target;
    // The guarded pointer turns null if the window goes first. The slot name is kept as a bare
    // pointer, so callers must pass string literals.
    m_gate.submit(QString::fromLatin1(slot), [target, slot] {
        if (target)
            QMetaObject::invokeMethod(target, slot);
    });
}

void LookupBridge::forwardDefinitionReport(const char* slot)
{
    // The number is taken now and compared when the closure runs: a report made under request 3 is
    // dropped if newDefinitionAsked() has raised it to 4 by then.
    const quint64 request = m_definitionRequest;
    m_gate.submit(QString::fromLatin1(slot), [this, slot, request] {
        if (request == m_definitionRequest && m_target)
            QMetaObject::invokeMethod(m_target, slot);
    });
}

void LookupBridge::slotJSCaptureText(const QString& word, const QString& context, bool selected)
{
    // Checked before anything is queued, so that oversized text is not held; a text of exactly the
    // limit passes.
    if (word.size() > ScriptBridge::maxTextChars || context.size() > ScriptBridge::maxTextChars) {
        AppLog::instance()->system()->warn("Page call slotJSCaptureText dropped: argument too long");
        return;
    }
    QPointer<QObject> target = m_target;
    const QString lookup = m_lookup;
    m_gate.submit(QStringLiteral("search"), [target, word, context, selected, lookup] {
        if (target)
            QMetaObject::invokeMethod(target, "searchAskedByLookup", Q_ARG(QString, word), Q_ARG(QString, context),
                                      Q_ARG(bool, selected), Q_ARG(QString, lookup));
    });
}

// The names are looked up at run time, so a slot renamed in the target still compiles here but is
// no longer called.
void LookupBridge::slotJSGoogleTranslateOk() { forward("slotJSGoogleTranslateOk"); }
void LookupBridge::slotJSGoogleTranslateError() { forward("slotJSGoogleTranslateError"); }
void LookupBridge::slotJSGoogleTranslateTimeOut() { forward("slotJSGoogleTranslateTimeOut"); }
void LookupBridge::slotJSGoogleTranslateDailyLimitExceeded() { forward("slotJSGoogleTranslateDailyLimitExceeded"); }
void LookupBridge::slotJSGoogleDefineResultsFound() { forwardDefinitionReport("slotJSGoogleDefineResultsFound"); }
void LookupBridge::slotJSGoogleDefineNoResultsFound() { forwardDefinitionReport("slotJSGoogleDefineNoResultsFound"); }
void LookupBridge::slotJSGoogleDefineError() { forwardDefinitionReport("slotJSGoogleDefineError"); }

// The meta-object stays in this object: programs without WebKit link none of it.
#include "moc_LookupBridge.cpp"
