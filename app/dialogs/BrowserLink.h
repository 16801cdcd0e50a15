#pragma once

class QUrl;
class QWidget;

// Opens a web address in the desktop's browser. Where no browser opens, the
// address is shown in a message over `parent` from which the user can copy
// it, so that a link never does nothing visible.
class BrowserLink
{
public:
    static bool open(const QUrl& url, QWidget* parent);
};
