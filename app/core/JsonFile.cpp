#include "core/JsonFile.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <json/json.h>

#include <memory>

JsonFileRead readJsonFile(const QString& path, Json::Value& root, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return JsonFileRead::NotOpened;
    const QByteArray text = file.read(maxBytes + 1);
    if (text.size() > maxBytes)
        return JsonFileRead::Invalid;
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    if (!reader->parse(text.constData(), text.constData() + text.size(), &parsed, &errors))
        return JsonFileRead::Invalid;
    root = parsed;
    return JsonFileRead::Read;
}

bool writeJsonFile(const QString& path, const Json::Value& root)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, root) + "\n";
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), static_cast<qint64>(text.size())) >= 0
        && file.commit();
}
