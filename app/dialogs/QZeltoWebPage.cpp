#include "dialogs/QZeltoWebPage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QWebFrame>
#include <QWebSettings>

#include "dialogs/BrowserLink.h"
#include "log/AppLog.h"
#include "pageguard/PageScriptGuard.h"
#include "pageguard/PluginsOff.h"
#include "pageguard/ScriptTimeLimit.h"
#include "pageguard/UserClick.h"
#include "services/PageNetworkAccess.h"
#include "services/ProxyManager.h"

namespace {

// Put in each frame before its own scripts. No page the views show needs
// these: a worker runs a page's script on a thread of its own, out of
// reach of the bound on one run and of an outside page's guard, and lives
// on after the page's scripts are stopped; a page's own style-sheet
// transform runs unbounded. They are made constants that hold nothing,
// which a page can neither replace nor remove.
const char kEnginePartsOff[] = R"JS((function () {
  var names = ['Worker', 'SharedWorker', 'XSLTProcessor'];
  var none = { value: undefined, writable: false, configurable: false, enumerable: false };
  for (var i = 0; i < names.length; ++i) {
    for (var holder = window; holder; holder = Object.getPrototypeOf(holder)) {
      try {
        if (holder === window || Object.prototype.hasOwnProperty.call(holder, names[i]))
          Object.defineProperty(holder, names[i], none);
      } catch (e) {}
    }
  }
})();)JS";

void withoutUnneededParts(QWebFrame* frame)
{
    QPointer<QWebFrame> watched(frame);
    QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared, frame, [watched] {
        if (watched)
            watched->evaluateJavaScript(QString::fromLatin1(kEnginePartsOff));
    });
}

// The bound, and the plugins off, before the engine starts with this page.
QObject* withScriptTimeLimit(QObject* parent)
{
    ScriptTimeLimit::install();
    PluginsOff::install();
    return parent;
}

}  // namespace

QZeltoWebPage::QZeltoWebPage(QObject* parent)
    : QWebPage(withScriptTimeLimit(parent))
{
    auto* access = new PageNetworkAccess(this);
    setNetworkAccessManager(access);
    connect(mainFrame(), &QWebFrame::loadStarted, access, &PageNetworkAccess::startDocument);
    ProxyManager::applyToNetworkManager(networkAccessManager());
    for (QWebSettings::WebAttribute unneeded :
         { QWebSettings::WebGLEnabled, QWebSettings::WebAudioEnabled, QWebSettings::NotificationsEnabled })
        settings()->setAttribute(unneeded, false);
    settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    withoutUnneededParts(mainFrame());
    connect(this, &QWebPage::frameCreated, this, &withoutUnneededParts);
    // The engine's work while a page of the program's own loads is that page's.
    connect(this, &QWebPage::loadStarted, this, [this] { PageScriptGuard::ownPageLoading(this, true); });
    connect(this, &QWebPage::loadFinished, this, [this] { PageScriptGuard::ownPageLoading(this, false); });
    connect(this, &QWebPage::loadStarted, this, [this] {
        m_dialogLogged = false;
        m_scriptClickLogged = false;
    });
}

QZeltoWebPage::~QZeltoWebPage()
{
    PageScriptGuard::ownPageLoading(this, false);
}

PageScriptGuard* QZeltoWebPage::guardOutsideScripts()
{
    if (!m_guard)
        m_guard = new PageScriptGuard(this);
    return m_guard;
}

bool QZeltoWebPage::shouldInterruptJavaScript()
{
    return true;
}

void QZeltoWebPage::setFailedLoadPage(std::function<QString()> page)
{
    failedLoadPage = std::move(page);
}

bool QZeltoWebPage::supportsExtension(Extension extension) const
{
    if (extension == ErrorPageExtension && failedLoadPage)
        return true;
    return QWebPage::supportsExtension(extension);
}

bool QZeltoWebPage::extension(Extension extension, const ExtensionOption* option, ExtensionReturn* output)
{
    if (extension == ErrorPageExtension && failedLoadPage && option && output) {
        const auto* failure = static_cast<const ErrorPageExtensionOption*>(option);
        AppLog::instance()->system()->warn("Unable to load %1: %2", failure->url.toString(), failure->errorString);
        auto* page = static_cast<ErrorPageExtensionReturn*>(output);
        page->contentType = QStringLiteral("text/html");
        page->encoding = QStringLiteral("UTF-8");
        page->content = failedLoadPage().toUtf8();
        return true;
    }
    return QWebPage::extension(extension, option, output);
}

bool QZeltoWebPage::event(QEvent* event)
{
    // Only what the window system brings is the user's: the engine follows
    // a link on the release of a click, or on a key, while handling it.
    bool byUser = false;
    if (event->spontaneous()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_userPressed = true;
            break;
        case QEvent::MouseButtonRelease:
            byUser = m_userPressed;
            m_userPressed = false;
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            byUser = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
            break;
        }
        default:
            break;
        }
    }
    const UserClick::Handling handling(byUser);
    return QWebPage::event(event);
}

bool QZeltoWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    if (type == NavigationTypeLinkClicked && linkDelegationPolicy() == DelegateAllLinks) {
        const QUrl url = request.url();
        // Links ending in "#" only run a page script; the page keeps them.
        if (!url.toString().endsWith(QLatin1Char('#'))) {
            // A link a script clicks (element.click(), a timer's or a
            // handler's second) opens nothing and leaves nothing.
            if (!UserClick::take()) {
                if (!m_scriptClickLogged)
                    AppLog::instance()->system()->info("The page %1 followed a link without the user's click: "
                                                       "it is not opened",
                                                       (frame ? frame : mainFrame())->url().toString());
                m_scriptClickLogged = true;
                return false;
            }
            const QString scheme = url.scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                BrowserLink::open(url, view());
            emit linkClicked(url);
            return false;
        }
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

void QZeltoWebPage::javaScriptConsoleMessage(const QString& message, int lineNumber, const QString& sourceID)
{
    if (!PageScriptGuard::consoleMark(this, message))
        QWebPage::javaScriptConsoleMessage(message, lineNumber, sourceID);
}

QWebPage* QZeltoWebPage::createWindow(WebWindowType)
{
    dialogNotShown(mainFrame(), "a new window");
    return nullptr;
}

void QZeltoWebPage::javaScriptAlert(QWebFrame* frame, const QString&)
{
    dialogNotShown(frame, "alert");
}

bool QZeltoWebPage::javaScriptConfirm(QWebFrame* frame, const QString&)
{
    dialogNotShown(frame, "confirm");
    return true;
}

bool QZeltoWebPage::javaScriptPrompt(QWebFrame* frame, const QString&, const QString&, QString*)
{
    dialogNotShown(frame, "prompt");
    return false;
}

void QZeltoWebPage::dialogNotShown(QWebFrame* frame, const char* kind)
{
    if (m_dialogLogged)
        return;
    m_dialogLogged = true;
    // The page's own text stays out of the log.
    AppLog::instance()->system()->info("The page %1 asked for %2: it is not shown",
                                       (frame ? frame : mainFrame())->url().toString(), QLatin1String(kind));
}

// Kept in this object, so that programs that use no web view need no WebKit.
#include "moc_QZeltoWebPage.cpp"
