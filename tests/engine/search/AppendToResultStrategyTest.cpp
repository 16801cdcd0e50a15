/*
 * Runs the index, stem and alternatives strategies against fake dictionaries and checks what each
 * one appends to a result list, which dictionaries it queries and what it logs. The fixture owns
 * four dictionaries and a numbered set pointing at them; a run walks that set, skips dictionaries
 * that do not fit the strategy and stops once the list has reached the limit. The fakes remember
 * what they were asked, so tests that make several runs must clear that record between them. The
 * last two tests need no dictionaries: they cover the descriptive texts, cloning and equivalence
 * of the strategies.
 */
#include "AlternativesAppendToResultStrategy.h"
#include "FakeDictionary.h"
#include "IndexAppendToResultStrategy.h"
#include "SearchLogTest.h"
#include "StemAppendToResultStrategy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Owns the strategies that the row tables create with a bare new, and those returned by clone().
typedef std::unique_ptr<IAppendToResultStrategy> StrategyPtr;

// Reduces a result list to its definitions, which differ for each fake dictionary, so one
// comparison shows both which dictionaries answered and in what order.
std::vector<std::string> definitionsOf(const std::vector<SearchResultItem>& items)
{
    std::vector<std::string> out;
    for (const SearchResultItem& item : items)
        out.push_back(item.getDefinition());
    return out;
}

// Makes a filler result whose definition tells it apart from anything the dictionaries return.
SearchResultItem itemWith(const std::string& definition)
{
    SearchResultItem item;
    item.fill("", "x", definition, "", "", "");
    return item;
}

class AppendToResultStrategyTest : public SearchLogTest
{
protected:
    // Three Spanish dictionaries and an English one, numbered out of
    // insertion order; each holds "casa".
    FakeDictionary first{"First", "es", {{"casa", "def1"}}};
    FakeDictionary second{"Second", "es", {{"casa", "def2"}}};
    FakeDictionary english{"English", "en", {{"casa", "def-en"}}};
    FakeDictionary third{"Third", "es", {{"casa", "def3"}}};
    // By number the order is First (1), Second (2), English (20), Third (30), which is neither the
    // order written here nor alphabetical, so a run using either of those would fail.
    DictionarySet set{{30, &third}, {1, &first}, {20, &english}, {2, &second}};

    // Names the dictionaries that were queried at least once. The list follows the fixed order of
    // the loop, not the order of the queries, so it proves who was asked; the order is proved by
    // the appended definitions.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> names;
        for (const FakeDictionary* d : {&first, &second, &english, &third})
            if (!d->asked.empty())
                names.push_back(d->name);
        return names;
    }
};

// The limit is the size the whole list may reach, not the number of items to add: with 3 items
// present and a limit of 4, only "def1" fits and only First is asked. A limit of zero or below
// asks nobody. For "es" the English dictionary at 20 is passed over without being queried, and the
// run goes on to Third at 30.
TEST_F(AppendToResultStrategyTest, RunsInOrderNumberOrderUpToTheLimit)
{
    struct Row
    {
        std::string label;
        IAppendToResultStrategy* strategy;
        int alreadyThere;
        int limit;
        std::vector<std::string> appended;
        std::vector<std::string> asked;
    };
    const Row rows[] = {
        {"index, room for all", new IndexAppendToResultStrategy(), 0, 10,
         {"def1", "def2", "def-en", "def3"}, {"First", "Second", "English", "Third"}},
        {"index, limit 2", new IndexAppendToResultStrategy(), 0, 2, {"def1", "def2"}, {"First", "Second"}},
        {"index, one slot left", new IndexAppendToResultStrategy(), 3, 4, {"def1"}, {"First"}},
        {"index, full already", new IndexAppendToResultStrategy(), 4, 4, {}, {}},
        {"index, limit 0", new IndexAppendToResultStrategy(), 0, 0, {}, {}},
        {"index, negative limit", new IndexAppendToResultStrategy(), 0, -5, {}, {}},
        {"stem es", new StemAppendToResultStrategy("es"), 0, 10,
         {"def1", "def2", "def3"}, {"First", "Second", "Third"}},
        {"stem en", new StemAppendToResultStrategy("en"), 0, 10, {"def-en"}, {"English"}},
        {"stem ES is not es", new StemAppendToResultStrategy("ES"), 0, 10, {}, {}},
        {"stem without language", new StemAppendToResultStrategy(""), 0, 3,
         {"def1", "def2", "def-en"}, {"First", "Second", "English"}},
        {"alternative, case ignored", new AlternativesAppendToResultStrategy("sECOND"), 0, 10,
         {"def2"}, {"Second"}},
        {"alternative, unknown", new AlternativesAppendToResultStrategy("Fourth"), 0, 10, {}, {}},
        {"alternative without name", new AlternativesAppendToResultStrategy(""), 0, 1, {"def1"}, {"First"}},
    };
    for (const Row& row : rows) {
        // Takes ownership of the row's strategy at once, so it is freed when the round ends. A row
        // can therefore be used only once.
        StrategyPtr strategy(row.strategy);
        // All rows share the fixture's dictionaries, so queries left from the row before would
        // otherwise be counted for this one.
        for (FakeDictionary* d : {&first, &second, &english, &third})
            d->asked.clear();
        std::vector<SearchResultItem> results(row.alreadyThere, itemWith("old"));
        strategy->run("casa", results, set, row.limit);

        // The items already there must stay in front, untouched, with the new ones after them.
        std::vector<std::string> expected(row.alreadyThere, "old");
        expected.insert(expected.end(), row.appended.begin(), row.appended.end());
        EXPECT_EQ(expected, definitionsOf(results)) << row.label;
        EXPECT_EQ(row.asked, asked()) << row.label;
    }
}

