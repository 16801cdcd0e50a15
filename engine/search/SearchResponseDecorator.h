#pragma once

#include "SearchResponseBase.h"

// A layer of the response chain; owns the layer it wraps.
class SearchResponseDecorator : public SearchResponseBase
{
public:
    // Takes over inner.
    explicit SearchResponseDecorator(ISearchResponse* inner);
    SearchResponseDecorator(const SearchResponseDecorator&) = delete;
    SearchResponseDecorator& operator=(const SearchResponseDecorator&) = delete;
    // Frees a chain that was never released as well.
    ~SearchResponseDecorator() override;

    std::vector<SearchResultItem> getResults() const override;
    std::string getWord() const override;
    std::string getOutputCode() const override;
    // Releases and deletes inner; a second call does nothing.
    void release() override;
    void addResults(const std::vector<SearchResultItem>& items) override;

protected:
    ISearchResponse* inner;

private:
    void releaseInner() noexcept;
};
