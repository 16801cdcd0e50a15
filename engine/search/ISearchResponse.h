#pragma once

#include <string>
#include <vector>

class SearchResultItem;

// The answer of one search: a plain response, possibly wrapped by
// decorators that narrow its results. The owner of a chain calls release()
// on the outermost object and then deletes it (SearchResponsePtr does both).
class ISearchResponse
{
public:
    virtual ~ISearchResponse() = default;
    virtual std::string toText() const = 0;
    virtual std::string toXml() const = 0;
    virtual std::string toHtml() const = 0;
    // A new list; the serialisations read the results only through it.
    virtual std::vector<SearchResultItem> getResults() const = 0;
    virtual std::string getWord() const = 0;
    virtual std::string getOutputCode() const = 0;
    // Releases what the response owns below it.
    virtual void release() = 0;
    // Appends copies of the items.
    virtual void addResults(const std::vector<SearchResultItem>& items) = 0;
};
