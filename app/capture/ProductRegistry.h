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

// The machine-wide installation folder (value "AppPath" of the product's
// key); empty when the key or the value is missing.
QString readAppPath();
