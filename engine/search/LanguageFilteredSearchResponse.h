#pragma once

#include "ILanguageDetectorWrapper.h"
#include "SearchResponseDecorator.h"

#include <memory>

// Keeps the results in the language detected in the word's context; falls
// back to every result when the detector abstains or nothing matches.
class LanguageFilteredSearchResponse : public SearchResponseDecorator
{
public:
    // Takes over inner. context may mark the word's place with "<w>".
    // folder holds the "models" folder of the language models.
    LanguageFilteredSearchResponse(ISearchResponse* inner, const std::string& word,
                                   const std::string& context, const std::string& folder);
    // Takes over inner and detector (for callers that bring their own).
    LanguageFilteredSearchResponse(ISearchResponse* inner, const std::string& word,
                                   const std::string& context, ILanguageDetectorWrapper* detector);
    ~LanguageFilteredSearchResponse() override;

    // Detects anew at every call where the results are in more than one
    // language (otherwise the filter could not change them).
    std::vector<SearchResultItem> getResults() const override;
    // Releases inner, then disposes of the detector.
    void release() override;

    // folder with a separator appended when it lacks one, then "models/".
    static std::string modelsFolder(const std::string& folder);

private:
    static bool holdsSeveralLanguages(const std::vector<SearchResultItem>& items);
    void disposeDetector() noexcept;

    std::string word;
    std::string context;
    std::unique_ptr<ILanguageDetectorWrapper> detector;
};
