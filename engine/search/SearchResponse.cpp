/*
 * Holds the searched word and codes fixed at construction, and a result list that grows by
 * appending; release has nothing to do because every member is a value.
 */
#include "SearchResponse.h"

SearchResponse::SearchResponse(const std::string& word_, const std::string& outputCode_,
                               const std::string& errorMsg_)
    : word(word_), outputCode(outputCode_), errorMsg(errorMsg_)
{
}

std::vector<SearchResultItem> SearchResponse::getResults() const
{
    return results;
}

std::string SearchResponse::getWord() const
{
    return word;
}

std::string SearchResponse::getOutputCode() const
{
    return outputCode;
}

void SearchResponse::release()
{
}

void SearchResponse::addResults(const std::vector<SearchResultItem>& items)
{
    // Items of earlier calls stay in front.
    results.insert(results.end(), items.begin(), items.end());
}
