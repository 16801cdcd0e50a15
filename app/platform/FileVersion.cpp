/*
 * Reads a four-part version number out of a named section of an ELF file. The path through the
 * file is header, section table, section names, then the matching section's text, with each piece
 * fetched by readAt(), which refuses pieces that are too large or come back short. The output
 * numbers are written only after the whole text has parsed, so a false result leaves them
 * untouched.
 */
#include "platform/FileVersion.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <elf.h>

#include <cstring>

// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what lets other files link to it.
const char* const kFileVersionSection = "zelto_version";

namespace {

// Section tables and the version text are small; anything larger is not ours.
constexpr quint64 kMaxTableBytes = 1 << 20;
constexpr quint64 kMaxVersionBytes = 64;

bool readAt(QFile& file, quint64 offset, quint64 size, QByteArray& out)
{
    if (size > kMaxTableBytes || offset + size > static_cast<quint64>(file.size()) || !file.seek(static_cast<qint64>(offset)))
        return false;
    out = file.read(static_cast<qint64>(size));
    return static_cast<quint64>(out.size()) == size;
}

} // namespace

bool getFileVersion(const QString& path, int& major, int& minor, int& build, int& revision)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes;
    if (!readAt(file, 0, sizeof(Elf64_Ehdr), bytes))
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    // The entry size must match because the table is indexed in steps of sizeof(Elf64_Shdr), and
    // the name table's index must lie inside the table because section() does no range check.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr)
        || header.e_shstrndx >= header.e_shnum)
        return false;

    QByteArray table;
    if (!readAt(file, header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr), table))
        return false;
    auto section = [&table](int index) {
        Elf64_Shdr s;
        // Copied out rather than cast, as the bytes in the array need not be aligned for the
        // struct.
        std::memcpy(&s, table.constData() + index * sizeof(Elf64_Shdr), sizeof s);
        return s;
    };
    const Elf64_Shdr namesHeader = section(header.e_shstrndx);
    QByteArray names;
    if (!readAt(file, namesHeader.sh_offset, namesHeader.sh_size, names))
        return false;

    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        // A NOBITS section occupies no space in the file, so there is nothing to read for it.
        if (s.sh_name >= static_cast<quint64>(names.size()) || s.sh_type == SHT_NOBITS)
            continue;
        if (std::strcmp(names.constData() + s.sh_name, kFileVersionSection) != 0)
            continue;
        QByteArray text;
        // The first section with the right name decides: if it is unusable the search ends instead
        // of trying later ones.
        if (s.sh_size > kMaxVersionBytes || !readAt(file, s.sh_offset, s.sh_size, text))
            return false;
        const QStringList parts = QString::fromLatin1(text.left(text.indexOf('\0'))).split(QLatin1Char('.'));
        if (parts.size() != 4)
            return false;
        int numbers[4];
        for (int p = 0; p < 4; ++p) {
            bool ok = false;
            numbers[p] = parts.at(p).toInt(&ok);
            if (!ok || numbers[p] < 0)
                return false;
        }
        major = numbers[0];
        minor = numbers[1];
        build = numbers[2];
        revision = numbers[3];
        return true;
    }
    return false;
}
