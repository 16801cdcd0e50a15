/*
 * Writes and reads JSON files with jsoncpp, replacing a file only once its new content is
 * complete.
 */
#include "capture/JsonFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <json/json.h>

#include <memory>
#include <string>

bool writeJsonFile(const QString& path, const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, value) + "\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a write error, and commit then returns
    // false and keeps the old file.
    file.write(text.data(), static_cast<qint64>(text.size()));
    return file.commit();
}

bool readJsonFile(const QString& path, Json::Value& value, bool* parsed)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened leaves value as the caller had it, unlike one that does not
        // parse.
        if (parsed)
            *parsed = false;
        return false;
    }
    const QByteArray bytes = file.readAll();
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value read;
    const bool ok = reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &read, &errors);
    value = ok ? read : Json::Value();
    if (parsed)
        *parsed = ok;
    return true;
}
