/*
 * Cuts the wrapped response's results down to their first limit entries, in unchanged order.
 */
#include "LimitedSearchResponse.h"

#include "SearchResultItem.h"

LimitedSearchResponse::LimitedSearchResponse(ISearchResponse* inner_, int limit_)
    : SearchResponseDecorator(inner_), limit(limit_)
{
}

std::vector<SearchResultItem> LimitedSearchResponse::getResults() const
{
    std::vector<SearchResultItem> all = SearchResponseDecorator::getResults();
    // Comes before the casts: a negative limit would become a huge size_t and cut nothing.
    if (limit <= 0)
        return {};
    if (all.size() > static_cast<std::size_t>(limit))
        all.resize(static_cast<std::size_t>(limit));
    return all;
}