TEST_F(AppendToResultStrategyTest, AppendsCopiesOfTheFoundItems)
{
    std::vector<SearchResultItem> results;
    // The strategy and the set are temporaries that are gone after this statement, so the checks
    // below read what the list itself holds. The short description is expected to be the name of
    // the dictionary that answered.
    IndexAppendToResultStrategy().run("casa", results, {{5, &english}}, 10);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ("casa", results[0].getEntry());
    EXPECT_EQ("English", results[0].getShortDesc());
    EXPECT_EQ("en", results[0].getLanguage());
}

TEST_F(AppendToResultStrategyTest, MissingIndexEmptySetAndNullDictionaryAppendNothing)
{
    // One list is shared by all five runs, so an item appended by any of them fails the single
    // check at the end.
    std::vector<SearchResultItem> results;
    IndexAppendToResultStrategy strategy;
    strategy.run("perro", results, set, 10);
    strategy.run("", results, set, 10);
    // Bytes that are not valid UTF-8 have to be taken as a word that is not found, not as an
    // error.
    strategy.run("\xFF\xFE", results, set, 10);
    strategy.run("casa", results, {}, 10);
    // A null entry in the set has to be passed over without being dereferenced.
    strategy.run("casa", results, {{1, nullptr}}, 10);
    EXPECT_TRUE(results.empty());
}

TEST_F(AppendToResultStrategyTest, LogsLookUpsAndUnfitDictionaries)
{
    std::vector<SearchResultItem> results;
    StemAppendToResultStrategy("es").run("casa", results, set, 2);
    // Two lines for each dictionary that answers, one for the search and one for the definition,
    // over two dictionaries. They carry the index strategy's name although a stem strategy was
    // run, so a log filter on the stem name would miss them.
    EXPECT_EQ(4u, logLinesWith("IndexAppendToResultStrategy::run").size());
    EXPECT_EQ(1, logCount("searching index[casa] in dictionary[First]"));
    EXPECT_EQ(1, logCount("searching index[casa] in dictionary[Second]"));
    EXPECT_EQ(1, logCount("returning definition [def1]"));
    EXPECT_EQ(1, logCount("returning definition [def2]"));
    // The run stopped at the limit before it reached the English dictionary.
    EXPECT_EQ(0, logCount("English"));

    // The list already holds two items from the run above, so the limit is raised to 10; with 2
    // the run would end before it judged the dictionary.
    StemAppendToResultStrategy("es").run("casa", results, {{1, &english}}, 10);
    const auto unfit = logLinesWith("StemAppendToResultStrategy::isDictionaryFit");
    ASSERT_EQ(1u, unfit.size());
    EXPECT_NE(std::string::npos,
              unfit[0].find("dictionary [English] is unfit for stem [casa] with language [es]"));

    // The dictionary is turned down for its name, "English" against "geo", and the message gives
    // the word looked for as well as the name wanted.
    AlternativesAppendToResultStrategy("geo").run("madrid", results, {{1, &english}}, 10);
    const auto unfitAlt = logLinesWith("AlternativesAppendToResultStrategy::isDictionaryFit");
    ASSERT_EQ(1u, unfitAlt.size());
    EXPECT_NE(std::string::npos,
              unfitAlt[0].find("dictionary [English] is unfit for alternative [madrid] with dictionary [geo]"));
}

