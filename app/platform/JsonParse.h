#pragma once

#include <QtGlobal>

#include <string>

class QByteArray;
namespace Json {
class CharReaderBuilder;
class Value;
}

// The largest JSON file of the program's own (registry hive, analytics
// queue, focus time, a browser's extension list) that is read; a larger one
// counts as unreadable.
constexpr qint64 kMaxJsonFileBytes = 4 * 1024 * 1024;

// Parses `text` with a reader that `builder` makes. Whatever the reader
// throws counts as a failed parse: jsoncpp throws when the text nests
// deeper than its stack limit, and memory can run out.
bool parseJson(const Json::CharReaderBuilder& builder, const QByteArray& text, Json::Value& root,
               std::string* errors = nullptr);
