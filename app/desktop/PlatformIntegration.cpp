/*
 * Counts the open main windows in one shared object; a surplus destroyed call leaves the count at
 * zero.
 */
#include "desktop/PlatformIntegration.h"

PlatformIntegration* PlatformIntegration::instance()
{
    static PlatformIntegration integration;
    return &integration;
}

void PlatformIntegration::mainWindowCreated()
{
    ++m_mainWindows;
}

void PlatformIntegration::mainWindowDestroyed()
{
    if (m_mainWindows > 0)
        --m_mainWindows;
}
