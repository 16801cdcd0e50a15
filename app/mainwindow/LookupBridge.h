#pragma once

#include <QObject>
#include <QPointer>

#include "mainwindow/PageCallGate.h"

class QWebFrame;

// The object that the look-up pages know as "mainWindow". Those pages run
// scripts of outside services, so it offers only the look-ups' own reports
// (translation and definition outcomes) and the double-click search of a
// word; none of the result pages' other calls (searches in services,
// speech, sounds, the browser) can be reached from them. Its calls wait in
// a PageCallGate: a flood of them does one thing of each kind. Each look-up
// page has a bridge of its own, so that the window knows which page asked
// for a search and does not run that page's look-up again for its answer.
class LookupBridge : public QObject
{
    Q_OBJECT

public:
    // `lookup` names the page (its template's name) in the searches it asks for.
    LookupBridge(QObject* target, const QString& lookup, QObject* parent = nullptr);

    // Adds this object to the frame as "mainWindow" when the frame shows one
    // of the program's own pages; answers whether it did.
    bool addToFrame(QWebFrame* frame);

    // The window asks the definition page for another word: the page's
    // reports still on their way belong to the earlier word and are dropped.
    void newDefinitionAsked() { ++m_definitionRequest; }

public slots:
    void slotJSCaptureText(const QString& word, const QString& context, bool selected);
    void slotJSGoogleTranslateOk();
    void slotJSGoogleTranslateError();
    void slotJSGoogleTranslateTimeOut();
    void slotJSGoogleTranslateDailyLimitExceeded();
    void slotJSGoogleDefineResultsFound();
    void slotJSGoogleDefineNoResultsFound();
    void slotJSGoogleDefineError();

protected:
    bool event(QEvent* event) override;

private:
    void forward(const char* slot);
    void forwardDefinitionReport(const char* slot);

    QPointer<QObject> m_target;
    QString m_lookup;
    quint64 m_definitionRequest = 0;
    PageCallGate m_gate;
};
