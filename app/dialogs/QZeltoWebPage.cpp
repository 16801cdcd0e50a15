#include "dialogs/QZeltoWebPage.h"

#include <QNetworkRequest>
#include <QUrl>

#include "platform/UrlOpener.h"
#include "services/ProxyManager.h"

QZeltoWebPage::QZeltoWebPage(QObject* parent)
    : QWebPage(parent)
{
    ProxyManager::applyToNetworkManager(networkAccessManager());
}

bool QZeltoWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    if (type == NavigationTypeLinkClicked && linkDelegationPolicy() == DelegateAllLinks) {
        const QUrl url = request.url();
        // Links ending in "#" only run a page script; the page keeps them.
        if (!url.toString().endsWith(QLatin1Char('#'))) {
            const QString scheme = url.scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                UrlOpener::instance()->openUrl(url);
            emit linkClicked(url);
            return false;
        }
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

// Kept in this object, so that programs that use no web view need no WebKit.
#include "moc_QZeltoWebPage.cpp"
