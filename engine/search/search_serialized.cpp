/*
 * Runs one search and returns the response as a string made by the serializer the caller picks. An
 * enriched book, if a path is given, is searched first and alone; the dictionary set is used only
 * when there is no book or the book gives no result. Both searches go through findInDicts, and the
 * key is set on the dictionaries before each.
 */
#include "search_serialized.h"

#include "CombinationSearcher.h"
#include "Dictionary.h"
#include "DictionaryConfiguration.h"
#include "EngineLogger.h"
#include "ISearchResponse.h"
#include "Orvantis.h"
#include "SearchResponse.h"
#include "SearchResultItem.h"

#include <memory>

namespace {

const char kSearchSerialized[] = "search_serialized";
const std::size_t kRuleWidth = 19;

// The book goes under this order, alone in its set.
const int kBookOrder = 0;

} // namespace

// The unnamed string is the searched word, which search_serialized passes to whichever serializer
// it is given.
std::string serializeXml(ISearchResponse* response, std::string)
{
    return response->toXml();
}

std::string serializeHtml(ISearchResponse* response, std::string)
{
    return response->toHtml();
}

std::string serializeText(ISearchResponse* response, std::string)
{
    return response->toText();
}

std::string search_serialized(ISearchEngine* searcher, std::string key, std::string word, std::string context,
                              ResponseSerializer serializer, DictionarySet dictionaries, int limit,
                              int definitions, int translations, std::string bookPath)
{
    logFramed(kSearchSerialized, "BEGINNING OF SEARCH", kRuleWidth);
    // This word is answered with the engine version before a book or dictionary is opened, and the
    // serializer is not used.
    if (word == "zeltoversion")
        return Orvantis::getVersion();

    logMessage(getLogger(), OVX_LOG_INFO, "search_serialized - ready to search", "word [%s] context [%s]",
               word.c_str(), context.c_str());

    SearchResponsePtr response;
    if (!bookPath.empty()) {
        // The book lives for this search only; the response keeps copies of
        // its items.
        const std::unique_ptr<Dictionary> book(Dictionary::openEnrichedBook(bookPath));
        book->setKey(key);
        DictionarySet bookSet;
        bookSet[kBookOrder] = book.get();
        response = findInDicts(searcher, key, word, context, bookSet, limit);
        if (response->getResults().empty()) {
            logMessage(getLogger(), OVX_LOG_INFO, kSearchSerialized, "definitions not found in enriched dictionary");
            // A null response tells the block below to search the dictionaries.
            response.reset();
        } else {
            logMessage(getLogger(), OVX_LOG_INFO, kSearchSerialized, "definitions found in enriched dictionary");
        }
    }

    if (!response) {
        // definitions and translations count only when the caller gives no set; a given set keeps
        // its dictionaries and just gets the key.
        if (dictionaries.empty())
            dictionaries = buildDictionarySet(key, word, context, definitions, translations);
        else
            setDictionarySetKey(key, dictionaries);
        response = findInDicts(searcher, key, word, context, dictionaries, limit);
    }

    const std::string result = serializer(response.get(), word);
    response.reset();
    logFramed(kSearchSerialized, "END OF SEARCH", kRuleWidth);
    return result;
}

SearchResponsePtr findInDicts(ISearchEngine* searcher, std::string key, std::string word, std::string context,
                              DictionarySet dictionaries, int limit)
{
    if (word.empty()) {
        logMessage(getLogger(), OVX_LOG_INFO, "findInDicts",
                   "called with empty word, and context: [%s]. Returning null result.", context.c_str());
        // A response object and not a null pointer, since search_serialized uses it without a
        // check.
        return SearchResponsePtr(new SearchResponse("", "0", ""));
    }
    if (searcher)
        return searcher->search(key, word, context, dictionaries, limit);
    // Lives for this call only, so the response must stand without it.
    CombinationSearcher own(DictionaryConfiguration::getInstance());
    return own.search(key, word, context, dictionaries, limit);
}

DictionarySet buildDictionarySet(std::string key, std::string, std::string, int definitions, int translations)
{
    DictionarySet dictionaries;
    for (Dictionary* dictionary : DictionaryConfiguration::getInstance()->getDictionaries(definitions, translations)) {
        dictionary->setKey(key);
        // Orders serve as keys, so of two dictionaries with the same order the later replaces the
        // earlier: orders 3, 1, 3 leave two entries.
        dictionaries[dictionary->getOrder()] = dictionary;
    }
    return dictionaries;
}

// The set is const but the dictionaries are not: the key changes in the objects it points to. No
// entry may be null.
void setDictionarySetKey(std::string key, const DictionarySet& dictionaries)
{
    for (const auto& entry : dictionaries)
        entry.second->setKey(key);
}
