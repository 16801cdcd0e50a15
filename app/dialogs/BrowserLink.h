#pragma once

class QUrl;
class QWidget;

// Opens a web address in the desktop's browser. Where no browser opens, the
// address is shown in a message over `parent` from which the user can copy
// it, so that a link never does nothing visible: once for each time it is
// asked, never a second message over one still open.
class BrowserLink
{
public:
    // False when the opener refused at once; an opener that fails a moment
    // later (the desktop's helper found no browser) brings the message then.
    static bool open(const QUrl& url, QWidget* parent);
};
