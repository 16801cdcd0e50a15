/*
 * Forwards each query to the wrapped layer, so a subclass overrides only what it changes. After
 * release the layer stays usable but hollow: getters return empty values and addResults drops its
 * items.
 */
#include "SearchResponseDecorator.h"

#include "SearchResultItem.h"

SearchResponseDecorator::SearchResponseDecorator(ISearchResponse* inner_)
    : inner(inner_)
{
}

SearchResponseDecorator::~SearchResponseDecorator()
{
    releaseInner();
}

void SearchResponseDecorator::releaseInner() noexcept
{
    if (!inner)
        return;
    // The inner layer is released before it is deleted. Nulling the pointer afterwards keeps the
    // destructor from freeing it again.
    inner->release();
    delete inner;
    inner = nullptr;
}

std::vector<SearchResultItem> SearchResponseDecorator::getResults() const
{
    return inner ? inner->getResults() : std::vector<SearchResultItem>();
}

std::string SearchResponseDecorator::getWord() const
{
    return inner ? inner->getWord() : std::string();
}

std::string SearchResponseDecorator::getOutputCode() const
{
    return inner ? inner->getOutputCode() : std::string();
}

void SearchResponseDecorator::release()
{
    releaseInner();
}

void SearchResponseDecorator::addResults(const std::vector<SearchResultItem>& items)
{
    if (inner)
        inner->addResults(items);
}
