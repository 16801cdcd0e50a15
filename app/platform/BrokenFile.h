#pragma once

class QString;

// Sets a file of the program's own that cannot be read aside, beside itself:
// it is renamed to "<name>.broken-<UTC time>" (with "-2", "-3", ... added
// when that name is taken), never deleted, so that the program can start
// without it and a person can still look at it. Returns the new path, or an
// empty text when the file could not be renamed.
QString setAsideBrokenFile(const QString& path);
