#pragma once

// The user's own click on a web page: a mouse button pressed and released
// on it, or Return, Enter or Space pressed in it, while the page handles
// that event. A page's script can click its own links (element.click())
// as often as it likes, but makes no event of the window system's; what
// opens the browser for a page takes one of these first, so that one click
// of the user's opens one address at most. GUI thread only.
class UserClick
{
public:
    // For the time the page handles one event of the user's (or of none:
    // `byUser` false, so that nothing within it counts as the user's).
    class Handling
    {
    public:
        explicit Handling(bool byUser);
        ~Handling();
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;

    private:
        bool m_before;
        unsigned long long m_takenBefore;
    };

    // True for the first caller while a click of the user's is handled;
    // false for every later one, and outside such a click.
    static bool take();
};
