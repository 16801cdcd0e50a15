/*
 * Keeps one Hunspell dictionary behind a pointer that open fills and stems queries. Any failed
 * open leaves the pointer empty, even if an earlier dictionary was loaded, and stems then answers
 * with an empty list.
 */
#include "HunspellStemmer.h"

#include <hunspell.hxx>

#include <fstream>

// Defined here because destroying the unique_ptr needs the complete Hunspell type, which the
// header only declares.
HunspellStemmer::HunspellStemmer() = default;
HunspellStemmer::~HunspellStemmer() = default;

bool HunspellStemmer::open(const std::string& affPath, const std::string& dicPath, std::string& error)
{
    hunspell.reset();
    // Hunspell itself accepts missing files silently and then knows no word.
    for (const std::string& path : {affPath, dicPath}) {
        if (!std::ifstream(path).good()) {
            error = "cannot read " + path;
            return false;
        }
    }
    std::unique_ptr<Hunspell> loaded(new Hunspell(affPath.c_str(), dicPath.c_str()));
    const std::string encoding = loaded->get_dict_encoding();
    if (encoding != "UTF-8" && encoding != "utf-8") {
        error = affPath + ": the dictionary's encoding is " + encoding + "; only UTF-8 dictionaries are taken";
        return false;
    }
    hunspell = std::move(loaded);
    return true;
}

std::vector<std::string> HunspellStemmer::stems(const std::string& form) const
{
    if (!hunspell) {
        return {};
    }
    return hunspell->stem(form);
}
