#pragma once

class QByteArray;
class QString;
class QStringList;

// The updater's staging folder "temp" and what is written in it. Nothing
// here follows a symbolic link: a link found at temp, at a folder on the way
// to a file or at a file's own name is removed, and what it points to is
// left alone. Files are written under O_NOFOLLOW after whatever held their
// name was removed.
class StagingFolder
{
public:
    // Makes temp a plain folder of the user's (0700): a link, a file or
    // anything else at its name is removed first. False when it cannot be
    // made (`why` says why).
    static bool prepare(const QString& temp, QString* why = nullptr);

    // Makes the folders from temp down to the one that holds `name` (a
    // relative path below temp); whatever is not a plain folder on the way is
    // removed first.
    static bool makeParents(const QString& temp, const QString& name, QString* why = nullptr);

    // True when the path names a plain file itself (not a link to one).
    static bool isPlainFile(const QString& path);

    // Removes what the path names, a folder with its contents; a link goes
    // itself. True when nothing is left at the name.
    static bool remove(const QString& path);

    // A new file of these bytes at `path`, or a copy of the file `from`
    // (which may be a link in the running program folder). On failure nothing
    // stays at `path` and `error` is the system's error number.
    static bool writeFile(const QString& path, const QByteArray& bytes, int& error);
    static bool copyFile(const QString& from, const QString& path, int& error);

    // Leaves in temp only the listed files (relative paths) and the folders
    // on the way to them: every other file, folder, link or special file
    // goes.
    static void keepOnly(const QString& temp, const QStringList& names);

    // Empties temp.
    static bool clear(const QString& temp);

    // Brings every folder of temp, itself included, to the disk (its files
    // are synced as they are written), before temp takes a program folder's
    // name; false when one of them could not be synced.
    static bool syncFolders(const QString& temp);

    // The errors of a disk, a quota or a file size limit that has run out.
    static bool isOutOfSpace(int error);
};
