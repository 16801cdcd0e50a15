#pragma once

#include "DictionarySet.h"
#include "SearchResponseDeleter.h"

#include <string>

class ISearchEngine;
class ISearchResponse;

// One rendering of a response; the word is not used.
typedef std::string (*ResponseSerializer)(ISearchResponse* response, std::string word);

std::string serializeXml(ISearchResponse* response, std::string word);
std::string serializeHtml(ISearchResponse* response, std::string word);
std::string serializeText(ISearchResponse* response, std::string word);

// The search driver behind every search export. Answers "zeltoversion" with
// the engine version; otherwise searches the book first (when bookPath is
// not empty), then the dictionaries (those the flags select when the set is
// empty), and renders the response. A null searcher means a combination
// searcher over the configuration. Throws what the search throws; the
// response chain and the book are freed on every way out.
std::string search_serialized(ISearchEngine* searcher, std::string key, std::string word, std::string context,
                              ResponseSerializer serializer, DictionarySet dictionaries, int limit,
                              int definitions, int translations, std::string bookPath);

// An empty response for an empty word (the searcher is not run), else the
// searcher's response.
SearchResponsePtr findInDicts(ISearchEngine* searcher, std::string key, std::string word, std::string context,
                              DictionarySet dictionaries, int limit);

// The dictionaries the flags select, keyed by their order, each given the key.
DictionarySet buildDictionarySet(std::string key, std::string word, std::string context, int definitions,
                                 int translations);

void setDictionarySetKey(std::string key, const DictionarySet& dictionaries);
