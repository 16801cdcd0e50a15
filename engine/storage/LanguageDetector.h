#pragma once

#include "ILanguageDetector.h"

#include <vector>

class LanguageModel;

// Ranks the languages of its models for a text.
// Placeholder: without models the ranking is empty.
class LanguageDetector : public ILanguageDetector
{
public:
    explicit LanguageDetector(std::vector<LanguageModel*>* models_) : models(models_) {}

    void dispose() override
    {
        // The placeholder list never holds models.
        delete models;
        models = nullptr;
    }

    std::string detect(const std::string& /*text*/) override { return std::string(); }

private:
    std::vector<LanguageModel*>* models;
};
