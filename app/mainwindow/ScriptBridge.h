#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "mainwindow/PageCallGate.h"

class QUrl;
class QWebFrame;

// The object that result and look-up pages know as "mainWindow". Its public
// slots are exactly the calls the page scripts make; each forwards to the
// slot of the same name and signature on the target (the main window), so
// that nothing else of the window can be reached from a page.
//
// Texts and lists from a page are bounded: a call with a longer text or list
// is dropped. A page cannot delete the object (deleteLater is ignored).
// Calls reach the target from the event loop through a PageCallGate: at
// most one search (capture or search of any kind) waits, and one of each
// other call; a flood of calls does one thing.
class ScriptBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxTextChars = 64 * 1024;
    static constexpr int maxServices = 256;

    explicit ScriptBridge(QObject* target, QObject* parent = nullptr);

    // Whether a page loaded from this address may have the bridge: only the
    // program's own pages (the resource tree) may.
    static bool isTrustedPage(const QUrl& url);
    // Adds this object to the frame's scripts as "mainWindow" when the frame
    // shows one of the program's own pages; answers whether it did. Called
    // whenever the frame clears its script window object.
    bool addToFrame(QWebFrame* frame);
    // Whether a page may hand over this address for a sound (http, https or
    // the program's own resources) or for the browser (http or https).
    static bool isAllowedSoundUrl(const QString& url);
    static bool isAllowedBrowserUrl(const QString& url);

public slots:
    void slotJSCaptureText(const QString& word, const QString& context, bool selected);
    void slotJSOpenBrowser(const QString& url);
    void slotJSSearchNoDelay(const QString& word, const QString& context);
    void slotJSSearchInServices(const QString& word, const QString& context, const QStringList& services);
    void slotJSSearchInSelectedServices(const QString& word, const QString& context, const QStringList& services);
    void slotJSActivateServiceAndSearch(const QString& word, const QString& context, const QString& serviceId);
    void slotJSGoogleTranslateOk();
    void slotJSGoogleTranslateError();
    void slotJSGoogleTranslateTimeOut();
    void slotJSGoogleTranslateDailyLimitExceeded();
    void slotJSGoogleDefineResultsFound();
    void slotJSGoogleDefineNoResultsFound();
    void slotJSTTS(const QString& text);
    void slotJSPlaySound(const QString& url);

protected:
    bool event(QEvent* event) override;

private:
    bool accept(const char* slot, std::initializer_list<const QString*> texts,
                const QStringList* list = nullptr) const;
    // Runs `call` with the target from the event loop, as the waiting call
    // of its kind.
    void forward(const QString& kind, std::function<void(QObject*)> call);
    void forward(const char* slot);

    QPointer<QObject> m_target;
    PageCallGate m_gate;
};
