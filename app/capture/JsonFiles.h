#pragma once

class QString;

namespace Json {
class Value;
}

// JSON state files of the data folder.

// Writes `value` in compact form (no blanks between tokens) followed by one
// line break, through a temporary file renamed into place; false, with
// nothing changed, when it cannot be written.
bool writeJsonFile(const QString& path, const Json::Value& value);

// Reads and parses the whole file (comments allowed) into `value`. True when
// the file could be opened, whatever the parse gave; `parsed` (when given)
// tells whether it parsed, and a file that does not leaves `value` null.
bool readJsonFile(const QString& path, Json::Value& value, bool* parsed = nullptr);
