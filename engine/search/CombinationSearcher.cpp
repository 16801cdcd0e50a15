#include "CombinationSearcher.h"

#include "CombinationGenerator.h"
#include "DefaultSortingStrategy.h"
#include "Dictionary.h"
#include "DictionaryConfiguration.h"
#include "IndexEntry.h"
#include "LanguageFilteredSearchResponse.h"
#include "LimitedSearchResponse.h"
#include "RepositoryCollection.h"
#include "SearchResponse.h"
#include "SearchResultItem.h"
#include "SortingEngine.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

CombinationSearcher::CombinationSearcher(DictionaryConfiguration* configuration_)
    : configuration(configuration_)
{
    if (!configuration)
        throw std::invalid_argument("CombinationSearcher needs a dictionary configuration");
}

SearchResponsePtr CombinationSearcher::search(std::string key, std::string word, std::string context,
                                              DictionarySet dictionaries, int limit)
{
    configuration->setKeyForAllDictionaries(key);
    Dictionary* stopWords = configuration->getDictionary(DictionaryConfiguration::kStopWordsId);

    CombinationGenerator generator(word, context);
    const std::vector<std::string> combinations = generator.generate(stopWords);
    const std::vector<SearchResultItem> results = collectResults(combinations, dictionaries);

    // Each layer takes over the one below, also when its own construction
    // fails, so the chain is never left half-owned.
    SearchResponsePtr response(new SearchResponse(word, "0", ""));
    response.reset(new LanguageFilteredSearchResponse(response.release(), word, context,
                                                      configuration->getFirstPath()));
    response.reset(new LimitedSearchResponse(response.release(), limit));
    response->addResults(results);
    return response;
}

std::vector<SearchResultItem> CombinationSearcher::collectResults(const std::vector<std::string>& combinations,
                                                                  const DictionarySet& dictionaries)
{
    // An entry whose text no dictionary of the search may hold finds
    // nothing, whatever its kind, and neither does any entry it could be a
    // duplicate of (they share the text): repositories may leave it out,
    // and it goes before the sort. Most combinations of several words are
    // such.
    const IIndexRepository::FindableTest findable = [&dictionaries](const std::string& text) {
        for (const auto& numbered : dictionaries) {
            if (numbered.second && numbered.second->mayHold(text))
                return true;
        }
        return false;
    };
    IndexEntryList entries;
    if (const RepositoryCollection* collection = configuration->getRepositoryCollection()) {
        for (const std::string& combination : combinations) {
            IndexEntryList found = collection->getEntries(combination, findable);
            if (entries.empty())
                entries = std::move(found);
            else
                entries.insert(entries.end(), std::make_move_iterator(found.begin()),
                               std::make_move_iterator(found.end()));
        }
    }

    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&findable](const IndexEntry& entry) { return !findable(entry.getEntry()); }),
                  entries.end());

    {
        SortingEngine sorting(new DefaultSortingStrategy());
        sorting.sort(entries);
    }

    // Entries that run once the cap is reached return without a look-up.
    std::vector<SearchResultItem> results;
    for (const IndexEntry& entry : entries)
        entry.run(results, dictionaries, kCollectionCap);
    return results;
}
