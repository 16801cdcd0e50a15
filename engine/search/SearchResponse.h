#pragma once

#include "SearchResponseBase.h"
#include "SearchResultItem.h"

#include <vector>

// The innermost response: the searched word and the items found.
class SearchResponse : public SearchResponseBase
{
public:
    // The engine always passes the output code "0" and an empty message.
    SearchResponse(const std::string& word, const std::string& outputCode, const std::string& errorMsg);

    std::vector<SearchResultItem> getResults() const override;
    std::string getWord() const override;
    std::string getOutputCode() const override;
    void release() override;
    void addResults(const std::vector<SearchResultItem>& items) override;

    // Kept, but never written: the XML's errorMsg element stays empty.
    const std::string& getErrorMsg() const { return errorMsg; }

private:
    std::string word;
    std::string outputCode;
    std::string errorMsg;
    std::vector<SearchResultItem> results;
};
