// The search driver's ownership: the response chain and the book are freed
// on every way out, also when the searcher or the serializer throws; and the
// exports' answer to a failure of any type.

#include "Dictionary.h"
#include "DictionaryConfiguration.h"
#include "FakeDictionary.h"
#include "FixtureDir.h"
#include "IParser.h"
#include "ISearchEngine.h"
#include "LastError.h"
#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "ParserRegistry.h"
#include "SearchFixture.h"
#include "SearchResponse.h"
#include "SearchResultItem.h"
#include "StoreWriter.h"
#include "TempEngineLog.h"
#include "TokyoCabinetApi.h"
#include "search_serialized.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct Counters
{
    int released = 0;
    int deleted = 0;
};

class TrackedResponse : public SearchResponse
{
public:
    explicit TrackedResponse(Counters& counters_) : SearchResponse("casa", "0", ""), counters(counters_) {}
    ~TrackedResponse() override { ++counters.deleted; }
    void release() override { ++counters.released; }

private:
    Counters& counters;
};

// Answers with a tracked response, holding one item when `found`; runs a
// hook first (which may throw).
class FakeSearcher : public ISearchEngine
{
public:
    SearchResponsePtr search(std::string, std::string, std::string, DictionarySet dictionaries, int) override
    {
        ++calls;
        sets.push_back(dictionaries);
        if (hook)
            hook();
        SearchResponsePtr response(new TrackedResponse(counters));
        if (found) {
            SearchResultItem item;
            item.fill("", "casa", "definition", "book", "", "");
            response->addResults({item});
        }
        return response;
    }

    Counters counters;
    bool found = true;
    std::function<void()> hook;
    int calls = 0;
    std::vector<DictionarySet> sets;
};

std::string throwingSerializer(ISearchResponse*, std::string)
{
    throw std::runtime_error("cannot render");
}

class SearchDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StoreWriter writer(dir.file("book.tcb"), StoreContainer::Tcb);
        ASSERT_TRUE(writer.putRaw("casa", "\\4Casa del libro.")) << writer.error();
        ASSERT_TRUE(writer.finish()) << writer.error();
        book = dir.file("book.tcb");
    }

    // Whether a handle still holds the book. A writer opening a file that a
    // handle holds shares its reading database and cannot write; once every
    // handle let it go, the writer opens the file afresh (the key-value module
    // may keep a released reading database open, so open descriptors prove
    // nothing). The probe record does not disturb the searches.
    bool bookHeld() const
    {
        const TokyoCabinetApi& api = tokyoCabinetApi();
        void* handle = api.tcadbnew();
        const bool writable = api.tcadbopen_tcb(handle, book.c_str(), 0) && api.tcadbput2(handle, "probe", "1");
        api.tcadbdel(handle);
        return !writable;
    }

    TempEngineLog log;
    FixtureDir dir;
    std::string book;
    FakeDictionary dictionary{"dicc", "es", {{"casa", "una casa"}}};
};

TEST_F(SearchDriver, ResponseIsFreedWhenTheSerializerThrows)
{
    FakeSearcher searcher;
    DictionarySet set{{1, &dictionary}};
    EXPECT_THROW(search_serialized(&searcher, "key", "casa", "", throwingSerializer, set, 10, 1, 1, ""),
                 std::runtime_error);
    EXPECT_EQ(1, searcher.calls);
    EXPECT_EQ(1, searcher.counters.released);
    EXPECT_EQ(1, searcher.counters.deleted);
    EXPECT_FALSE(log.has("END OF SEARCH"));
}

TEST_F(SearchDriver, BookIsClosedOnEveryWayOut)
{
    ASSERT_FALSE(bookHeld());
    bool during = false;

    // The searcher throws while the book is open.
    FakeSearcher failing;
    failing.hook = [&] {
        during = bookHeld();
        throw std::runtime_error("store failure");
    };
    EXPECT_THROW(search_serialized(&failing, "key", "casa", "", serializeText, DictionarySet(), 10, 1, 1, book),
                 std::runtime_error);
    EXPECT_TRUE(during);
    EXPECT_FALSE(bookHeld());

    // The book answers, then rendering fails: the book is already closed and
    // the response is freed.
    FakeSearcher answering;
    bool whileRendering = true;
    static std::function<void()> check;
    check = [&] { whileRendering = bookHeld(); };
    const ResponseSerializer checking = [](ISearchResponse*, std::string) -> std::string {
        check();
        throw std::runtime_error("cannot render");
    };
    EXPECT_THROW(search_serialized(&answering, "key", "casa", "", checking, DictionarySet(), 10, 1, 1, book),
                 std::runtime_error);
    EXPECT_FALSE(whileRendering);
    EXPECT_EQ(1, answering.counters.released);
    EXPECT_EQ(1, answering.counters.deleted);
    EXPECT_FALSE(bookHeld());
    check = nullptr;
}

