#pragma once

#include <QtGlobal>

class QString;
namespace Json { class Value; }

// The program's small JSON files (analytics queue, focus time, the browsers'
// extension lists). A missing or unparsable file reads as false, and so
// does one larger than kMaxJsonFileBytes (4 MiB) or nested deeper than the
// reader's limit: no exception of the reader leaves these functions. A file
// is saved whole or not at all (platform/AtomicSaveDevice.h): a crash or a
// failure mid-save leaves the previous file, and `error` (when given) says
// why. Files are written compact (no blanks between tokens, members sorted
// by name) with one line break at the end.
bool readJsonFile(const QString& path, Json::Value& root);
bool writeJsonFile(const QString& path, const Json::Value& root, QString* error = nullptr);
// The same for a file of the user's data: user-only (0600), also when an
// older file was readable by others.
bool writePrivateJsonFile(const QString& path, const Json::Value& root, QString* error = nullptr);

enum class JsonFileStatus { Parsed, CannotOpen, NotParsed };
// The roots a strict reader takes: an object or an array, and for a file
// whose writer writes null for "nothing", null as well.
enum class JsonRoot { ObjectOrArray, AlsoNull };

// Strict reading: no comments, the root an object or an array (or null, as
// `roots` says), nothing after it, no repeated member names, nested at most
// 1,000 deep. A file larger than `maxBytes` (negative or larger:
// kMaxJsonFileBytes) does not parse.
JsonFileStatus readJsonFileStrict(const QString& path, Json::Value& root, qint64 maxBytes = -1,
                                  JsonRoot roots = JsonRoot::ObjectOrArray);
// The same for a file of the program's own: one that does not parse is
// renamed aside ("<name>.broken-<UTC time>", see platform/BrokenFile.h) and
// `setAsideAs` names where it went (empty when it could not be moved).
JsonFileStatus readOwnJsonFile(const QString& path, Json::Value& root, QString& setAsideAs, qint64 maxBytes = -1,
                               JsonRoot roots = JsonRoot::ObjectOrArray);
