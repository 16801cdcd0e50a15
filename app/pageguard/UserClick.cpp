#include "pageguard/UserClick.h"

namespace {

bool available = false;
// Clicks taken so far, so that a handling ends with the outer one's click
// still there only when nothing within took it.
unsigned long long taken = 0;

}  // namespace

UserClick::Handling::Handling(bool byUser)
    : m_before(available), m_takenBefore(taken)
{
    available = byUser;
}

UserClick::Handling::~Handling()
{
    available = m_before && taken == m_takenBefore;
}

bool UserClick::take()
{
    if (!available)
        return false;
    available = false;
    ++taken;
    return true;
}
