#pragma once

#include <QtGlobal>

class QString;
namespace Json { class Value; }

// The program's small JSON state files (analytics queue, focus time, ...).

enum class JsonFileRead {
    Read,       // parsed into root
    NotOpened,  // the file could not be opened; root untouched
    Invalid     // not strict JSON, or larger than the limit; root untouched
};

// Strict JSON: no comments, and the root must be an object or an array.
JsonFileRead readJsonFile(const QString& path, Json::Value& root, qint64 maxBytes = 4 * 1024 * 1024);
// Compact, on one line followed by a line break. Atomic: a crash mid-save
// leaves the previous file.
bool writeJsonFile(const QString& path, const Json::Value& root);
