#include "platform/UrlOpener.h"

#include "platform/DesktopUrlOpener.h"

namespace {

UrlOpener* installedOpener = nullptr;

} // namespace

bool UrlOpener::openUrlWatched(const QUrl& url, const std::function<void()>&)
{
    return openUrl(url);
}

UrlOpener* UrlOpener::instance()
{
    static DesktopUrlOpener desktop;
    return installedOpener ? installedOpener : &desktop;
}

UrlOpener* UrlOpener::install(UrlOpener* opener)
{
    UrlOpener* previous = installedOpener;
    installedOpener = opener;
    return previous;
}
