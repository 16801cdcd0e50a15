#pragma once

#include "platform/Installable.h"

class QUrl;

// Opens an address with the desktop's default handler (the browser for web
// addresses); never through a shell command line. Tests install their own
// opener to record what would have been opened.
class UrlOpener : public Installable<UrlOpener>
{
public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QUrl& url) = 0;

    // The installed opener, or the desktop's when none is installed.
    static UrlOpener* instance();
};
