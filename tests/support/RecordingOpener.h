#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include "platform/UrlOpener.h"

// Stands in for the browser while it lives: records every address the
// program would open and answers as a browser that opens (or not).
class RecordingOpener : public UrlOpener
{
public:
    explicit RecordingOpener(bool opens = true)
        : m_opens(opens)
        , m_previous(UrlOpener::install(this))
    {
    }
    ~RecordingOpener() override { UrlOpener::install(m_previous); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    bool openUrl(const QUrl& url) override
    {
        urls << url;
        opened << url.toString();
        return m_opens;
    }

    QList<QUrl> urls;
    QStringList opened;   // as the user would read them

private:
    bool m_opens;
    UrlOpener* m_previous;
};
