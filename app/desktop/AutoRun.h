#pragma once

// Start with the desktop session: an XDG autostart entry "zelto.desktop"
// that runs this program with "/hidden".

class QString;

// Writes (enable) or removes (disable) the autostart entry; logs the
// outcome. False when the entry could not be written or removed.
bool setAutoRun(bool enable);
// The folder of the autostart entry.
QString autoRunFolder();
// True when the autostart entry exists.
bool isAutoRunEnabled();

// The older edition started itself through "zeltodesktop.desktop" in the
// same autostart folder: removes that entry. False only when it exists and
// cannot be removed.
bool removeOldAutoRun();
