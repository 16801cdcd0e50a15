#include "core/JsonFile.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <json/json.h>

#include <memory>

bool readJsonFile(const QString& path, Json::Value& root)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.constData(), text.constData() + text.size(), &root, &errors);
}

bool writeJsonFile(const QString& path, const Json::Value& root)
{
    const std::string text = Json::writeString(Json::StreamWriterBuilder(), root);
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), static_cast<qint64>(text.size())) >= 0
        && file.commit();
}
