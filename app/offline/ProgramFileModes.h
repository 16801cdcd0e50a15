#pragma once

class QString;
class QStringList;

// File modes of the program folders the updater builds. Downloads and
// patched files start with the default mode; a program must stay a program
// in the new folder, or the new version cannot start its helpers.

// Gives `target` the permission bits of `model` (the running copy of the
// same file). True when done, and when there is no model to follow.
bool adoptFileMode(const QString& target, const QString& model);

// Files of the staged folder whose copy in the running folder is a program
// but that cannot run themselves, after each was given its running copy's
// mode; paths relative to the folders. Empty when every program can run.
QStringList programsThatCannotRun(const QString& stagedFolder, const QString& runningFolder);
