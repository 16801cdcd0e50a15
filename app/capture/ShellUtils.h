#pragma once

class QString;

// The user's local application-data folder (the XDG data home). False when
// the system cannot name one; with `logErrors` the failure is logged.
bool localAppDataPath(QString& path, bool logErrors);

// The data folder: the local application-data folder + "/Orvantis/Zelto",
// or the current directory + "/Orvantis/Zelto" when there is none.
QString appDataFolder();

// Deletes a file, or a folder with everything in it, for good (nothing goes
// to the trash). True when nothing is left at the path.
bool removePathPermanently(const QString& path);
