/*
 * Checks chains of search responses in which each outer layer owns the one it wraps. Results are
 * added at the outer end and read back through the layers, and a limit cuts what getResults() and
 * the rendered forms show. The other half follows ownership: innermost responses count their
 * release and deletion in a struct held by the test, which shows that a chain is freed exactly
 * once, whether by release(), by delete or by an exception.
 */
#include "LimitedSearchResponse.h"
#include "SearchResponse.h"
#include "SearchResponseDeleter.h"
#include "SearchResultItem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Lives outside the chain because the counts are read after the responses are gone; declare it
// before the chain that refers to it.
struct Counters
{
    int released = 0;
    int deleted = 0;
};

// The innermost response, reporting its release and deletion.
class CountingResponse : public SearchResponse
{
public:
    // The base gets fixed values, since these tests look only at the counters.
    explicit CountingResponse(Counters& counters_) : SearchResponse("casa", "0", ""), counters(counters_) {}
    ~CountingResponse() override { ++counters.deleted; }
    void release() override { ++counters.released; }

private:
    Counters& counters;
};

// A layer whose results cannot be computed.
class ThrowingResponse : public SearchResponseDecorator
{
public:
    using SearchResponseDecorator::SearchResponseDecorator;
    // Rendering an outer layer asks the inner ones for their results, so this exception surfaces
    // from toHtml().
    std::vector<SearchResultItem> getResults() const override { throw std::runtime_error("broken layer"); }
};

std::vector<SearchResultItem> itemsWithEntries(const std::vector<std::string>& entries)
{
    std::vector<SearchResultItem> items;
    for (const std::string& entry : entries) {
        SearchResultItem item;
        // The definition is derived from the entry, "a" giving "def a", which is the text the
        // toText() expectation looks for.
        item.fill("", entry, "def " + entry, "", "es", "");
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> entriesOf(const std::vector<SearchResultItem>& items)
{
    std::vector<std::string> entries;
    for (const SearchResultItem& item : items)
        entries.push_back(item.getEntry());
    return entries;
}

} // namespace

TEST(LimitedSearchResponse, KeepsFirstItemsUpToLimit)
{
    struct Row { int limit; std::vector<std::string> expected; };
    // Five items go in, so the limits cover fewer, exactly as many and more; zero and a negative
    // limit both keep nothing.
    const Row rows[] = {
        {3, {"a", "b", "c"}}, {5, {"a", "b", "c", "d", "e"}}, {9, {"a", "b", "c", "d", "e"}},
        {1, {"a"}}, {0, {}}, {-1, {}},
    };
    for (const Row& row : rows) {
        LimitedSearchResponse limited(new SearchResponse("casa", "0", ""), row.limit);
        limited.addResults(itemsWithEntries({"a", "b", "c", "d", "e"}));
        EXPECT_EQ(row.expected, entriesOf(limited.getResults())) << row.limit;
        // The outer layer is on the stack, but the response it wraps came from new and is freed
        // here.
        limited.release();
    }
}

TEST(LimitedSearchResponse, RendersOnlyKeptItems)
{
    SearchResponsePtr limited(new LimitedSearchResponse(new SearchResponse("casa", "0", ""), 3));
    limited->addResults(itemsWithEntries({"a", "b", "c", "d", "e"}));
    const std::string xml = limited->toXml();
    for (const char* kept : {"<entry>a</entry>", "<entry>b</entry>", "<entry>c</entry>"})
        EXPECT_NE(std::string::npos, xml.find(kept)) << kept;
    EXPECT_EQ(std::string::npos, xml.find("<entry>d</entry>"));
    EXPECT_EQ("a\ndef a||\nb\ndef b||\nc\ndef c||\n||", limited->toText());

    SearchResponsePtr none(new LimitedSearchResponse(new SearchResponse("casa", "0", ""), 0));
    none->addResults(itemsWithEntries({"a"}));
    // With no items kept, HTML is empty, while plain text still carries the searched word and the
    // closing bars.
    EXPECT_EQ("", none->toHtml());
    EXPECT_EQ("casa\n||", none->toText());
}

TEST(SearchResponseChain, OuterLayerForwardsWordCodeAndItems)
{
    SearchResponsePtr chain(
        new LimitedSearchResponse(new LimitedSearchResponse(new SearchResponse("casa", "7", "msg"), 10), 10));
    EXPECT_EQ("casa", chain->getWord());
    EXPECT_EQ("7", chain->getOutputCode());
    // Two separate calls show that results accumulate instead of replacing each other.
    chain->addResults(itemsWithEntries({"a"}));
    chain->addResults(itemsWithEntries({"b"}));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), entriesOf(chain->getResults()));
}

TEST(SearchResponseChain, ReleaseFreesInnerLayersOnce)
{
    Counters counters;
    auto* outer = new LimitedSearchResponse(new LimitedSearchResponse(new CountingResponse(counters), 5), 5);
    outer->release();
    EXPECT_EQ(1, counters.released);
    EXPECT_EQ(1, counters.deleted);
    // A released layer stays usable: it answers with no results and does not reach for the freed
    // response.
    EXPECT_TRUE(outer->getResults().empty());
    // Neither a second release nor the later delete may touch the inner layers again, so both
    // counts stay at 1.
    outer->release();
    delete outer;
    EXPECT_EQ(1, counters.released);
    EXPECT_EQ(1, counters.deleted);
}

TEST(SearchResponseChain, DeletingWithoutReleaseStillFreesChain)
{
    Counters counters;
    // The destructor has to do the release itself, since nobody called it.
    delete new LimitedSearchResponse(new CountingResponse(counters), 5);
    EXPECT_EQ(1, counters.released);
    EXPECT_EQ(1, counters.deleted);
}

TEST(SearchResponseChain, OwnerFreesChainWhenRenderingThrows)
{
    Counters counters;
    EXPECT_THROW(
        {
            SearchResponsePtr chain(new LimitedSearchResponse(new ThrowingResponse(new CountingResponse(counters)), 5));
            chain->toHtml();
        },
        std::runtime_error);
    EXPECT_EQ(1, counters.released);
    EXPECT_EQ(1, counters.deleted);
}
