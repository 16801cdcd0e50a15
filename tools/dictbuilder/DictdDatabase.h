#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One article of a dictd database: the headword as the index lists it and
// the article's text.
struct DictdEntry
{
    std::string headword;
    std::string text;
};

// Reads a dictd database: the tab-separated .index file (headword, offset,
// length; numbers in dictd's base-64 digits) and the data file, plain or
// dictzip-compressed (dictzip is gzip with an extra header field, which zlib
// reads as any gzip file).
class DictdDatabase
{
public:
    // False with the reason in `error` when a file cannot be read, an index
    // line is malformed or points outside the data.
    bool open(const std::string& indexPath, const std::string& dataPath, std::string& error);

    // The articles in index order, without the database's own "00database"
    // entries and without index lines whose headword is empty.
    const std::vector<DictdEntry>& entries() const;

    // The text of the database's entry "00database<name>" (or the older
    // spelling "00-database-<name>"), e.g. "short" or "info"; "" when absent.
    std::string info(const std::string& name) const;

    // A number in dictd's digits (A-Z, a-z, 0-9, +, / for 0 to 63, most
    // significant first).
    static bool decodeNumber(const std::string& digits, uint64_t& value);

    // The whole content of a gzip or plain file.
    static bool readCompressed(const std::string& path, std::string& bytes, std::string& error);

private:
    std::vector<DictdEntry> articles;
    std::vector<DictdEntry> infoEntries;
};
