#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

class WfaWriter;

// Builds a language's stems automaton from word forms (for example the
// output of Hunspell's unmunch) and a lemmatizer (for example
// HunspellStemmer): every form is paired with each of its lemmas.
//
// Only forms the engine can look up are kept: the engine lower-cases a word
// before asking the stems store and reads only code points below U+0800, so
// forms holding capitals, digits, apostrophes, other marks or wider
// characters are dropped. A form's lemma equal to the form itself is dropped
// too: the direct look-up already finds that headword.
class StemsImporter
{
public:
    using Lemmatizer = std::function<std::vector<std::string>(const std::string& form)>;

    // The grammatical part of every code; the engine does not read it.
    static const char* const grammar;
    // Enough for the Spanish and English Hunspell dictionaries (about 660,000
    // and 60,000 pairs) with room to spare; see README.
    static const size_t defaultMaxPairs = 1500000;

    explicit StemsImporter(size_t maxPairs = defaultMaxPairs);

    static bool acceptsForm(const std::string& form);

    // Collects one form; duplicates count once.
    void addForm(const std::string& form);
    // Collects one form per line.
    void readForms(std::istream& in);

    // Pairs every collected form, in byte order, with its lemmas until the
    // pair cap is reached.
    void lemmatize(const Lemmatizer& lemmatizer, WfaWriter& writer);

    struct Stats
    {
        size_t formsRead = 0;       // lines and forms offered
        size_t formsRejected = 0;   // not a form the engine can look up
        size_t formsDistinct = 0;   // kept, duplicates counted once
        size_t formsUnpaired = 0;   // no lemma other than the form itself
        size_t pairs = 0;
        bool capped = false;        // the cap stopped the pairing early
    };
    const Stats& stats() const;

private:
    size_t maxPairs;
    std::set<std::string> forms;
    Stats counts;
};
