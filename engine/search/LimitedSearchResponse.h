#pragma once

#include "SearchResponseDecorator.h"

// Keeps at most `limit` results of the layer it wraps.
class LimitedSearchResponse : public SearchResponseDecorator
{
public:
    // Takes over inner. A limit of 0 or less keeps nothing.
    LimitedSearchResponse(ISearchResponse* inner, int limit);

    std::vector<SearchResultItem> getResults() const override;

private:
    int limit;
};
