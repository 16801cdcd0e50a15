#pragma once

// The start-up splash: our picture in the middle of the screen's work area
// while the program starts, closed once the main window is shown or left
// hidden. Starts that show no window do not show it.

// True when no argument, the first included, is exactly (case-sensitive)
// one of "/hidden", "/restart", "/recover", "/install", "/uninstall",
// "/uninstall_impersonate" or "/quit".
bool shouldShowSplash(int argc, char** argv);

// Shows the splash when shouldShowSplash() says so. Needs the application
// object.
void showSplash(int argc, char** argv);
// Closes the splash when it was shown.
void destroySplash();
bool isSplashShown();
