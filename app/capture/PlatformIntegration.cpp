/*
 * Hands out one process-wide object whose two main-window notifications do nothing.
 */
#include "capture/PlatformIntegration.h"

PlatformIntegration* PlatformIntegration::instance()
{
    static PlatformIntegration integration;
    return &integration;
}

void PlatformIntegration::mainWindowCreated()
{
}

void PlatformIntegration::mainWindowDestroyed()
{
}