// The English dictionary fits this strategy and holds the word, so the full list is the only
// reason left for not asking it. The log is compared as a whole, so even a message about fitness
// would fail.
TEST_F(AppendToResultStrategyTest, AFullResultListQueriesAndLogsNothing)
{
    std::vector<SearchResultItem> results(3, itemWith("old"));
    const std::string before = logText();
    StemAppendToResultStrategy("en").run("casa", results, set, 3);
    EXPECT_EQ(before, logText());
    EXPECT_TRUE(asked().empty());
}

TEST(AppendToResultStrategy, NamesBindingsAndDescriptions)
{
    struct Row
    {
        IAppendToResultStrategy* strategy;
        std::string name, language, dictionary, describe;
    };
    const Row rows[] = {
        {new IndexAppendToResultStrategy(), "direct", "", "", ""},
        {new StemAppendToResultStrategy("ca"), "", "ca", "", " language [ca]"},
        {new AlternativesAppendToResultStrategy("Geo"), "alternative", "", "Geo", " dictionary [Geo]"},
    };
    for (const Row& row : rows) {
        StrategyPtr strategy(row.strategy);
        StrategyPtr copy(strategy->clone());
        // The original and its clone go through the same checks, so a clone that loses its
        // language or dictionary name is caught.
        for (const IAppendToResultStrategy* s : {strategy.get(), copy.get()}) {
            EXPECT_EQ(row.name, s->name());
            EXPECT_EQ(row.language, s->language());
            EXPECT_EQ(row.dictionary, s->dictionary());
            EXPECT_EQ(row.describe, s->describe());
        }
        EXPECT_NE(strategy.get(), copy.get());
        // Through a reference to the interface, typeid gives the class of the object itself, so a
        // clone of another strategy class fails even if its texts agree.
        const IAppendToResultStrategy& originalObject = *strategy;
        const IAppendToResultStrategy& copiedObject = *copy;
        EXPECT_EQ(typeid(originalObject), typeid(copiedObject));
    }
}

// Equivalence is looser than being the same: strategies of different kinds count as equal in these
// rows, and only two of one kind are told apart by their binding. Languages are compared exactly,
// "es" against "ES" being different, while dictionary names ignore case, beyond ASCII as well. A
// true answer therefore does not mean that both are of one class.
TEST(AppendToResultStrategy, Equivalence)
{
    struct Row { IAppendToResultStrategy* a; IAppendToResultStrategy* b; bool expected; };
    const Row rows[] = {
        {new IndexAppendToResultStrategy(), new IndexAppendToResultStrategy(), true},
        {new StemAppendToResultStrategy("es"), new StemAppendToResultStrategy("es"), true},
        {new StemAppendToResultStrategy("es"), new StemAppendToResultStrategy("en"), false},
        {new StemAppendToResultStrategy("es"), new StemAppendToResultStrategy("ES"), false},
        {new IndexAppendToResultStrategy(), new StemAppendToResultStrategy("es"), true},
        {new StemAppendToResultStrategy("es"), new IndexAppendToResultStrategy(), true},
        {new AlternativesAppendToResultStrategy("Geo"), new AlternativesAppendToResultStrategy("gEO"), true},
        {new AlternativesAppendToResultStrategy("\xC3\x81rbol"), new AlternativesAppendToResultStrategy("\xC3\xA1rbol"), true},
        {new AlternativesAppendToResultStrategy("geo"), new AlternativesAppendToResultStrategy("bio"), false},
        {new AlternativesAppendToResultStrategy("geo"), new IndexAppendToResultStrategy(), true},
        {new AlternativesAppendToResultStrategy("geo"), new StemAppendToResultStrategy("es"), true},
        {new StemAppendToResultStrategy(""), new StemAppendToResultStrategy(""), true},
    };
    for (const Row& row : rows) {
        // Both are owned before the comparison, which only borrows the second one.
        StrategyPtr a(row.a), b(row.b);
        EXPECT_EQ(row.expected, a->equals(b.get())) << a->name() << a->describe() << " / " << b->name()
                                                    << b->describe();
    }
    // Null is a permitted argument and equals nothing, even for the strategy that has no binding
    // to compare.
    EXPECT_FALSE(IndexAppendToResultStrategy().equals(nullptr));
}

} // namespace
