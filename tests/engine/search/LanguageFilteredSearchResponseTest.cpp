/*
 * Checks how a search response filtered by language chooses its items, what text it hands to the
 * detector, when it asks at all and how it frees what it owns. In most cases a stub detector with
 * a fixed verdict stands in for the models and writes each call into a DetectorLog that the test
 * reads afterwards. Items go in through addResults, and detection happens when the results are
 * read. The last cases cover the models folder, a folder without models and the log lines.
 */
#include "Abstention.h"
#include "DetectedLanguage.h"
#include "ILanguageDetectorWrapper.h"
#include "LanguageFilteredSearchResponse.h"
#include "LimitedSearchResponse.h"
#include "SearchResponse.h"
#include "SearchResponseDeleter.h"
#include "SearchResultItem.h"
#include "TempEngineLog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Lives outside the stub, so that the counts can still be read after the response has deleted its
// detector. It must be declared before the response in each test, because the stub's destructor
// still writes to it.
struct DetectorLog
{
    std::vector<std::string> texts;
    int disposed = 0;
    // Counted apart from disposed: a detector may be deleted without dispose(), or disposed of
    // twice, and the tests tell these cases apart.
    int deleted = 0;
};

// Answers a fixed verdict ("abstention" gives an Abstention) and records
// what it was asked.
class StubDetector : public ILanguageDetectorWrapper
{
public:
    StubDetector(std::string verdict_, DetectorLog& log_) : verdict(std::move(verdict_)), log(log_) {}
    ~StubDetector() override { ++log.deleted; }
    void dispose() override { ++log.disposed; }
    DetectedLanguage* detectLanguage(const std::string& text) override
    {
        // Recorded before the verdict is looked at, so a call that throws is counted too.
        log.texts.push_back(text);
        if (verdict == "throw")
            throw std::runtime_error("detector failed");
        if (verdict == "abstention")
            return new Abstention();
        // Any other verdict is taken as the language itself, unchecked, which lets a test pass
        // "ES" to show that case matters.
        return new DetectedLanguage(verdict);
    }

private:
    std::string verdict;
    DetectorLog& log;
};

// Builds items from pairs of entry and language, in the order given. The other fields are the same
// for each item, so only these two can make a difference.
std::vector<SearchResultItem> items(const std::vector<std::pair<std::string, std::string>>& entryAndLanguage)
{
    std::vector<SearchResultItem> list;
    for (const auto& el : entryAndLanguage) {
        SearchResultItem item;
        item.fill("", el.first, "def", "", el.second, "");
        list.push_back(item);
    }
    return list;
}

std::vector<std::string> entriesOf(const std::vector<SearchResultItem>& list)
{
    std::vector<std::string> entries;
    for (const SearchResultItem& item : list)
        entries.push_back(item.getEntry());
    return entries;
}

} // namespace

TEST(LanguageFilteredSearchResponse, KeepsDetectedLanguageOrFallsBack)
{
    TempEngineLog engineLog;
    struct Row
    {
        const char* name;
        std::string verdict;
        std::vector<std::pair<std::string, std::string>> items;
        std::vector<std::string> expected;
    };
    // With verdict "es", the items a/es, b/en, c/es give a, c. With a/en, b/en nothing matches,
    // and the whole list comes back instead of an empty one. "ES" matches no "es" item and ends in
    // the same fallback.
    const Row rows[] = {
        {"keeps matching items in order", "es", {{"a", "es"}, {"b", "en"}, {"c", "es"}}, {"a", "c"}},
        {"no match falls back to all", "es", {{"a", "en"}, {"b", "en"}}, {"a", "b"}},
        {"abstention keeps all", "abstention", {{"a", "es"}, {"b", "en"}}, {"a", "b"}},
        {"language compared exactly", "ES", {{"a", "es"}, {"b", "en"}}, {"a", "b"}},
        {"no items", "en", {}, {}},
    };
    for (const Row& row : rows) {
        DetectorLog log;
        LanguageFilteredSearchResponse filtered(new SearchResponse("casa", "0", ""), "casa", "la <w> es grande",
                                                new StubDetector(row.verdict, log));
        filtered.addResults(items(row.items));
        EXPECT_EQ(row.expected, entriesOf(filtered.getResults())) << row.name;
    }
}

