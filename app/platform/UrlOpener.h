#pragma once

#include <functional>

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
    // As openUrl; an opener that learns only afterwards that nothing opened
    // (the desktop's helper ended in an error) calls `failed` then, on the
    // GUI thread. By default the answer of openUrl is all there is.
    virtual bool openUrlWatched(const QUrl& url, const std::function<void()>& failed);

    // The installed opener, or the desktop's when none is installed.
    static UrlOpener* instance();
};
