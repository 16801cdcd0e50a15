/*
 * Collects word forms, then writes form and lemma pairs to an automaton writer. Forms gather in a
 * sorted set, which removes duplicates and fixes the order of pairing, so all forms should be
 * added before lemmatize runs. The counters keep adding up across calls.
 */
#include "StemsImporter.h"

#include "HeadwordForms.h"
#include "WfaWriter.h"

#include <istream>
#include <set>

const char* const StemsImporter::grammar = "X";

namespace {

// Letters only, perhaps joined by hyphens, each below U+0800.
bool isAutomatonWord(const std::string& text)
{
    std::u16string units;
    if (text.empty() || !WfaWriter::utf8ToUtf16(text, units)) {
        return false;
    }
    // Surrogate units lie above 0x800 and fail the letter test. "co-op" passes; "-op" and "co-" do
    // not.
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || (u >= 0xC0 && u < 0x800 && u != 0xD7 && u != 0xF7);
        const bool innerHyphen = u == '-' && i > 0 && i + 1 < units.size();
        if (!letter && !innerHyphen) {
            return false;
        }
    }
    return true;
}

}  // namespace

StemsImporter::StemsImporter(size_t maxPairs) : maxPairs(maxPairs)
{
}

bool StemsImporter::acceptsForm(const std::string& form)
{
    return isAutomatonWord(form) && HeadwordForms::lower(form) == form;
}

void StemsImporter::addForm(const std::string& form)
{
    ++counts.formsRead;
    if (!acceptsForm(form)) {
        ++counts.formsRejected;
        return;
    }
    if (forms.insert(form).second) {
        ++counts.formsDistinct;
    }
}

void StemsImporter::readForms(std::istream& in)
{
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            addForm(line);
        }
    }
}

void StemsImporter::lemmatize(const Lemmatizer& lemmatizer, WfaWriter& writer)
{
    for (const std::string& form : forms) {
        bool paired = false;
        std::set<std::string> seen;
        for (const std::string& lemma : lemmatizer(form)) {
            // A lemma may hold capitals, unlike a form; repeats from the lemmatizer are dropped.
            if (lemma == form || !isAutomatonWord(lemma) || !seen.insert(lemma).second) {
                continue;
            }
            // Tested only when another pair is due, so exactly maxPairs pairs with nothing further
            // do not count as capped. Forms after the stop are not counted as unpaired.
            if (counts.pairs >= maxPairs) {
                counts.capped = true;
                return;
            }
            std::string error;
            if (writer.add(form, WfaWriter::codeFor(form, lemma, grammar), error)) {
                ++counts.pairs;
                paired = true;
            }
        }
        if (!paired) {
            ++counts.formsUnpaired;
        }
    }
}

const StemsImporter::Stats& StemsImporter::stats() const
{
    return counts;
}
