#pragma once

#include "ILanguageDetector.h"

#include <string>
#include <vector>

class LanguageModel;

// Ranks the languages of its models for a text.
class LanguageDetector : public ILanguageDetector
{
public:
    // The codes detect() ranks.
    static const char* const kRankedLanguages;

    // Takes over the list and its models.
    explicit LanguageDetector(std::vector<LanguageModel*>* models);
    // Frees the models when dispose() was not called.
    ~LanguageDetector() override;

    LanguageDetector(const LanguageDetector&) = delete;
    LanguageDetector& operator=(const LanguageDetector&) = delete;

    // Deletes every model (closing its tables) and the list.
    void dispose() override;
    // rankLanguages() over the seven known languages.
    std::string detect(const std::string& text) override;

private:
    std::vector<LanguageModel*>* models;
};
