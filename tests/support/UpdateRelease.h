#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <openssl/evp.h>

// Literal texts of the update server for tests: the manifest version.xml
// and the descriptor update.json that carries it, written as text here
// (the digest by OpenSSL), never with the client's own reader or writer.

inline QByteArray opensslMd5Hex(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

struct ReleaseFile
{
    QString name;
    QByteArray bytes;
};

inline QByteArray manifestXml(const QString& version, const QString& previous, const QList<ReleaseFile>& files)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZeltoUpdate Version=\"" + version.toUtf8() + "\"";
    if (!previous.isEmpty())
        xml += " PreviousVersion=\"" + previous.toUtf8() + "\"";
    xml += ">\n";
    for (const ReleaseFile& file : files)
        xml += "  <File Name=\"" + file.name.toUtf8() + "\" Size=\"" + QByteArray::number(file.bytes.size())
            + "\" Md5=\"" + opensslMd5Hex(file.bytes) + "\"/>\n";
    return xml + "</ZeltoUpdate>\n";
}

// {"xml": "...", "md5": "..."} with the XML escaped by hand.
inline QByteArray descriptorJson(const QByteArray& xml, const QByteArray& md5)
{
    QByteArray escaped;
    for (char c : xml) {
        switch (c) {
        case '"': escaped += "\\\""; break;
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        default: escaped += c;
        }
    }
    return "{\n  \"xml\": \"" + escaped + "\",\n  \"md5\": \"" + md5 + "\"\n}\n";
}

inline QByteArray descriptorJson(const QByteArray& xml)
{
    return descriptorJson(xml, opensslMd5Hex(xml));
}
