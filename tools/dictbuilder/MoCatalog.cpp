/*
 * Turns a catalog's bytes into messages. read loads the whole file and hands it to parse, which
 * settles the byte order first, then takes the header's count and table positions, then walks both
 * string tables by the same index. parse drops earlier entries at its start and leaves none behind
 * when it fails.
 */
#include "MoCatalog.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

const uint32_t kMagic = 0x950412DE;

// Gives at least one part: "file\0files" gives two, and an empty text gives one empty string, so
// an untranslated message still has one translation.
std::vector<std::string> splitAtNul(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t nul = text.find('\0', start);
        parts.push_back(text.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
        if (nul == std::string::npos) {
            return parts;
        }
        start = nul + 1;
    }
}

}  // namespace

bool MoCatalog::read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (!parse(buffer.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool MoCatalog::parse(const std::string& bytes, std::string& error)
{
    entries.clear();
    bool swapped = false;
    // Holds swapped by reference, so changing it alters the order of all later reads. The 64-bit
    // offset keeps the sum from wrapping.
    auto word = [&](uint64_t offset, uint32_t& value) {
        if (offset + 4 > bytes.size()) {
            return false;
        }
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
        value = swapped ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                        : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        return true;
    };
    uint32_t magic = 0;
    if (!word(0, magic)) {
        error = "not a message catalog";
        return false;
    }
    // A mismatch may just mean the opposite byte order, so the same four bytes are read once more,
    // swapped.
    if (magic != kMagic) {
        swapped = true;
        word(0, magic);
        if (magic != kMagic) {
            error = "not a message catalog";
            return false;
        }
    }
    uint32_t count = 0;
    uint32_t originals = 0;
    uint32_t translations = 0;
    if (!word(8, count) || !word(12, originals) || !word(16, translations)) {
        error = "the catalog's header is cut short";
        return false;
    }
    auto text = [&](uint32_t table, uint32_t index, std::string& out) {
        uint32_t length = 0;
        uint32_t offset = 0;
        // An entry takes eight bytes, length then offset: with the table at 28, index 2 has its
        // length at 44 and its offset at 48.
        const uint64_t at = uint64_t(table) + uint64_t(index) * 8;
        if (!word(at, length) || !word(at + 4, offset) || uint64_t(offset) + length > bytes.size()) {
            return false;
        }
        out = bytes.substr(offset, length);
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        std::string original;
        std::string translation;
        if (!text(originals, i, original) || !text(translations, i, translation)) {
            error = "message " + std::to_string(i) + " lies outside the catalog";
            entries.clear();
            return false;
        }
        // "context EOT original"
        const size_t eot = original.find('\x04');
        // "menu", EOT, "Open" becomes "Open"; equal originals from different contexts stay
        // separate messages.
        if (eot != std::string::npos) {
            original.erase(0, eot + 1);
        }
        if (original.empty()) {
            continue;
        }
        entries.push_back(Message{splitAtNul(original), splitAtNul(translation)});
    }
    return true;
}

const std::vector<MoCatalog::Message>& MoCatalog::messages() const
{
    return entries;
}
