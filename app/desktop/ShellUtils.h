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

// The system-wide menu folder of the product: the first system applications
// folder + "/Zelto"; true when that folder exists.
bool commonProgramsProductFolder(QString& path);

// Creates one folder; a relative path is taken from the current folder.
bool createDirectory(const QString& path);

// Opens a document or address with the desktop's handler. With
// `parameters`, `file` must be a program: it is started with them as its
// arguments (split like a command line, never run through a shell).
// Failures log "Unable to ShellExecute: %1".
bool shellOpen(const QString& file, const QString& parameters);

// The desktop lets a program raise its own window without a time-out to
// clear: nothing to do, true.
bool clearForegroundLockTimeout();
