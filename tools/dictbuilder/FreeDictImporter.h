#pragma once

#include "RecordEncoder.h"

#include <map>
#include <string>
#include <vector>

class DictdDatabase;
struct DictdEntry;
class StoreWriter;

// Turns the articles of a FreeDict dictionary in dictd form into the records
// of a text2html dictionary: one record per headword (articles of the same
// headword merged), its senses as numbered lines, and "alter::" records that
// lead the headword's other spellings (letter case, accents, the index's own
// spelling) to it.
class FreeDictImporter
{
public:
    // One dictd article taken apart. Its first line is the headword,
    // optionally followed by " /pronunciation/"; every further line is a
    // sense, "N. " numbered or not; an indented line continues the sense
    // before it.
    struct Article
    {
        std::string headword;
        std::string pronunciation;   // with its slashes; "" when absent
        std::vector<std::string> senses;
    };

    static Article parse(const std::string& indexHeadword, const std::string& text);

    // Adds an article; one without senses is skipped (and counted).
    void add(const DictdEntry& entry);
    void addAll(const DictdDatabase& database);

    // Headword -> record text: per merged article its pronunciation line,
    // then its senses as "N text" lines numbered from 1 across the record.
    const std::map<std::string, std::string>& records() const;
    // Spelling -> the headwords it leads to, in the order they came; never
    // lists a spelling as its own alternative.
    std::map<std::string, std::vector<std::string>> alternatives() const;

    size_t skipped() const;

    // "Rev: " and the edition that the database's info entry names, or ""
    // when it names none.
    static std::string revision(const DictdDatabase& database);
    // The database's short description, its first line trimmed.
    static std::string description(const DictdDatabase& database);

    // Writes the preset dictionary, the revision, the records and the
    // alternatives. The writer's content key must already be set.
    bool write(StoreWriter& writer, RecordEncoding encoding, const std::string& revisionText,
               std::string& error) const;

private:
    void addVariant(const std::string& variant, const std::string& headword);

    std::map<std::string, std::string> texts;
    std::map<std::string, size_t> senseCounts;
    std::map<std::string, std::vector<std::string>> variants;
    size_t skippedArticles = 0;
};
