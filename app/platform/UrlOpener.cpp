#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

UrlOpener* installedOpener = nullptr;

} // namespace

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
