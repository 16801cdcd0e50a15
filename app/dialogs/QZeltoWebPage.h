#pragma once

#include <QWebPage>

#include <functional>

class PageScriptGuard;
class QNetworkRequest;
class QWebFrame;

// The page of the program's web views. With the policy that delegates all
// links, a clicked http(s) link opens in the system browser (through the
// platform's URL opener) and the page itself never leaves its content.
// What it loads goes through the program's own network access
// (PageNetworkAccess), and its scripts run under ScriptTimeLimit; a page
// that runs scripts from outside is guarded as well (PageScriptGuard). No
// page gets a plugin (PluginsOff), and none opens a window of the program's:
// the engine's dialogs (alert, confirm, prompt, the question a page asks
// as it unloads) are not shown, and a new window is never made.
class QZeltoWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit QZeltoWebPage(QObject* parent = nullptr);
    ~QZeltoWebPage() override;

    // Holds the page's scripts to the budgets of outside pages; made once.
    PageScriptGuard* guardOutsideScripts();
    PageScriptGuard* scriptGuard() const { return m_guard; }

    // Where a load fails, the frame shows the page this makes (when it
    // fails, so that it speaks the interface language of that moment)
    // instead of the web engine's own error page.
    void setFailedLoadPage(std::function<QString()> page);

    bool supportsExtension(Extension extension) const override;
    bool extension(Extension extension, const ExtensionOption* option, ExtensionReturn* output) override;
    // Should the engine ever ask, a script that runs that long is stopped.
    bool shouldInterruptJavaScript() override;
    // The user's clicks and keys are marked for the link they may open.
    bool event(QEvent* event) override;

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
    QWebPage* createWindow(WebWindowType type) override;
    void javaScriptAlert(QWebFrame* frame, const QString& message) override;
    // Answered yes, so that the question a page asks as it unloads never
    // keeps it (the advert is loaded again at each search).
    bool javaScriptConfirm(QWebFrame* frame, const QString& message) override;
    // Answered as if cancelled.
    bool javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& defaultValue,
                          QString* result) override;
    // A guarded frame marks its work here (PageScriptGuard).
    void javaScriptConsoleMessage(const QString& message, int lineNumber, const QString& sourceID) override;

private:
    void dialogNotShown(QWebFrame* frame, const char* kind);

    std::function<QString()> failedLoadPage;
    PageScriptGuard* m_guard = nullptr;
    // One log line a load, however many a page asks for.
    bool m_dialogLogged = false;
    // A mouse button the user pressed on the page, not yet released.
    bool m_userPressed = false;
    // One log line a load for the links a page's script clicks.
    bool m_scriptClickLogged = false;
};
