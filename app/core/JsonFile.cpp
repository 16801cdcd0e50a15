#include "core/JsonFile.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <json/json.h>

#include <memory>

namespace {

JsonFileStatus readWith(const Json::CharReaderBuilder& builder, const QString& path, Json::Value& root,
                        qint64 maxBytes = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return JsonFileStatus::CannotOpen;
    const QByteArray text = maxBytes < 0 ? file.readAll() : file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return JsonFileStatus::CannotOpen;
    if (maxBytes >= 0 && text.size() > maxBytes)
        return JsonFileStatus::NotParsed;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.constData(), text.constData() + text.size(), &root, &errors) ? JsonFileStatus::Parsed
                                                                                         : JsonFileStatus::NotParsed;
}

} // namespace

bool readJsonFile(const QString& path, Json::Value& root)
{
    return readWith(Json::CharReaderBuilder(), path, root) == JsonFileStatus::Parsed;
}

JsonFileStatus readJsonFileStrict(const QString& path, Json::Value& root, qint64 maxBytes)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    return readWith(builder, path, root, maxBytes);
}

namespace {

bool writeJson(const QString& path, const Json::Value& root, bool userOnly)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, root) + '\n';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (userOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(text.data(), static_cast<qint64>(text.size())) >= 0 && file.commit();
}

} // namespace

bool writeJsonFile(const QString& path, const Json::Value& root)
{
    return writeJson(path, root, false);
}

bool writePrivateJsonFile(const QString& path, const Json::Value& root)
{
    return writeJson(path, root, true);
}
