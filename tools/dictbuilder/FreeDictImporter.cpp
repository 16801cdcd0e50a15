/*
 * Converts dictd articles into dictionary records and alternative spellings, then passes them to a
 * StoreWriter. add() parses an article, appends its senses to the text kept for its headword, and
 * registers the spellings that should lead there. The texts, the sense counters and the spellings
 * live in maps that grow with each call, so all articles have to be added before write() is
 * called. revision() and description() read the database's own entries and do not touch this
 * state.
 */
#include "FreeDictImporter.h"

#include "DictdDatabase.h"
#include "HeadwordForms.h"
#include "PresetDictionary.h"
#include "StoreWriter.h"
#include "StringUtils.h"

#include <algorithm>
#include <sstream>

namespace {

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "12. text" -> "text"; other lines unchanged.
std::string withoutSenseNumber(const std::string& line)
{
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        ++digits;
    }
    // Both the dot and the blank are required, so a sense starting with "3.5 kg" keeps its number.
    if (digits > 0 && line.compare(digits, 2, ". ") == 0) {
        return trim(line.substr(digits + 2));
    }
    return line;
}

}  // namespace

FreeDictImporter::Article FreeDictImporter::parse(const std::string& indexHeadword, const std::string& text)
{
    Article article;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (first) {
            first = false;
            line = trim(line);
            // "headword /pronunciation/", sometimes followed by grammar
            // ("mit /mˈɪt/ ([+ dat]) <prep>"): the headword is the word
            // alone, the rest the article's first line.
            const size_t open = line.find(" /");
            const size_t close = open == std::string::npos ? std::string::npos : line.find('/', open + 2);
            // Without a closing slash the whole line stays the headword: "km /h" is not split.
            if (close != std::string::npos) {
                article.pronunciation = line.substr(open + 1);
                line = trim(line.substr(0, open));
            }
            article.headword = line;
            continue;
        }
        if (trim(line).empty()) {
            // A blank line does not end a sense; an indented line after it still continues the one
            // before.
            continue;
        }
        // Indentation has to be tested before trim() removes it. An indented line with no sense
        // before it starts one itself.
        const bool continuation = line[0] == ' ' || line[0] == '\t';
        line = trim(line);
        if (continuation && !article.senses.empty()) {
            article.senses.back() += " " + line;
        } else {
            article.senses.push_back(withoutSenseNumber(line));
        }
    }
    // Reached when the article is empty or its first line is blank; the index spelling then stands
    // in.
    if (article.headword.empty()) {
        article.headword = trim(indexHeadword);
    }
    // Done last, so a headword taken from the index is normalised as well.
    article.headword = HeadwordForms::plainHyphens(article.headword);
    return article;
}

void FreeDictImporter::add(const DictdEntry& entry)
{
    const Article article = parse(entry.headword, entry.text);
    if (article.senses.empty() || article.headword.empty()) {
        ++skippedArticles;
        return;
    }
    const std::string& key = article.headword;
    std::string& text = texts[key];
    size_t& count = senseCounts[key];
    if (!article.pronunciation.empty()) {
        // The line break goes before each added line except the first, so the record never ends in
        // one.
        text += (text.empty() ? "" : "\n") + article.pronunciation;
    }
    for (const std::string& sense : article.senses) {
        text += (text.empty() ? "" : "\n") + std::to_string(++count) + " " + sense;
    }

    // This spelling keeps its typographic hyphens, unlike the key, so an index form with U+2011
    // becomes a variant leading to the record with plain hyphens.
    const std::string indexForm = trim(entry.headword);
    // The engine's case mapping leaves some capitals as they are (Ä, Ö, Â,
    // ...): a headword typed with its first letter capitalised arrives in
    // the spelling that mapping gives it.
    const std::string typedCapitalised = StringUtils::toLowerCase(HeadwordForms::capitalFirst(key));
    for (const std::string& variant : {HeadwordForms::lower(key), HeadwordForms::fold(key), indexForm,
                                       HeadwordForms::fold(indexForm), typedCapitalised}) {
        addVariant(variant, key);
    }
}

void FreeDictImporter::addAll(const DictdDatabase& database)
{
    for (const DictdEntry& entry : database.entries()) {
        add(entry);
    }
}

void FreeDictImporter::addVariant(const std::string& variant, const std::string& headword)
{
    // A spelling equal to its own headword needs no detour. It may still be a variant of another
    // headword: "polish" can be a record and also lead to "Polish".
    if (variant.empty() || variant == headword) {
        return;
    }
    std::vector<std::string>& targets = variants[variant];
    // Several forms of one headword often coincide, and merged articles bring them again, so each
    // target is listed once. Different headwords can share a spelling: "résumé" and "resumé" both
    // fold to "resume".
    if (std::find(targets.begin(), targets.end(), headword) == targets.end()) {
        targets.push_back(headword);
    }
}

const std::map<std::string, std::string>& FreeDictImporter::records() const
{
    return texts;
}

std::map<std::string, std::vector<std::string>> FreeDictImporter::alternatives() const
{
    return variants;
}

size_t FreeDictImporter::skipped() const
{
    return skippedArticles;
}

std::string FreeDictImporter::revision(const DictdDatabase& database)
{
    std::istringstream in(database.info("info"));
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        // An "Edition:" line without a value is passed over and the search goes on; "Edition: 1.2"
        // yields "Rev: 1.2".
        if (line.compare(0, 8, "Edition:") == 0 && !trim(line.substr(8)).empty()) {
            return "Rev: " + trim(line.substr(8));
        }
    }
    return "";
}

std::string FreeDictImporter::description(const DictdDatabase& database)
{
    std::istringstream in(database.info("short"));
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        // Some databases repeat the entry's own name on its first line.
        if (!line.empty() && line.compare(0, 10, "00database") != 0 && line.compare(0, 11, "00-database") != 0) {
            return line;
        }
    }
    return "";
}

bool FreeDictImporter::write(StoreWriter& writer, RecordEncoding encoding, const std::string& revisionText,
                             std::string& error) const
{
    auto fail = [&]() {
        error = writer.error();
        return false;
    };
    // Only the two compressed encodings get a preset dictionary. It is built from all record
    // texts, not from the alternatives, and is set before the first record is put; an empty one is
    // left out.
    if (encoding == RecordEncoding::Compressed || encoding == RecordEncoding::Compressed3) {
        std::vector<std::string> all;
        all.reserve(texts.size());
        for (const auto& record : texts) {
            all.push_back(record.second);
        }
        const std::string preset = PresetDictionary::build(all);
        if (!preset.empty() && !writer.setPresetDictionary(preset)) {
            return fail();
        }
    }
    if (!revisionText.empty() && !writer.putRevision(revisionText)) {
        return fail();
    }
    // The map yields headwords in byte order, whatever order the articles came in. The first
    // record the writer refuses ends the whole write.
    for (const auto& record : texts) {
        if (!writer.putRecord(record.first, record.second, encoding)) {
            return fail();
        }
    }
    for (const auto& alternative : variants) {
        if (!writer.putAlternatives(alternative.first, alternative.second, encoding)) {
            return fail();
        }
    }
    return true;
}
