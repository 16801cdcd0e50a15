/*
 * Keeps published files in a map from relative path to bytes and serves them to GET requests.
 * publishRelease() fills the map from a program folder: it stamps the version sections, lists size
 * and MD5 of the files in an XML text and wraps that in update.json. Tests change the map while
 * answer() reads it on the server's thread, so both go through m_mutex. publishRelease() takes no
 * lock of its own, because publish() locks for each file.
 */
#include "UpdateServerStandIn.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>

#include <elf.h>

#include <cstring>

#include "HttpExchange.h"
#include "LoopbackHttpServer.h"

const char* const UpdateServerStandIn::kBasePath = "/zd/update/";

namespace {

// The section where the build keeps a library's version text.
const char* const kVersionSection = "zelto_version";

QByteArray md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Quote, backslash and newline are escaped and other bytes are copied as they are, which keeps
// UTF-8 text whole. The surrounding quotes are part of the result.
QByteArray jsonString(const QByteArray& text)
{
    QByteArray escaped;
    for (char c : text) {
        switch (c) {
        case '"': escaped += "\\\""; break;
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        default: escaped += c;
        }
    }
    return '"' + escaped + '"';
}

// Rewrites the version section of a 64-bit ELF file to `version`. Returns
// false when the file has the section and it cannot hold the text; files
// without it are left as they are, and `found` says whether it had one.
bool stampVersion(QByteArray& bytes, const QByteArray& version, bool* found = nullptr)
{
    if (found)
        *found = false;
    Elf64_Ehdr header;
    if (bytes.size() < int(sizeof header))
        return true;
    std::memcpy(&header, bytes.constData(), sizeof header);
    // A file that is not 64-bit ELF, or whose section table does not lie inside it, counts as
    // having no version section: it is left alone and the result is true.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum
        || header.e_shoff + quint64(header.e_shnum) * sizeof(Elf64_Shdr) > quint64(bytes.size()))
        return true;
    auto section = [&](int index) {
        Elf64_Shdr s;
        // Copied out rather than cast, as an offset in the byte array need not be aligned for the
        // struct.
        std::memcpy(&s, bytes.constData() + header.e_shoff + index * sizeof(Elf64_Shdr), sizeof s);
        return s;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    if (names.sh_offset + names.sh_size > quint64(bytes.size()))
        return true;
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        // sh_name is an offset into the name table, and the comparison stops at that table's end.
        // SHT_NOBITS sections have no bytes in the file to rewrite.
        if (s.sh_name >= names.sh_size || s.sh_type == SHT_NOBITS
            || qstrncmp(bytes.constData() + names.sh_offset + s.sh_name, kVersionSection,
                        uint(names.sh_size - s.sh_name)) != 0)
            continue;
        if (quint64(version.size()) + 1 > s.sh_size || s.sh_offset + s.sh_size > quint64(bytes.size()))
            return false;
        if (found)
            *found = true;
        char* text = bytes.data() + s.sh_offset;
        // Cleared first, so that the end of a longer old version does not stay behind a shorter
        // new one.
        std::memset(text, 0, s.sh_size);
        std::memcpy(text, version.constData(), size_t(version.size()));
        return true;
    }
    return true;
}

}  // namespace

QString UpdateServerStandIn::baseUrl(const LoopbackHttpServer& server)
{
    return QStringLiteral("https://%1%2").arg(server.hostAndPort(), QLatin1String(kBasePath));
}

QString UpdateServerStandIn::relativePath(const QByteArray& path)
{
    if (!path.startsWith(kBasePath))
        return QString();
    // The result has the form of the keys given to publish(): /zd/update/my%20file gives "my
    // file".
    return QUrl::fromPercentEncoding(path.mid(int(qstrlen(kBasePath))));
}

bool UpdateServerStandIn::handles(const HttpRequest& request) const
{
    return request.path.startsWith(kBasePath);
}

void UpdateServerStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response,
                                 RecordedRequest&)
{
    const QString name = relativePath(request.path);
    // Held to the end, because `found` points into m_files.
    QMutexLocker lock(&m_mutex);
    const auto found = m_files.constFind(name);
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
    if (request.method != "GET" || found == m_files.constEnd()) {
        response.status = request.method != "GET" ? 405 : 404;
        response.body = "not found";
        return;
    }
    response.status = 200;
    response.body = found.value();
}

bool UpdateServerStandIn::markVersion(QByteArray& library, const QString& version)
{
    bool found = false;
    // stampVersion() also returns true for a file without the section, so `found` has to be
    // checked too.
    return stampVersion(library, version.toLatin1(), &found) && found;
}

void UpdateServerStandIn::publish(const QString& relativePath, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(relativePath, bytes);
}

void UpdateServerStandIn::unpublish(const QString& relativePath)
{
    QMutexLocker lock(&m_mutex);
    m_files.remove(relativePath);
}

void UpdateServerStandIn::clear()
{
    QMutexLocker lock(&m_mutex);
    m_files.clear();
}

bool UpdateServerStandIn::publishRelease(const QString& folder, const QString& version, const QString& markedAs)
{
    static const QRegularExpression fourNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    const QDir root(folder);
    const QString mark = markedAs.isEmpty() ? version : markedAs;
    if (folder.isEmpty() || !root.exists() || !fourNumbers.match(version).hasMatch()
        || !fourNumbers.match(mark).hasMatch())
        return false;
    const QByteArray notes = "Zelto " + version.toUtf8() + ", offered by the stand-in update server.\n";
    QByteArray files;
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = root.relativeFilePath(path);
        // A release.txt in the folder gives way to the one made from `notes` below.
        if (name == QLatin1String("release.txt"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = file.readAll();
        // Stamped before it is published and measured, so that Size and Md5 describe the bytes
        // that are served.
        if (!stampVersion(bytes, mark.toLatin1()))
            return false;
        // Unchanged files are copied from the running program; serving them
        // too lets a copy that fails be downloaded instead.
        publish(name, bytes);
        files += "  <File Name=\"" + name.toHtmlEscaped().toUtf8() + "\" Size=\"" + QByteArray::number(bytes.size())
                 + "\" Md5=\"" + md5Hex(bytes) + "\"/>\n";
    }
    publish(QStringLiteral("release.txt"), notes);
    files += "  <File Name=\"release.txt\" Size=\"" + QByteArray::number(notes.size()) + "\" Md5=\"" + md5Hex(notes)
             + "\"/>\n";
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZeltoUpdate Version=\""
                           + version.toHtmlEscaped().toUtf8() + "\">\n" + files + "</ZeltoUpdate>\n";
    // The md5 is taken over the XML itself, before JSON escaping, so a client has to unescape the
    // string before it compares. The descriptor is published after the files it lists.
    publish(QStringLiteral("update.json"),
            "{\n  \"xml\": " + jsonString(xml) + ",\n  \"md5\": \"" + md5Hex(xml) + "\"\n}\n");
    return true;
}
