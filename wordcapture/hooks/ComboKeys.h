#pragma once

#include <X11/Xlib.h>

#include <vector>

// The combination's keys as the keyboard map of the moment gives them: the
// key codes that produce the combination's key symbols, the modifier bits
// those keys set, and the lock modifiers (Caps Lock, Num Lock, Scroll Lock)
// that a click may carry besides. Read fresh from the server each time, so a
// changed map (another layout, a new modifier map) is followed.
class ComboKeys
{
public:
    // Reads the map for these key symbols.
    void read(Display* d, const std::vector<KeySym>& syms);

    bool isKey(int keycode) const;
    const std::vector<KeyCode>& keys() const { return m_keys; }
    unsigned int modifier() const { return m_modifier; }
    // Each lock modifier on its own; none of them shares a bit with modifier().
    const std::vector<unsigned int>& locks() const { return m_locks; }
    unsigned int lockMask() const { return m_lockMask; }

    // Whether a modifier state is the combination's: exactly its modifier,
    // whatever locks are on.
    bool matches(unsigned int state) const;

    bool operator==(const ComboKeys& other) const;
    bool operator!=(const ComboKeys& other) const { return !(*this == other); }

private:
    std::vector<KeyCode> m_keys;
    unsigned int m_modifier = 0;
    std::vector<unsigned int> m_locks;
    unsigned int m_lockMask = 0;
};
