#pragma once

class QString;
namespace Json { class Value; }

// The program's small JSON state files (analytics queue, focus time, ...).
// A missing or unparsable file reads as false; writes are atomic, so a
// crash mid-save leaves the previous file.
bool readJsonFile(const QString& path, Json::Value& root);
bool writeJsonFile(const QString& path, const Json::Value& root);
