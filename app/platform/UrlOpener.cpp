#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

UrlOpener* UrlOpener::instance()
{
    static DesktopUrlOpener desktop;
    return installedOr(&desktop);
}