TEST(LanguageFilteredSearchResponse, DetectsOnContextWithWordInPlace)
{
    TempEngineLog engineLog;
    struct Row { std::string context; std::string detected; };
    // Each <w> is replaced, not just the first, and a context without the mark goes to the
    // detector as it is, even when empty. The bytes FF and FE are not valid UTF-8 and must pass
    // unchanged. The expected literal is split after \xff because the "ca" of "casa" would
    // otherwise be read as more hex digits.
    const Row rows[] = {
        {"vivo en una <w> muy grande con <w>", "vivo en una casa muy grande con casa"},
        {"sin marca", "sin marca"},
        {"", ""},
        {"\xff<w>\xfe", "\xff" "casa\xfe"},
    };
    for (const Row& row : rows) {
        DetectorLog log;
        LanguageFilteredSearchResponse filtered(new SearchResponse("casa", "0", ""), "casa", row.context,
                                                new StubDetector("es", log));
        // Two languages are needed here: with one alone the detector would not be asked and the
        // log would stay empty.
        filtered.addResults(items({{"a", "es"}, {"b", "en"}}));
        filtered.getResults();
        filtered.getResults();
        // Detection runs anew at every call.
        EXPECT_EQ((std::vector<std::string>{row.detected, row.detected}), log.texts) << row.context;
    }
}

TEST(LanguageFilteredSearchResponse, AsksDetectorOnlyForResultsInSeveralLanguages)
{
    TempEngineLog engineLog;
    // The stub says "es": where it is not asked, every result comes back.
    struct Row
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> items;
        std::vector<std::string> expected;
        std::size_t detections;
    };
    // An empty language counts as a value of its own: two items without one agree, so there is no
    // detection, while es, es and empty differ. That last row costs one detection and loses c,
    // which shows that the comparison must reach the end of the list.
    const Row rows[] = {
        {"no items", {}, {}, 0},
        {"one item", {{"a", "en"}}, {"a"}, 0},
        {"all in one language", {{"a", "en"}, {"b", "en"}, {"c", "en"}}, {"a", "b", "c"}, 0},
        {"all without a language", {{"a", ""}, {"b", ""}}, {"a", "b"}, 0},
        {"two languages", {{"a", "en"}, {"b", "es"}}, {"b"}, 1},
        {"last item differs", {{"a", "es"}, {"b", "es"}, {"c", ""}}, {"a", "b"}, 1},
    };
    for (const Row& row : rows) {
        DetectorLog log;
        LanguageFilteredSearchResponse filtered(new SearchResponse("casa", "0", ""), "casa", "la <w> es grande",
                                                new StubDetector("es", log));
        filtered.addResults(items(row.items));
        EXPECT_EQ(row.expected, entriesOf(filtered.getResults())) << row.name;
        EXPECT_EQ(row.detections, log.texts.size()) << row.name;
    }
}

TEST(LanguageFilteredSearchResponse, LimitAppliesAfterFilter)
{
    TempEngineLog engineLog;
    DetectorLog log;
    // The limit wraps the filter, so it counts only items that passed. Of the six items the filter
    // drops x, and the first three of a, b, c, d, e remain. With the two swapped, the limit would
    // take a, x, b and the filter would leave just a, b.
    SearchResponsePtr chain(new LimitedSearchResponse(
        new LanguageFilteredSearchResponse(new SearchResponse("casa", "0", ""), "casa", "ctx",
                                           new StubDetector("es", log)),
        3));
    chain->addResults(items({{"a", "es"}, {"x", "en"}, {"b", "es"}, {"c", "es"}, {"d", "es"}, {"e", "es"}}));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), entriesOf(chain->getResults()));
    // The word and output code come from the innermost response and must pass through both
    // wrappers unchanged.
    EXPECT_EQ("casa", chain->getWord());
    EXPECT_EQ("0", chain->getOutputCode());

    // The XML must hold the same filtered and limited list as getResults().
    const std::string xml = chain->toXml();
    EXPECT_NE(std::string::npos, xml.find("<entry>c</entry>"));
    EXPECT_EQ(std::string::npos, xml.find("<entry>d</entry>"));
    EXPECT_EQ(std::string::npos, xml.find("<entry>x</entry>"));
}

