#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The words a search benchmark asks for, derived at run time from the
// headwords of installed dictd .index files: each picked headword becomes one
// search as a user would make it (the headword, an inflected form, the word
// capitalised at a sentence start, a word of a multi-word headword), with a
// context of the index's language around it. Most contexts are messages of
// the installed programs' translation catalogs (the language models' training
// text), one of their words standing for the searched one; the others are
// made-up sentences.
class SampleWords
{
public:
    struct Search
    {
        std::string word;
        std::string context;  // marks the word's place with "<w>"
        std::string language;
    };

    // One language's index: "es", "en" and "de" get inflected forms and
    // sentences of their own; any other code gets headwords and English
    // sentences.
    struct Source
    {
        std::string language;
        std::string indexPath;
    };

    // Parses "es:/path/a.index,en:/path/b.index"; false with the reason.
    static bool parseSources(const std::string& text, std::vector<Source>& sources, std::string& error);

    // About `count` searches spread evenly over every source's headwords,
    // in a fixed order; false with the reason when an index cannot be read.
    bool build(const std::vector<Source>& sources, std::size_t count, std::string& error);

    const std::vector<Search>& searches() const { return list; }
    // Inflected forms made for the searches, by language.
    std::vector<std::string> inflectedForms(const std::string& language) const;

    // Headwords of a dictd index in file order, without its "00database"
    // entries and without those holding characters from U+0800 on (as
    // contexts, for the engine prints a line for each such word).
    static bool readHeadwords(const std::string& indexPath, std::vector<std::string>& headwords,
                              std::string& error);
    // A plausible inflected form of a headword of `language`.
    static std::string inflect(const std::string& headword, const std::string& language, std::size_t variant);
    // Sentences of `language` holding "<w>" once.
    static const std::vector<std::string>& sentences(const std::string& language);
    // Messages of eight to twenty-five words from the catalogs of `language`
    // under /usr/share/locale (for "en" the originals of the Spanish ones),
    // cleaned as the training text is; in catalog order.
    static std::vector<std::string> catalogMessages(const std::string& language);
    // The same from catalogs the language models were not trained on, less
    // the lines the training catalogs also hold.
    static std::vector<std::string> heldOutMessages(const std::string& language);
    // `message` with its word at `index` (modulo the word count) replaced by
    // "<w>".
    static std::string markWord(const std::string& message, std::size_t index);

private:
    std::vector<Search> list;
    std::vector<std::pair<std::string, std::string>> forms;  // language, form
};
