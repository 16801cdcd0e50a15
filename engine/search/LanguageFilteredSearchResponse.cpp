/*
 * Narrows a wrapped response's results to one language, the one detected in the text around the
 * searched word. getResults fetches the results, skips detection if they already share a language,
 * and otherwise puts the word into the context and asks the detector. An abstaining verdict, or
 * one that no result matches, leaves the list as it was. The detector belongs to this object and
 * goes with release or the destructor, whichever comes first.
 */
#include "LanguageFilteredSearchResponse.h"

#include "DetectedLanguage.h"
#include "EngineLogger.h"
#include "LanguageDetector.h"
#include "LanguageDetectorWrapper.h"
#include "SearchResultItem.h"
#include "SharedLanguageModels.h"
#include "StringUtils.h"

#include <memory>

namespace {
ILanguageDetectorWrapper* createDetector(const std::string& folder)
{
    // The engine's shared models, taken only when a context needs them.
    return new LanguageDetectorWrapper(
        new LanguageDetector(LanguageFilteredSearchResponse::modelsFolder(folder),
                             SharedLanguageModels::kDetectedLanguages));
}
}

LanguageFilteredSearchResponse::LanguageFilteredSearchResponse(ISearchResponse* inner_,
                                                               const std::string& word_,
                                                               const std::string& context_,
                                                               const std::string& folder)
    // Should the models fail to load, the already built base frees inner.
    : SearchResponseDecorator(inner_), word(word_), context(context_), detector(createDetector(folder))
{
}

// A null detector is accepted: getResults then returns the wrapped results unfiltered.
LanguageFilteredSearchResponse::LanguageFilteredSearchResponse(ISearchResponse* inner_,
                                                               const std::string& word_,
                                                               const std::string& context_,
                                                               ILanguageDetectorWrapper* detector_)
    : SearchResponseDecorator(inner_), word(word_), context(context_), detector(detector_)
{
}

LanguageFilteredSearchResponse::~LanguageFilteredSearchResponse()
{
    disposeDetector();
}

std::string LanguageFilteredSearchResponse::modelsFolder(const std::string& folder)
{
    return SharedLanguageModels::modelsFolder(folder);
}

std::vector<SearchResultItem> LanguageFilteredSearchResponse::getResults() const
{
    std::vector<SearchResultItem> all = SearchResponseDecorator::getResults();
    if (!detector || !holdsSeveralLanguages(all))
        return all;

    const std::string text = StringUtils::replaceAll(context, "<w>", word);
    const std::unique_ptr<DetectedLanguage> verdict(detector->detectLanguage(text));
    // A null verdict gets this word for the log line only; the test below returns before it could
    // be compared with an item.
    const std::string language = verdict ? verdict->getLanguage() : std::string("abstention");
    logMessage(getLogger(), OVX_LOG_INFO, "LanguageFilteredSearchResponse::getResults",
               "filtering result by detected language: [%s]", language.c_str());

    if (!verdict || verdict->isAbstention())
        return all;

    std::vector<SearchResultItem> kept;
    for (const SearchResultItem& item : all) {
        if (item.isLanguage(language))
            kept.push_back(item);
    }
    // From results in es, es and en, the verdict en keeps one item; the verdict fr keeps none, so
    // all three come back rather than an empty list.
    return kept.empty() ? all : kept;
}

bool LanguageFilteredSearchResponse::holdsSeveralLanguages(const std::vector<SearchResultItem>& items)
{
    // Results in one language come back whole whatever the verdict (kept
    // all, or none kept and all returned), so the context need not be read.
    for (const SearchResultItem& item : items) {
        // An empty list never reaches front(), as the loop body does not run.
        if (!item.isLanguage(items.front().getLanguage()))
            return true;
    }
    return false;
}

void LanguageFilteredSearchResponse::release()
{
    SearchResponseDecorator::release();
    disposeDetector();
}

// The destructor comes through here, and an exception leaving dispose would end the program
// because of the noexcept.
void LanguageFilteredSearchResponse::disposeDetector() noexcept
{
    // Lets release and the destructor both call this: the second call finds detector empty, so
    // dispose runs once.
    if (!detector)
        return;
    detector->dispose();
    detector.reset();
}
