#pragma once

#include <QtGlobal>

class QString;

// A small stand-in for the system registry: one JSON file per hive.
//
//   current user:  $XDG_CONFIG_HOME/Orvantis/registry/current_user.json
//   local machine: /etc/xdg/Orvantis/registry/local_machine.json
//
// Both files move to $ZELTO_REGISTRY_DIR when that variable is set.
//
// File format: one JSON object whose members are the keys, named by their
// full path with "/" between the parts ("SOFTWARE/Orvantis/Zelto"); each key
// is an object of values. A JSON string is a string value, a JSON number a
// number value; any other JSON type is a value of a type this store does not
// read. Every parent of a key has a member of its own.
//
// Key paths accept "\" and "/" alike; key paths and value names compare
// without regard to case, and an existing key or value keeps its spelling.
// Every change writes the new file beside the old one and renames it over
// the hive's name. A hive file that is a symbolic link or not a plain file,
// or that belongs to another user (for the machine hive: neither to the
// user nor to the system) reads as empty and is never overwritten; so is a
// lock file of that kind refused. The user's registry folder is the user's
// alone (0700).
//
// A hive larger than 4 MiB, or one that does not parse as a JSON object, is
// logged: the user's is renamed aside to "current_user.json.broken-<UTC
// time>" and a new, empty hive takes its place; the machine's reads as empty
// and is left as it is. A hive read is kept while the file keeps its device,
// inode, size and modification time, so a call does not read it again.
class Registry
{
public:
    enum Hive { CurrentUser, LocalMachine };

    // Where problems with the hive files are told; standard error until set
    // (null restores that).
    using LogFunction = void (*)(const QString& text);
    static void setLogFunction(LogFunction function);

    static QString hiveFile(Hive hive);

    static bool keyExists(Hive hive, const QString& key);
    // Creates the key and its missing parents; true when it exists afterwards.
    static bool createKey(Hive hive, const QString& key);
    // Deletes a key without subkeys; false when it is missing or has subkeys.
    static bool deleteKey(Hive hive, const QString& key);

    static bool valueExists(Hive hive, const QString& key, const QString& name);
    // False when the key or the value is missing or the value is not a string.
    static bool readString(Hive hive, const QString& key, const QString& name, QString& value);
    // False when the key or the value is missing or the value is not a whole number.
    static bool readNumber(Hive hive, const QString& key, const QString& name, qint64& value);
    // The writers create the key when it is missing.
    static bool writeString(Hive hive, const QString& key, const QString& name, const QString& value);
    static bool writeNumber(Hive hive, const QString& key, const QString& name, qint64 value);
    // False when the value is missing.
    static bool deleteValue(Hive hive, const QString& key, const QString& name);
};
