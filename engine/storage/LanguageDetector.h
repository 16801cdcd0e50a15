#pragma once

#include "ILanguageDetector.h"

#include <memory>
#include <string>
#include <vector>

class JointTransitions;
class LanguageModel;

// Ranks the languages of its models for a text.
class LanguageDetector : public ILanguageDetector
{
public:
    // The codes detect() ranks.
    static const char* const kRankedLanguages;

    // Takes over the list and its models.
    explicit LanguageDetector(std::vector<LanguageModel*>* models);
    // Uses the engine's shared models of `languages` under the models folder
    // `folder` (see SharedLanguageModels), taken at the first detect(): a
    // detector that is never asked opens nothing.
    LanguageDetector(const std::string& folder, const std::string& languages);
    // Frees the models when dispose() was not called.
    ~LanguageDetector() override;

    LanguageDetector(const LanguageDetector&) = delete;
    LanguageDetector& operator=(const LanguageDetector&) = delete;

    // Lets go of the models: its own are deleted (closing their tables).
    void dispose() override;
    // rankLanguages() over the seven known languages.
    std::string detect(const std::string& text) override;

private:
    std::shared_ptr<std::vector<LanguageModel*>> models;
    // The shared models' joined tables, once made.
    std::shared_ptr<const JointTransitions> joint;
    std::string sharedFolder;
    std::string sharedLanguages;
    bool shared = false;
};
