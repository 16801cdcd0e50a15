#pragma once

class QString;

// Sets a file of the program's own that cannot be read aside, beside itself:
// it is renamed to "<name>.broken-<UTC time>" (with "-2", "-3", ... added
// when that name is taken), so that the program can start without it and a
// person can still look at it. Of these set-aside files only the newest
// kKeptBrokenFiles of each name are kept; older ones are deleted. Returns
// the new path, or an empty text when the file could not be renamed.
constexpr int kKeptBrokenFiles = 5;
QString setAsideBrokenFile(const QString& path);