TEST_F(SearchDriver, BookWithoutTheWordGivesWayToTheDictionaries)
{
    FakeSearcher searcher;
    searcher.found = false;
    DictionarySet set{{4, &dictionary}};
    EXPECT_EQ("casa\n||", search_serialized(&searcher, "key", "casa", "", serializeText, set, 10, 1, 1, book));
    // The book alone under order 0, then the caller's set; both responses
    // freed.
    ASSERT_EQ(2, searcher.calls);
    EXPECT_EQ(1u, searcher.sets[0].count(0));
    EXPECT_EQ(1u, searcher.sets[0].size());
    EXPECT_EQ(set, searcher.sets[1]);
    EXPECT_EQ(2, searcher.counters.released);
    EXPECT_EQ(2, searcher.counters.deleted);
    EXPECT_TRUE(log.has("definitions not found in enriched dictionary"));
    EXPECT_TRUE(log.has("END OF SEARCH"));
}

TEST_F(SearchDriver, EmptyWordNeverReachesTheSearcher)
{
    FakeSearcher searcher;
    DictionarySet set{{1, &dictionary}};
    const SearchResponsePtr response = findInDicts(&searcher, "key", "", "la <w>", set, 10);
    EXPECT_EQ(0, searcher.calls);
    EXPECT_EQ("", response->getWord());
    EXPECT_TRUE(response->getResults().empty());
    EXPECT_TRUE(log.has("called with empty word, and context: [la <w>]. Returning null result."));
}

// A parser that fails the way it is told to.
class FailingParser : public IParser
{
public:
    std::string parse(const std::string&, const std::string&) override
    {
        if (standard)
            throw std::runtime_error("parser failure");
        throw 42;
    }
    std::string getName() override { return "FailingParser"; }
    ILemmaParser* getLemmaParser() override { return ParserRegistry::getParser("")->getLemmaParser(); }
    ILemmaParser* createLemmaParser() override { return nullptr; }

    bool standard = true;
};

// Whatever a search throws, the export answers "error", keeps a standard
// failure's text as the last error and leaves nothing pending.
TEST(SearchExportFailure, AnyFailureAnswersError)
{
    SearchFixture fixture;
    std::string error;
    ASSERT_TRUE(fixture.build(error, SearchFixture::twoLanguages(), {}, false)) << error;
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    ASSERT_EQ(0, chdir(fixture.workFolder().c_str()));
    Orvantis::initialize(fixture.logFolder(), fixture.dictionaryFolder());

    Dictionary* spanish = DictionaryConfiguration::getInstance()->getDictionary("000001");
    IParser* own = spanish->parser;
    FailingParser failing;
    spanish->parser = &failing;

    EXPECT_EQ("error", Orvantis::searchHtml("key", "casa", "", 999, ""));
    EXPECT_FALSE(LastError::instance().pending);
    EXPECT_STREQ("parser failure", getLastException().what());

    failing.standard = false;
    EXPECT_EQ("error", Orvantis::searchXml("key", "casa", "", 999));
    EXPECT_EQ("error", Orvantis::search("key", "casa", ""));
    EXPECT_FALSE(LastError::instance().pending);
    EXPECT_STREQ("unknown exception during the search", getLastException().what());

    // Nothing was left behind: the next search answers.
    spanish->parser = own;
    EXPECT_NE(std::string::npos, Orvantis::searchHtml(ZeltoKeys::contentKey, "casa", "", 999, "").find("<!DOCTYPE"));
    Orvantis::finalize();
    EXPECT_EQ(0, chdir(previous));
}

}  // namespace
