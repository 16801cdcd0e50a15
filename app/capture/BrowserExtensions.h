#pragma once

// Registration of the capture component's browser extensions. The capture
// component of this system has no browser extension yet: the checks look
// for the browsers, and registering or removing only logs that there is
// nothing to do.

bool isChromeInstalledPerUser();
bool isChromeInstalledPerMachine();
void installChromeExtensionPerUser();
void installChromeExtensionPerMachine();
void installFirefoxExtension();
// Nothing is registered, so there is nothing to remove: true.
bool removeChromeExtensionKey();
bool removeChromeExtensionPerMachine();
bool removeChromeExtensionPerUser();
bool removeFirefoxExtension();