TEST(LanguageFilteredSearchResponse, ReleaseDisposesDetectorOnce)
{
    TempEngineLog engineLog;
    DetectorLog log;
    // A plain pointer, because the test itself calls release() and then delete to see the counts
    // after each step.
    auto* filtered = new LanguageFilteredSearchResponse(new SearchResponse("casa", "0", ""), "casa", "ctx",
                                                        new StubDetector("es", log));
    filtered->release();
    EXPECT_EQ(1, log.disposed);
    EXPECT_EQ(1, log.deleted);
    // The destructor must notice that the detector is already gone: the counts stay at 1 instead
    // of rising to 2.
    delete filtered;
    EXPECT_EQ(1, log.disposed);
    EXPECT_EQ(1, log.deleted);

    // Deleted without release: still disposed of.
    DetectorLog unreleased;
    delete new LanguageFilteredSearchResponse(new SearchResponse("casa", "0", ""), "casa", "ctx",
                                              new StubDetector("es", unreleased));
    EXPECT_EQ(1, unreleased.disposed);
    EXPECT_EQ(1, unreleased.deleted);
}

TEST(LanguageFilteredSearchResponse, OwnerFreesChainWhenDetectionThrows)
{
    TempEngineLog engineLog;
    DetectorLog log;
    // The chain is created inside the statement, so unwinding destroys it before the counts below
    // are read. The items have two languages because otherwise the detector would not be asked and
    // nothing would throw.
    EXPECT_THROW(
        {
            SearchResponsePtr chain(new LimitedSearchResponse(
                new LanguageFilteredSearchResponse(new SearchResponse("casa", "0", ""), "casa", "ctx",
                                                   new StubDetector("throw", log)),
                10));
            chain->addResults(items({{"a", "es"}, {"b", "en"}}));
            chain->toHtml();
        },
        std::runtime_error);
    EXPECT_EQ(1, log.disposed);
    EXPECT_EQ(1, log.deleted);
}

TEST(LanguageFilteredSearchResponse, ModelsFolderWithOrWithoutSeparator)
{
    TempEngineLog engineLog;
    struct Row { const char* folder; const char* models; };
    // A separator is added only where the folder does not already end in "/" or "\". The empty
    // folder gives the relative "models/", not "/models/" at the root of the file system.
    const Row rows[] = {
        {"/data/dicts", "/data/dicts/models/"},
        {"/data/dicts/", "/data/dicts/models/"},
        {"C:\\dicts\\", "C:\\dicts\\models/"},
        {"", "models/"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.models, LanguageFilteredSearchResponse::modelsFolder(row.folder)) << row.folder;
}

TEST(LanguageFilteredSearchResponse, MissingModelsKeepEveryItem)
{
    TempEngineLog engineLog;
    // Without model tables no language can win, so nothing is filtered out.
    SearchResponsePtr chain(new LanguageFilteredSearchResponse(new SearchResponse("casa", "0", ""), "casa",
                                                               "esta <w> es muy grande y bonita de verdad",
                                                               "/nonexistent/zelto-dicts"));
    // Two languages again, so that the items are kept by the failed detection and not by skipping
    // it.
    chain->addResults(items({{"a", "en"}, {"b", "es"}}));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), entriesOf(chain->getResults()));
}

TEST(LanguageFilteredSearchResponse, LogsDetectedLanguage)
{
    TempEngineLog engineLog;
    for (const char* verdict : {"es", "abstention"}) {
        DetectorLog log;
        LanguageFilteredSearchResponse filtered(new SearchResponse("casa", "0", ""), "casa", "ctx",
                                                new StubDetector(verdict, log));
        filtered.addResults(items({{"a", "es"}, {"b", "en"}}));
        filtered.getResults();
    }

    // Read after both runs, so one text holds the line of each verdict. An abstention is logged by
    // that word in the place of a language.
    const std::string text = engineLog.text();
    EXPECT_NE(std::string::npos,
              text.find("LanguageFilteredSearchResponse::getResults:filtering result by detected language: [es]"));
    EXPECT_NE(std::string::npos, text.find("LanguageFilteredSearchResponse::getResults:filtering result by "
                                           "detected language: [abstention]"));
}
