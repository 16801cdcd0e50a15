/*
 * Translates key symbols into key codes through the server's keyboard map, then key codes into
 * modifier bits through its modifier map. read runs that chain for the combination first and for
 * the locks second, because a lock is kept only if its bit is not the combination's. isKey and
 * matches then work on the stored result without asking the server.
 */
#include "ComboKeys.h"

#include <X11/keysym.h>

#include <algorithm>

namespace {

// The key codes whose key symbols (at any level) include `sym`.
std::vector<KeyCode> codesOf(const KeySym* map, int minCode, int count, int perCode, KeySym sym)
{
    std::vector<KeyCode> codes;
    for (int i = 0; i < count; ++i) {
        for (int level = 0; level < perCode; ++level) {
            if (map[i * perCode + level] == sym) {
                codes.push_back(static_cast<KeyCode>(minCode + i));
                // One code may carry the symbol at several levels; it is listed once.
                break;
            }
        }
    }
    return codes;
}

// The modifier bits the modifier map gives these key codes.
unsigned int modifiersOf(const XModifierKeymap* modmap, const std::vector<KeyCode>& codes)
{
    unsigned int bits = 0;
    if (!modmap)
        return bits;
    // The map is eight rows of max_keypermod codes, with zero in unused slots; a code found in row
    // 2 adds 1 << 2 = 4.
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < modmap->max_keypermod; ++i) {
            const KeyCode code = modmap->modifiermap[mod * modmap->max_keypermod + i];
            if (code != 0 && std::find(codes.begin(), codes.end(), code) != codes.end())
                bits |= 1u << mod;
        }
    }
    return bits;
}

} // namespace

void ComboKeys::read(Display* d, const std::vector<KeySym>& syms)
{
    m_keys.clear();
    m_locks.clear();
    m_modifier = 0;
    m_lockMask = 0;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    const int count = maxCode - minCode + 1;
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), count, &perCode);
    XModifierKeymap* modmap = XGetModifierMapping(d);
    if (map) {
        for (KeySym sym : syms) {
            for (KeyCode code : codesOf(map, minCode, count, perCode, sym)) {
                if (std::find(m_keys.begin(), m_keys.end(), code) == m_keys.end())
                    m_keys.push_back(code);
            }
        }
        m_modifier = modifiersOf(modmap, m_keys);
        const unsigned int lockBits[] = {static_cast<unsigned int>(LockMask),
                                         modifiersOf(modmap, codesOf(map, minCode, count, perCode, XK_Num_Lock)),
                                         modifiersOf(modmap, codesOf(map, minCode, count, perCode, XK_Scroll_Lock))};
        for (unsigned int lock : lockBits) {
            // A zero or repeated lock would only make ComboGrab ask for the same set twice.
            if (lock != 0 && (lock & m_modifier) == 0 && (lock & m_lockMask) == 0) {
                m_locks.push_back(lock);
                m_lockMask |= lock;
            }
        }
        XFree(map);
    }
    if (modmap)
        XFreeModifiermap(modmap);
}

bool ComboKeys::isKey(int keycode) const
{
    return std::find(m_keys.begin(), m_keys.end(), keycode) != m_keys.end();
}

bool ComboKeys::matches(unsigned int state) const
{
    // With modifier 4 and lock mask 0x12, state 0x116 loses its button bit (0x16), then the locks,
    // and equals 4.
    return m_modifier != 0 && (state & 0xFF & ~m_lockMask) == m_modifier;
}

bool ComboKeys::operator==(const ComboKeys& other) const
{
    // m_lockMask is left out because it follows from m_locks.
    return m_keys == other.m_keys && m_modifier == other.m_modifier && m_locks == other.m_locks;
}
