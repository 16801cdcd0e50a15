#pragma once

class QString;

// The product's key, under both hives.
extern const char* const kProductRegistryKey;   // "SOFTWARE\Orvantis\Zelto"

// The installation identifier the launcher keeps in the current user's
// product key (value "ZD_CURID"). False when the key or the value is
// missing, is not a string or is longer than a 1024-byte value can hold.
bool queryInstallationId(QString& id);

// The installer's interface language code: value "ZD_LANG" of the machine's
// product key. Logs the outcome; a value that is not a string or is too long
// for the value buffer is refused with an error.
bool readLanguageFromRegistry(QString& code);

// A string value of the product's key in `hive`; empty in every failure.
// Logs "Orvantis\Zelto path not found in root registry" or "KEY not found
// in registry" (warnings), "KEY read successfully from registry" or "Unable
// to read KEY from registry" (not a string, or too long).
QString readProductRegistryValue(const QString& name, int hive, bool& found);

// The machine-wide installation folder (value "AppPath" of the product's
// key); empty when the key or the value is missing.
QString readAppPath();
