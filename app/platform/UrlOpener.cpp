/*
 * Supplies the desktop opener, built at the first instance() call, and a watched open that ignores
 * its callback.
 */
#include "platform/UrlOpener.h"

#include "platform/DesktopUrlOpener.h"

bool UrlOpener::openUrlWatched(const QUrl& url, const std::function<void()>&)
{
    return openUrl(url);
}

UrlOpener* UrlOpener::instance()
{
    static DesktopUrlOpener desktop;
    return installedOr(&desktop);
}
