#pragma once

#include <QtGlobal>

class QString;
namespace Json { class Value; }

// The program's small JSON files (analytics queue, focus time, the browsers'
// extension lists). A missing or unparsable file reads as false; writes are
// atomic, so a crash mid-save leaves the previous file. Files are written
// compact (no blanks between tokens, members sorted by name) with one line
// break at the end.
bool readJsonFile(const QString& path, Json::Value& root);
bool writeJsonFile(const QString& path, const Json::Value& root);
// The same for a file of the user's data: user-only (0600), also when an
// older file was readable by others.
bool writePrivateJsonFile(const QString& path, const Json::Value& root);

enum class JsonFileStatus { Parsed, CannotOpen, NotParsed };

// Strict reading: no comments, the root an object or an array, nothing after
// it, no repeated member names. A file larger than `maxBytes` (when not
// negative) does not parse.
JsonFileStatus readJsonFileStrict(const QString& path, Json::Value& root, qint64 maxBytes = -1);
