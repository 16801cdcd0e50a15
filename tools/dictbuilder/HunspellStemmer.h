#pragma once

#include <memory>
#include <string>
#include <vector>

class Hunspell;

// The stems (dictionary roots) of word forms, from a Hunspell dictionary
// through the Hunspell library.
class HunspellStemmer
{
public:
    HunspellStemmer();
    ~HunspellStemmer();

    HunspellStemmer(const HunspellStemmer&) = delete;
    HunspellStemmer& operator=(const HunspellStemmer&) = delete;

    // Loads the .aff/.dic pair. Only UTF-8 dictionaries are taken, so that
    // forms and stems need no conversion; false with the reason otherwise.
    bool open(const std::string& affPath, const std::string& dicPath, std::string& error);

    // The stems Hunspell finds for the form, in its order; none for a form it
    // does not accept.
    std::vector<std::string> stems(const std::string& form) const;

private:
    std::unique_ptr<Hunspell> hunspell;
};
