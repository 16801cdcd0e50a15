/*
 * Reads and writes size-limited JSON files. The read functions go through readWith(), which loads
 * the bytes under a cap, parses them with the caller's reader settings and sorts the outcome into
 * three states; readJsonFile() folds these into a bool. The distinction matters to
 * readOwnJsonFile(), which moves a file aside only when its content was the problem. Both write
 * functions go through writeJson() and differ only in the file mode.
 */
#include "core/JsonFile.h"

#include <QFile>
#include <QString>

#include <json/json.h>

#include "OwnFileReader.h"
#include "log/AppLog.h"
#include "platform/AtomicSaveDevice.h"
#include "platform/BrokenFile.h"
#include "platform/JsonParse.h"

#include <memory>

namespace {

JsonFileStatus readWith(const Json::CharReaderBuilder& builder, const QString& path, Json::Value& root,
                        qint64 maxBytes)
{
    std::string bytes;
    std::string why;
    switch (OwnFileReader::read(QFile::encodeName(path).toStdString(), bytes, static_cast<std::size_t>(maxBytes),
                                true, &why)) {
    case OwnFileReader::Status::Missing:
    case OwnFileReader::Status::Failed:
        return JsonFileStatus::CannotOpen;
    case OwnFileReader::Status::NotRegular:
        // Logged here because the caller gets the same CannotOpen as for a missing file and could
        // not tell the two apart.
        AppLog::instance()->system()->warn(QStringLiteral("%1 is %2, not a regular file; it is taken as absent")
                                               .arg(path, QString::fromStdString(why)));
        return JsonFileStatus::CannotOpen;
    case OwnFileReader::Status::TooLarge:
        // Too large counts as bad content, not as unreadable, so readOwnJsonFile() sets such a
        // file aside as well.
        return JsonFileStatus::NotParsed;
    case OwnFileReader::Status::Read:
        break;
    }
    const QByteArray text = QByteArray::fromStdString(bytes);
    return parseJson(builder, text, root) ? JsonFileStatus::Parsed : JsonFileStatus::NotParsed;
}

// A caller can lower the limit but not raise it: -1 and 5 MiB both give 4 MiB, while 1,000 stays
// 1,000 and 0 stays 0.
qint64 fileCap(qint64 maxBytes)
{
    return maxBytes < 0 || maxBytes > kMaxJsonFileBytes ? kMaxJsonFileBytes : maxBytes;
}

} // namespace

bool readJsonFile(const QString& path, Json::Value& root)
{
    return readWith(Json::CharReaderBuilder(), path, root, kMaxJsonFileBytes) == JsonFileStatus::Parsed;
}

JsonFileStatus readJsonFileStrict(const QString& path, Json::Value& root, qint64 maxBytes, JsonRoot roots)
{
    Json::CharReaderBuilder builder;
    // Must come before the strictRoot change below, since strictMode() sets that option itself.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    if (roots == JsonRoot::ObjectOrArray)
        return readWith(builder, path, root, fileCap(maxBytes));
    // jsoncpp has no setting for "also null": any root, then the check.
    builder["strictRoot"] = false;
    const JsonFileStatus read = readWith(builder, path, root, fileCap(maxBytes));
    // With strictRoot off, a file holding just 5 parses. This turns it into NotParsed, though
    // `root` has already been filled with the 5.
    if (read == JsonFileStatus::Parsed && !root.isObject() && !root.isArray() && !root.isNull())
        return JsonFileStatus::NotParsed;
    return read;
}

JsonFileStatus readOwnJsonFile(const QString& path, Json::Value& root, QString& setAsideAs, qint64 maxBytes,
                               JsonRoot roots)
{
    setAsideAs.clear();
    const JsonFileStatus read = readJsonFileStrict(path, root, maxBytes, roots);
    // CannotOpen leaves the path alone and `setAsideAs` empty, so a file that merely could not be
    // read stays in place.
    if (read == JsonFileStatus::NotParsed)
        setAsideAs = setAsideBrokenFile(path);
    return read;
}

namespace {

bool writeJson(const QString& path, const Json::Value& root, bool userOnly, QString* error)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    // The line break counts towards the size limit checked next, before the existing file is
    // touched.
    const std::string text = Json::writeString(builder, root) + '\n';
    // A file too large to be read back is not written.
    if (static_cast<qint64>(text.size()) > kMaxJsonFileBytes) {
        if (error)
            *error = QStringLiteral("%1 would be larger than %2 bytes").arg(path).arg(kMaxJsonFileBytes);
        return false;
    }
    return AtomicSaveDevice::save(path, QByteArray::fromStdString(text), userOnly ? 0600 : AtomicSave::kDefaultMode,
                                  error);
}

} // namespace

bool writeJsonFile(const QString& path, const Json::Value& root, QString* error)
{
    return writeJson(path, root, false, error);
}

bool writePrivateJsonFile(const QString& path, const Json::Value& root, QString* error)
{
    return writeJson(path, root, true, error);
}
