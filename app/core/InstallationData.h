#pragma once

class QString;

// Reads the installation data that the installer leaves sealed in the
// machine hive (value "ZD_DATA" of "SOFTWARE\Orvantis\Zelto") and opens it.
// The plain bytes come back as Latin-1 text. False, with a warning, when the
// key or value is missing, unreadable or does not open.
bool readInstallationData(QString& text);
