/*
 * Loads a dictd index and its data file into memory and cuts the data into articles. open()
 * decompresses the whole data file first, then walks the index line by line, decoding each offset
 * and length and copying that slice out. Entries describing the database itself go into a separate
 * list, which info() searches, while entries() exposes the rest. Both are filled by open(), so it
 * has to run before either gives a result.
 */
#include "DictdDatabase.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

namespace {

bool isInfoEntry(const std::string& headword)
{
    return headword.compare(0, 10, "00database") == 0 || headword.compare(0, 11, "00-database") == 0;
}

}  // namespace

bool DictdDatabase::decodeNumber(const std::string& digits, uint64_t& value)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Eight digits already reach 2^48, far beyond any dictionary file.
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    value = 0;
    for (char c : digits) {
        const size_t digit = alphabet.find(c);
        if (digit == std::string::npos) {
            return false;
        }
        // Each further digit shifts the value by six bits: "Bq" is 1 * 64 + 42 = 106. A bad
        // character later in the text leaves a partial value behind, so callers must look at the
        // result first.
        value = value * 64 + digit;
    }
    return true;
}

bool DictdDatabase::readCompressed(const std::string& path, std::string& bytes, std::string& error)
{
    bytes.clear();
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const int count = gzread(file, buffer, sizeof buffer);
        if (count < 0) {
            int code = 0;
            // The message belongs to the open gzFile, so it is copied before gzclose releases it.
            error = "cannot decompress " + path + ": " + gzerror(file, &code);
            gzclose(file);
            return false;
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    // A truncated gzip stream reads as a short file without an error; the
    // close reports it.
    if (gzclose(file) != Z_OK) {
        error = "cannot decompress " + path + ": the file is damaged or cut short";
        return false;
    }
    return true;
}

bool DictdDatabase::open(const std::string& indexPath, const std::string& dataPath, std::string& error)
{
    // Results of an earlier call are dropped even if this one fails. After a bad index line, the
    // entries read before it remain in the lists.
    articles.clear();
    infoEntries.clear();

    std::ifstream index(indexPath, std::ios::binary);
    if (!index) {
        error = "cannot read " + indexPath;
        return false;
    }
    std::string data;
    if (!readCompressed(dataPath, data, error)) {
        return false;
    }

    std::string line;
    size_t number = 0;
    while (std::getline(index, line)) {
        // Blank lines count too, so the number in an error message matches the line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::string where = indexPath + ": line " + std::to_string(number) + ": ";
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
        // Exactly two tabs are accepted; a third makes the line malformed.
        if (first == std::string::npos || second == std::string::npos
            || line.find('\t', second + 1) != std::string::npos) {
            error = where + "expected HEADWORD<TAB>OFFSET<TAB>LENGTH";
            return false;
        }
        uint64_t offset = 0;
        uint64_t length = 0;
        if (!decodeNumber(line.substr(first + 1, second - first - 1), offset)
            || !decodeNumber(line.substr(second + 1), length)) {
            error = where + "bad offset or length";
            return false;
        }
        // Testing the offset first keeps the subtraction from wrapping below zero. With 100 bytes
        // of data, offset 90 and length 20 fail because 20 > 10, while offset 100 with length 0
        // passes as an empty article.
        if (offset > data.size() || length > data.size() - offset) {
            error = where + "the article lies outside " + dataPath;
            return false;
        }
        // FreeDict lists some articles once more under an empty headword
        // (their symbol key, stripped); no look-up can reach that entry, and
        // the article keeps its other index entries.
        if (first == 0) {
            continue;
        }
        DictdEntry entry{line.substr(0, first), data.substr(offset, length)};
        (isInfoEntry(entry.headword) ? infoEntries : articles).push_back(std::move(entry));
    }
    return true;
}

const std::vector<DictdEntry>& DictdDatabase::entries() const
{
    return articles;
}

std::string DictdDatabase::info(const std::string& name) const
{
    for (const DictdEntry& entry : infoEntries) {
        // For the name "short" this matches "00databaseshort" or "00-database-short"; the first
        // match in index order wins.
        if (entry.headword == "00database" + name || entry.headword == "00-database-" + name) {
            return entry.text;
        }
    }
    return "";
}
