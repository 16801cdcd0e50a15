#pragma once

#include "platform/UrlOpener.h"

// The desktop's opener: xdg-open, started with the address as its one
// argument (no shell) and watched for its exit status, so that an opener
// that finds no browser ("no method available", status 3) is told to the
// caller. Where xdg-open is not installed, Qt's desktop services.
class DesktopUrlOpener : public UrlOpener
{
public:
    // A helper still running after `watchMsecs` has handed the address on
    // (it waits for the browser it started): its end is not reported.
    explicit DesktopUrlOpener(int watchMsecs = 30000);

    bool openUrl(const QUrl& url) override;
    bool openUrlWatched(const QUrl& url, const std::function<void()>& failed) override;

private:
    int m_watchMsecs;
};
