#pragma once

// Whether a window manager runs on the application's X display: the root
// window names its check window (_NET_SUPPORTING_WM_CHECK), and that window
// still exists and names itself. Asked on a connection of our own. Where
// there is no X display (offscreen, Wayland) the platform manages the
// windows and the answer is true.
bool windowManagerRuns();
