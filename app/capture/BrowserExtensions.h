#pragma once

#include "platform/Registry.h"

class QString;
namespace Json { class Value; }

// Registration of the capture component's browser extensions (a Firefox
// extension folder and a Chrome package in WordCapture/ below the program
// folder, the process's current folder) with the current user's browsers,
// through the registry stand-in and Chrome's external_extensions.json, whose
// folder the registry names. Failures are logged on "System" and never stop
// the caller.

extern const char* const kFirefoxExtensionId;
extern const char* const kChromeExtensionId;
extern const char* const kChromeExtensionVersion;

// Registers the Firefox extension folder; nothing when it is not there.
void installFirefoxExtension();
bool removeFirefoxExtension();
// Whether the Firefox extension is registered for the current user.
bool isFirefoxExtensionRegistered();

bool isChromeInstalledPerUser();
bool isChromeInstalledPerMachine();
// Append the path of the external_extensions.json of the per-user or the
// per-machine Chrome to `file`; false when that Chrome is not registered.
bool chromePerUserExtensionPaths(QString& file);
bool chromePerMachineExtensionPaths(QString& file);
// Reads the file strictly; false when it cannot be opened or does not hold
// a JSON object (such a file is never rewritten).
bool readChromeExternalExtensions(const QString& path, Json::Value& root);

void installChromeExtensionPerUser();
void installChromeExtensionPerMachine();
void registerChromeExtensionKey(const QString& crxPath);
bool removeChromeExtensionPerUser();
bool removeChromeExtensionPerMachine();
bool removeChromeExtensionKey(Registry::Hive root = Registry::CurrentUser);

// Whether a registration since the last call rewrote a file that a browser
// reads when it starts (Chrome's list of outside extensions), so that a
// running browser must be restarted; then forgets it. The registry
// stand-in's values are read by no browser on this system.
bool takeBrowserRegistrationChange();

// True when a browser named in the settings (Settings::browserProcessNames)
// runs, or when the process list cannot be read.
bool isBrowserRunning();
