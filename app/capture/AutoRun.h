#pragma once

// Start with the desktop session: an XDG autostart entry "zelto.desktop"
// that runs this program with "/hidden".

// Writes (enable) or removes (disable) the autostart entry; logs the outcome.
void setAutoRun(bool enable);
// True when the autostart entry exists.
bool isAutoRunEnabled();
