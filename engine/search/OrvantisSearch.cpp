/*
 * Implements the exported searches as thin overloads over a few common bodies. An XML or HTML
 * search goes through a CombinationSearcher built for that one call; a text search passes no
 * searcher and a fixed limit of 1. Each path ends in search_serialized, whose serializer argument
 * settles the output format, and runs inside guarded, which turns an exception into the answer
 * "error". Shorter overloads fill in 1 for definitions and translations and an empty text for a
 * source or book path. searchTxt also replaces the parser of the working dictionaries.
 */
#include "OrvantisSearch.h"

#include "CombinationSearcher.h"
#include "Dictionary.h"
#include "DictionaryConfiguration.h"
#include "EngineLogger.h"
#include "LastError.h"
#include "ParserRegistry.h"
#include "search_serialized.h"

#include <exception>
#include <stdexcept>

namespace Orvantis {
namespace {

const char kError[] = "error";
const int kTextLimit = 1;

// The answer of a search export: its body's text, or "error" with the
// failure kept as the last error. No pending error outlives the call.
template <typename Body>
std::string guarded(Body body)
{
    // The assignment below happens only if body returns, so a throw at any point leaves this word
    // as the answer.
    std::string answer = kError;
    try {
        answer = body();
    } catch (const std::exception& e) {
        setLastException(e);
    } catch (...) {
        // Nothing may cross the library boundary: the caller cannot know
        // what else to catch.
        setLastException(std::runtime_error("unknown exception during the search"));
    }
    // Reached after success and failure alike, so the answer text, not this flag, tells the caller
    // that a search failed.
    LastError::instance().pending = false;
    return answer;
}

// The set holding the source dictionary alone (the default dictionary for
// an id that no dictionary has); empty for no source.
DictionarySet sourceSet(const char* function, const std::string& word, const std::string& context,
                        const std::string& source)
{
    DictionarySet dictionaries;
    // Stops before the lookup, so that a missing source yields an empty set and not a dictionary
    // the caller never named.
    if (source.empty())
        return dictionaries;
    Dictionary* dictionary = DictionaryConfiguration::getInstance()->getDictionary(source);
    // Both callers run inside guarded, so this throw makes the export answer "error" where the
    // next lines would dereference null.
    if (!dictionary)
        throw std::runtime_error("no dictionary for the source " + source);
    const std::string name = dictionary->getName();
    logMessage(getLogger(), OVX_LOG_INFO, function, "word [%s] context [%s] source [%s] dictionary [%s]",
               word.c_str(), context.c_str(), source.c_str(), name.c_str());
    dictionaries[dictionary->getOrder()] = dictionary;
    return dictionaries;
}

std::string searchWithCombinations(ResponseSerializer serializer, const std::string& key, const std::string& word,
                                   const std::string& context, const DictionarySet& dictionaries, int limit,
                                   int definitions, int translations, const std::string& bookPath)
{
    // The searcher lives on the stack and its address is lent for this one call. The configuration
    // is fetched at each search, so a rebuilt one is picked up by the next.
    CombinationSearcher searcher(DictionaryConfiguration::getInstance());
    return search_serialized(&searcher, key, word, context, serializer, dictionaries, limit, definitions,
                             translations, bookPath);
}

std::string xmlSearch(const std::string& key, const std::string& word, const std::string& context, int limit,
                      int definitions, int translations, const std::string& bookPath)
{
    // Capturing by reference holds because guarded runs the body before it returns. The empty
    // DictionarySet names no dictionary, as XML searches take no source.
    return guarded([&] {
        return searchWithCombinations(serializeXml, key, word, context, DictionarySet(), limit, definitions,
                                      translations, bookPath);
    });
}

std::string htmlSearch(const std::string& key, const std::string& word, const std::string& context, int limit,
                       const std::string& source, int definitions, int translations, const std::string& bookPath)
{
    return guarded([&] {
        // Has to stay inside the body: sourceSet can throw, and outside guarded the exception
        // would leave the library.
        const DictionarySet dictionaries = sourceSet("searchHtml", word, context, source);
        return searchWithCombinations(serializeHtml, key, word, context, dictionaries, limit, definitions,
                                      translations, bookPath);
    });
}

// The common body of the text searches but searchTxt.
std::string _search(const std::string& key, const std::string& word, const std::string& context,
                    const std::string& source, int definitions, int translations, const std::string& bookPath)
{
    return guarded([&] {
        const DictionarySet dictionaries = sourceSet("_search", word, context, source);
        // The null searcher and the constant limit set the text searches apart from the XML and
        // HTML ones; callers cannot choose the limit.
        return search_serialized(nullptr, key, word, context, serializeText, dictionaries, kTextLimit,
                                 definitions, translations, bookPath);
    });
}

} // namespace

std::string searchXml(std::string key, std::string word, std::string context, int limit, int definitions,
                      int translations)
{
    return xmlSearch(key, word, context, limit, definitions, translations, "");
}

std::string searchXml(std::string key, std::string word, std::string context, int limit)
{
    return xmlSearch(key, word, context, limit, 1, 1, "");
}

// Differs from the five-argument form's shorter namesake by passing bookPath on; definitions and
// translations stay at 1.
std::string searchXmlEx(std::string key, std::string word, std::string context, std::string bookPath, int limit)
{
    return xmlSearch(key, word, context, limit, 1, 1, bookPath);
}

std::string searchHtml(std::string key, std::string word, std::string context, int limit, std::string source,
                       int definitions, int translations)
{
    return htmlSearch(key, word, context, limit, source, definitions, translations, "");
}

std::string searchHtml(std::string key, std::string word, std::string context, int limit, std::string source)
{
    return htmlSearch(key, word, context, limit, source, 1, 1, "");
}

std::string searchHtmlEx(std::string key, std::string word, std::string context, std::string bookPath, int limit)
{
    return htmlSearch(key, word, context, limit, "", 1, 1, bookPath);
}

std::string search(std::string key, std::string word, std::string context, std::string source, int definitions,
                   int translations)
{
    return _search(key, word, context, source, definitions, translations, "");
}

std::string search(std::string key, std::string word, std::string context, std::string source)
{
    return _search(key, word, context, source, 1, 1, "");
}

// The argument after context decides between the overloads: two integers mean no source, while a
// text there is taken as the source.
std::string search(std::string key, std::string word, std::string context, int definitions, int translations)
{
    return _search(key, word, context, "", definitions, translations, "");
}

std::string search(std::string key, std::string word, std::string context)
{
    return _search(key, word, context, "", 1, 1, "");
}

std::string searchEx(std::string key, std::string word, std::string context, std::string bookPath)
{
    return _search(key, word, context, "", 1, 1, bookPath);
}

std::string searchTxt(std::string key, std::string word, std::string context, int definitions, int translations)
{
    return guarded([&] {
        // The plain-text parser stays on the working dictionaries for every
        // later search, until the configuration is rebuilt.
        DictionarySet dictionaries;
        const std::vector<Dictionary*> working = DictionaryConfiguration::getInstance()->getWorkingDictionaries();
        // Without a working dictionary the registry is left alone and the search goes ahead with
        // an empty set.
        if (!working.empty()) {
            IParser* text = ParserRegistry::getParser("xml2text");
            for (Dictionary* dictionary : working) {
                // The working dictionaries all get the same pointer; the registry owns the object,
                // so none of them may delete it.
                dictionary->parser = text;
                // Two dictionaries with the same order would share one slot, and the later one
                // would take it.
                dictionaries[dictionary->getOrder()] = dictionary;
            }
        }
        return search_serialized(nullptr, key, word, context, serializeText, dictionaries, kTextLimit, definitions,
                                 translations, "");
    });
}

} // namespace Orvantis
