#pragma once

// Start with the desktop session: an XDG autostart entry "zelto.desktop"
// that runs this program with "/hidden".

// Writes (enable) or removes (disable) the autostart entry; logs the outcome.
void setAutoRun(bool enable);
// True when the autostart entry exists.
bool isAutoRunEnabled();

// The older edition started itself through "zeltodesktop.desktop" in the
// same autostart folder: removes that entry. False only when it exists and
// cannot be removed.
bool removeOldAutoRun();
