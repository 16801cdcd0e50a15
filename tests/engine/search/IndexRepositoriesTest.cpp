/*
 * Checks how a typed combination becomes index entries: its own text and lower case, its stems,
 * and the alternatives recorded in dictionaries, and how a collection joins those sources. Several
 * tests write real stores into the fixture's folder, open them as dictionaries and pass bare
 * pointers to the repositories, so the dictionaries are declared first and outlive them. Which
 * keys were asked for is read back from the engine log. One test follows the whole road from
 * repositories through sorting to the definitions appended to the results.
 */
#include "AlternativesRepository.h"
#include "Dictionary.h"
#include "DefaultSortingStrategy.h"
#include "DictionaryPath.h"
#include "DirectIndexesRepository.h"
#include "FakeDictionary.h"
#include "IAppendToResultStrategy.h"
#include "ISearch.h"
#include "RepositoryCollection.h"
#include "SearchLogTest.h"
#include "SearchResultItem.h"
#include "SortingEngine.h"
#include "StemsRepository.h"
#include "StoreWriter.h"
#include "WfaWriter.h"
#include "ZeltoKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The parts of an entry a repository decides: kind, word, entry text and
// the strategy's binding.
struct Made
{
    std::string kind, word, entry, binding;
    // Vectors of Made are compared with EXPECT_EQ, which needs this operator; the stream operator
    // below lets a failure print the parts.
    bool operator==(const Made& o) const
    {
        return kind == o.kind && word == o.word && entry == o.entry && binding == o.binding;
    }
};

std::ostream& operator<<(std::ostream& out, const Made& m)
{
    return out << "{" << m.kind << ", " << m.word << ", " << m.entry << ", " << m.binding << "}";
}

// The binding joins language and dictionary into one text. A stem has just the language, an
// alternative just the dictionary and a direct entry neither, so the kind tells which one it is.
std::vector<Made> made(const IndexEntryList& entries)
{
    std::vector<Made> out;
    for (const IndexEntry& e : entries)
        out.push_back({e.getKind(), e.getWord(), e.getEntry(),
                       e.getStrategy()->language() + e.getStrategy()->dictionary()});
    return out;
}

TEST(DirectIndexesRepository, TheCombinationAndItsLowerCase)
{
    struct Row { std::string word; std::vector<Made> expected; };
    // A text already in lower case gives one entry, as its lower-cased form would repeat it. Bytes
    // that are not valid UTF-8 come back unchanged and so also give one.
    const Row rows[] = {
        {"casa", {{"direct", "casa", "casa", ""}}},
        {"Casa", {{"direct", "Casa", "Casa", ""}, {"directLower", "casa", "casa", ""}}},
        {"\xC3\x81RBOL", {{"direct", "\xC3\x81RBOL", "\xC3\x81RBOL", ""},
                          {"directLower", "\xC3\xA1rbol", "\xC3\xA1rbol", ""}}},
        {"el perro", {{"direct", "el perro", "el perro", ""}}},
        {"\xFF\xFE", {{"direct", "\xFF\xFE", "\xFF\xFE", ""}}},
        {"", {}},
    };
    DirectIndexesRepository repository;
    // clone hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<IIndexRepository> copy(repository.clone());
    // A test that accepts everything must give the same entries as getEntries.
    const IIndexRepository::FindableTest everything = [](const std::string&) { return true; };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, made(repository.getEntries(row.word))) << row.word;
        EXPECT_EQ(row.expected, made(copy->getEntries(row.word))) << row.word;
        EXPECT_EQ(row.expected, made(repository.getEntriesFor(row.word, everything))) << row.word;
    }
}

TEST(DirectIndexesRepository, LeavesOutTextsNoDictionaryCanFind)
{
    const std::vector<std::string> findable = {"casa", "Perro", "el perro"};
    // Holds the list by reference, so the list must outlive the test. The match is exact, capitals
    // included.
    const IIndexRepository::FindableTest test = [&findable](const std::string& text) {
        return std::find(findable.begin(), findable.end(), text) != findable.end();
    };
    struct Row { std::string word; std::vector<Made> expected; };
    // Both forms are tested one by one. "Perro" is listed and "perro" is not, so just the direct
    // entry stays; for "El Perro" it is the other way round. "la casa" fails in both forms and
    // gives nothing.
    const Row rows[] = {
        {"casa", {{"direct", "casa", "casa", ""}}},
        {"Casa", {{"directLower", "casa", "casa", ""}}},
        {"Perro", {{"direct", "Perro", "Perro", ""}}},
        {"El Perro", {{"directLower", "el perro", "el perro", ""}}},
        {"la casa", {}},
        {"", {}},
    };
    DirectIndexesRepository repository;
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, made(repository.getEntriesFor(row.word, test))) << row.word;
}

// Dictionaries over stores that the dictionary builder writes at test time.
class StoreRepositoriesTest : public SearchLogTest
{
protected:
    // A dictionary over the data file `name` of the test folder, holding
    // the content key the records were written under.
    std::unique_ptr<Dictionary> open(const std::string& name, const std::string& language, int order = 1)
    {
        // Order 0, used here for the stem stores, also turns on the flag after the null pointer.
        // The file need not exist: the dictionary then reports that it is not available.
        std::unique_ptr<Dictionary> dictionary(new Dictionary(DictionaryPath(name, folder()), name, name, "",
                                                              language, order, nullptr, order == 0, ""));
        // Must be the key the writers below use, or the stored records could not be read.
        dictionary->setKey(ZeltoKeys::contentKey);
        return dictionary;
    }

    // The indexes looked up in the dictionary since the log was `mark`
    // bytes long, read from the dictionary's own log lines.
    std::vector<std::string> askedSince(std::size_t mark, IDictionary& dictionary) const
    {
        std::vector<std::string> asked;
        const std::string head = "searching index in [" + dictionary.getPath() + "] index [";
        std::istringstream in(logText().substr(mark));
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find(head);
            // A lookup may log a second line with its result; leaving out lines with "and
            // returned" counts each lookup once.
            if (at == std::string::npos || line.find("and returned") != std::string::npos)
                continue;
            const std::string rest = line.substr(at + head.size());
            // Cuts at the last bracket of the line, so an index that itself contains "]" stays
            // whole.
            asked.push_back(rest.substr(0, rest.rfind(']')));
        }
        return asked;
    }

    std::string folder() const { return dir.path() + "/"; }

    // Each row is form, lemma and grammar; codeFor packs the lemma and grammar into a code stored
    // under the form. ASSERT_TRUE needs a void function and leaves just this helper on failure,
    // not the calling test.
    void writeStems(const std::string& name, const std::vector<std::vector<std::string>>& formLemmaGrammar)
    {
        WfaWriter writer;
        std::string error;
        for (const auto& f : formLemmaGrammar)
            ASSERT_TRUE(writer.add(f[0], WfaWriter::codeFor(f[0], f[1], f[2]), error)) << error;
        ASSERT_TRUE(writer.write(dir.file(name + ".wfa"), error)) << error;
    }

    void writeAlternatives(const std::string& name,
                           const std::vector<std::pair<std::string, std::vector<std::string>>>& records)
    {
        StoreWriter writer(dir.file(StoreWriter::fileName(name, StoreContainer::Tcb)), StoreContainer::Tcb);
        writer.setContentKey(ZeltoKeys::contentKey);
        // Starts false, so the first record is Stored, the second Compressed, and so on. In the
        // "geo" store of the test below, madrid and Paris are stored while NASA and londres are
        // compressed.
        bool enciphered = false;
        for (const auto& r : records) {
            // Alternate the encodings: the repository must not care.
            ASSERT_TRUE(writer.putAlternatives(r.first, r.second,
                                               enciphered ? RecordEncoding::Compressed : RecordEncoding::Stored))
                << writer.error();
            enciphered = !enciphered;
        }
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
};

TEST_F(StoreRepositoriesTest, StemsComeFromEachLanguagesAutomatonInListOrder)
{
    writeStems("stems_es", {{"casas", "casa", "N:fp"},
                            {"canciones", "canci\xC3\xB3n", "N:fp"},
                            {"vino", "venir", "V:P3s"},
                            {"vino", "vino", "N:ms"},
                            {"can", "can", "N:ms"}});
    writeStems("stems_en", {{"can", "can", "V"}, {"wines", "wine", "N:p"}});
    auto es = open("stems_es", "es", 0);
    auto en = open("stems_en", "en", 0);
    // No such file is written, so this dictionary is not available. It stands first in the
    // repository's list to show that the ones after it are still asked.
    auto missing = open("stems_fr", "fr", 0);
    ASSERT_TRUE(es->isAvailable());
    ASSERT_FALSE(missing->isAvailable());

    StemsRepository repository({missing.get(), es.get(), en.get()});
    std::unique_ptr<IIndexRepository> copy(repository.clone());
    struct Row { std::string word; std::vector<Made> expected; };
    // "can" is a form in both languages and gives one entry for each, in list order. "vino" has
    // two lemmas in Spanish and gives both. "cas" begins "casas" but is no form itself, so it
    // gives nothing.
    const Row rows[] = {
        {"casas", {{"stem", "casas", "casa", "es"}}},
        {"Casas", {{"stem", "casas", "casa", "es"}}},
        {"CANCIONES", {{"stem", "canciones", "canci\xC3\xB3n", "es"}}},
        {"vino", {{"stem", "vino", "venir", "es"}, {"stem", "vino", "vino", "es"}}},
        {"can", {{"stem", "can", "can", "es"}, {"stem", "can", "can", "en"}}},
        {"Wines", {{"stem", "wines", "wine", "en"}}},
        {"perro", {}},
        {"", {}},
        {"\xFF\xFE", {}},
        {"cas", {}},
    };
    for (const Row& row : rows) {
        // Swallows what the lookups print to standard output. Both calls share one capture,
        // because Google Test allows just one at a time and it must be ended before the next row
        // starts.
        testing::internal::CaptureStdout();
        const IndexEntryList entries = repository.getEntries(row.word);
        const IndexEntryList fromCopy = copy->getEntries(row.word);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(row.expected, made(entries)) << row.word;
        EXPECT_EQ(row.expected, made(fromCopy)) << row.word;
    }

    // The figures of a stem entry: the distance on the word as typed.
    const IndexEntryList casas = repository.getEntries("Casas");
    // Stops here if the list is empty, since the checks below read its first element.
    ASSERT_EQ(1u, casas.size());
    EXPECT_TRUE(casas[0].isLowered());
    EXPECT_FALSE(casas[0].isPrimitive());
    // From "Casas" to "casa" the "C" changes and the final "s" goes: 2. Measured on the
    // lower-cased word it would be 1.
    EXPECT_EQ(2, casas[0].getLevenshtein());
    EXPECT_EQ(4, casas[0].getEntryLength());
    EXPECT_EQ(1, casas[0].getNumWords());

    EXPECT_TRUE(StemsRepository({}).getEntries("casas").empty());
    // The automaton is asked for the lower-cased form only.
    const std::size_t mark = logText().size();
    // The null pointer in the list is passed over.
    StemsRepository({es.get(), nullptr}).getEntries("Casas");
    EXPECT_EQ(std::vector<std::string>{"casas"}, askedSince(mark, *es));
}

TEST_F(StoreRepositoriesTest, AlternativesFromAlterRecords)
{
    writeAlternatives("geo", {{"madrid", {"Madrid", "madrid de los austrias"}},
                              {"NASA", {"nasa", "Nasa"}},
                              {"Paris", {"par\xC3\xADs"}},
                              {"londres", {"Londinium"}}});
    // "Londres" and "londres" are separate records here, so a query for "Londres" that stops at
    // the exact key gives "London" and never "Londra".
    writeAlternatives("enc", {{"madrid", {"Villa de Madrid"}},
                              {"Londres", {"London"}},
                              {"londres", {"Londra"}}});
    auto geo = open("geo", "es");
    auto enc = open("enc", "en");
    auto missing = open("atlas", "es");
    ASSERT_TRUE(geo->isAvailable());
    ASSERT_TRUE(enc->isAvailable());
    ASSERT_FALSE(missing->isAvailable());

    AlternativesRepository repository({geo.get(), missing.get(), enc.get()});
    std::unique_ptr<IIndexRepository> copy(repository.clone());
    struct Row { std::string word; std::vector<Made> expected; };
    // The typed word is tried first and its lower case next, so "paris" does not reach the record
    // "Paris", while "Paris" does. In the NASA row the alternative "nasa" is in lower case and the
    // word is not, so the entry is lowered and its word becomes "nasa"; "Nasa" has a capital as
    // well, so that entry stays as typed.
    const Row rows[] = {
        // Exactly one of word and alternative in lower case: a lowered entry.
        {"madrid", {{"alternativeLower", "madrid", "Madrid", "geo"},
                    {"alternative", "madrid", "madrid de los austrias", "geo"},
                    {"alternativeLower", "madrid", "Villa de Madrid", "enc"}}},
        {"NASA", {{"alternativeLower", "nasa", "nasa", "geo"},
                  {"alternative", "NASA", "Nasa", "geo"}}},
        // Found only under the lower-cased key.
        {"Madrid", {{"alternativeLower", "madrid", "Madrid", "geo"},
                    {"alternativeLower", "madrid", "madrid de los austrias", "geo"},
                    {"alternativeLower", "madrid", "Villa de Madrid", "enc"}}},
        // Exact finds of any dictionary come before lower-cased ones, and a
        // dictionary with an exact find is not asked the lower-cased key.
        {"Londres", {{"alternative", "Londres", "London", "enc"},
                     {"alternativeLower", "londres", "Londinium", "geo"}}},
        {"Paris", {{"alternativeLower", "paris", "par\xC3\xADs", "geo"}}},
        {"paris", {}},
        {"perro", {}},
        {"", {}},
        {"\xFF\xFE", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, made(repository.getEntries(row.word))) << row.word;
        EXPECT_EQ(row.expected, made(copy->getEntries(row.word))) << row.word;
    }

    std::size_t mark = logText().size();
    repository.getEntries("Londres");
    EXPECT_EQ(std::vector<std::string>{"alter::Londres"}, askedSince(mark, *enc));
    // This dictionary has no "Londres", so it is asked a second time with the lower-cased key.
    EXPECT_EQ((std::vector<std::string>{"alter::Londres", "alter::londres"}), askedSince(mark, *geo));
    mark = logText().size();
    repository.getEntries("madrid");
    EXPECT_EQ(std::vector<std::string>{"alter::madrid"}, askedSince(mark, *geo));

    const IndexEntryList phrase = repository.getEntries("madrid");
    ASSERT_EQ(3u, phrase.size());
    EXPECT_TRUE(phrase[1].isAlternative());
    EXPECT_TRUE(phrase[1].isPrimitive());
    EXPECT_FALSE(phrase[1].isLowered());
    // The count and length belong to the word "madrid", 1 and 6, not to the alternative "madrid de
    // los austrias" with its four words.
    EXPECT_EQ(1, phrase[1].getNumWords());
    EXPECT_EQ(6, phrase[1].getEntryLength());
    EXPECT_EQ(0, phrase[1].getLevenshtein());
}

// The road of one combination: the three repositories, the sort, then
// each entry's strategy over the search's dictionaries.
TEST_F(StoreRepositoriesTest, EntriesFoundInStoresAppendTheirDefinitions)
{
    writeStems("stems_es", {{"casas", "casa", "N:fp"}});
    {
        // The inner block ends the writer's life before the file is opened as a dictionary; finish
        // must have succeeded by then.
        StoreWriter writer(dir.file("diccionario.tcb"), StoreContainer::Tcb);
        writer.setContentKey(ZeltoKeys::contentKey);
        ASSERT_TRUE(writer.putAlternatives("Casas", {"Casas Colgadas"}));
        ASSERT_TRUE(writer.putRecord("casa", "vivienda", RecordEncoding::Compressed));
        // An alternative is just another entry text, so it needs a record of its own to lead to a
        // definition.
        ASSERT_TRUE(writer.putRecord("Casas Colgadas", "monumento de Cuenca", RecordEncoding::Stored));
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    {
        StoreWriter writer(dir.file("dictionary.tcb"), StoreContainer::Tcb);
        writer.setContentKey(ZeltoKeys::contentKey);
        ASSERT_TRUE(writer.putRecord("casa", "house", RecordEncoding::Base64));
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    auto stems = open("stems_es", "es", 0);
    auto spanish = open("diccionario", "es", 1);
    auto english = open("dictionary", "en", 2);

    DirectIndexesRepository direct;
    StemsRepository stemsRepository({stems.get()});
    AlternativesRepository alternatives({spanish.get(), english.get()});
    RepositoryCollection collection;
    // The order of these calls is the order of the unsorted entries below.
    collection.add(&direct);
    collection.add(&stemsRepository);
    collection.add(&alternatives);

    IndexEntryList entries = collection.getEntries("Casas");
    EXPECT_EQ((std::vector<Made>{{"direct", "Casas", "Casas", ""},
                                 {"directLower", "casas", "casas", ""},
                                 {"stem", "casas", "casa", "es"},
                                 {"alternative", "Casas", "Casas Colgadas", "diccionario"}}),
              made(entries));
    // Sorting moves the alternative ahead of the lower-cased entry, because it keeps the word as
    // typed. The stem stays last, being the one entry that is not primitive.
    SortingEngine(new DefaultSortingStrategy()).sort(entries);
    EXPECT_EQ((std::vector<Made>{{"direct", "Casas", "Casas", ""},
                                 {"alternative", "Casas", "Casas Colgadas", "diccionario"},
                                 {"directLower", "casas", "casas", ""},
                                 {"stem", "casas", "casa", "es"}}),
              made(entries));

    // The stem is bound to Spanish: the English "casa" is not reached.
    std::vector<SearchResultItem> results;
    // Order 2 is written before order 1, yet the results of the direct entry further down come out
    // with Spanish first.
    const DictionarySet set = {{2, english.get()}, {1, spanish.get()}};
    // Of the four entries, "Casas" and "casas" have no record and add nothing. The alternative and
    // the stem add one item each, which makes the two results.
    for (const IndexEntry& entry : entries)
        entry.run(results, set, 10);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ("Casas Colgadas", results[0].getEntry());
    EXPECT_EQ("monumento de Cuenca", results[0].getDefinition());
    EXPECT_EQ("diccionario", results[0].getShortDesc());
    EXPECT_EQ("casa", results[1].getEntry());
    EXPECT_EQ("vivienda", results[1].getDefinition());

    // A direct entry reaches both dictionaries, in order-number order.
    results.clear();
    IndexEntry::makeDirect("casa").run(results, set, 10);
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ("vivienda", results[0].getDefinition());
    EXPECT_EQ("house", results[1].getDefinition());
}

TEST(AlternativesRepository, EmptyPiecesOfARecordAreDropped)
{
    // The record splits into "", "Sol", "", "astro" and "". The three empty pieces must not become
    // entries; a null dictionary in the list is passed over as well.
    FakeDictionary dict("d", "es", {{"alter::sol", "||Sol||||astro||"}});
    EXPECT_EQ((std::vector<Made>{{"alternativeLower", "sol", "Sol", "d"}, {"alternative", "sol", "astro", "d"}}),
              made(AlternativesRepository({&dict, nullptr}).getEntries("sol")));
    EXPECT_TRUE(AlternativesRepository({}).getEntries("sol").empty());
}

// Counts its own copies, so that the collection can be shown not to own
// or copy its repositories.
class FixedRepository : public IIndexRepository
{
public:
    // The counter is held by reference and passed on to clones, so the end of a clone counts too.
    FixedRepository(std::vector<std::string> texts_, int& deleted_) : texts(std::move(texts_)), deleted(deleted_) {}
    ~FixedRepository() override { ++deleted; }
    // The answer does not depend on the word, even an empty one. getEntriesFor is not overridden,
    // so a findable test passed to the collection has no effect on these entries.
    IndexEntryList getEntries(const std::string& word) override
    {
        IndexEntryList entries;
        for (const std::string& t : texts)
            entries.push_back(IndexEntry::makeAlternative(word, t, "fixed"));
        return entries;
    }
    IIndexRepository* clone() const override { return new FixedRepository(texts, deleted); }

    std::vector<std::string> texts;
    int& deleted;
};

TEST(RepositoryCollection, AsksEachRepositoryInTheOrderAdded)
{
    // Declared before the repository, whose destructor still writes to it at the end of the test.
    int deleted = 0;
    DirectIndexesRepository direct;
    FixedRepository fixed({"one", "two"}, deleted);
    {
        RepositoryCollection collection;
        EXPECT_TRUE(collection.getEntries("Casa").empty());
        collection.add(&direct);
        // A null repository is not added, so the collection holds two after three calls.
        collection.add(nullptr);
        collection.add(&fixed);
        EXPECT_EQ(2u, collection.getRepositories().size());
        EXPECT_EQ((std::vector<Made>{{"direct", "Casa", "Casa", ""},
                                     {"directLower", "casa", "casa", ""},
                                     {"alternative", "Casa", "one", "fixed"},
                                     {"alternative", "Casa", "two", "fixed"}}),
                  made(collection.getEntries("Casa")));
        // The direct repository has nothing for an empty word; the fixed one answers anyway.
        EXPECT_EQ(2u, collection.getEntries("").size());
    }
    // The collection is gone by now while the repository still lives. A collection that owned it,
    // or had made and dropped a clone, would have raised the count.
    EXPECT_EQ(0, deleted);
}

TEST(RepositoryCollection, PassesTheFindableTestOn)
{
    // The direct repository leaves out what cannot be found; others keep
    // every entry.
    const IIndexRepository::FindableTest test = [](const std::string& text) { return text == "casa"; };
    int deleted = 0;
    DirectIndexesRepository direct;
    FixedRepository fixed({"one"}, deleted);
    RepositoryCollection collection;
    collection.add(&direct);
    collection.add(&fixed);
    // "la casa" is not findable in any case, so the direct repository gives nothing and the one
    // entry is the fixed one.
    EXPECT_EQ((std::vector<Made>{{"alternative", "la casa", "one", "fixed"}}),
              made(collection.getEntries("la casa", test)));
    // "Casa" fails the test and "casa" passes, so the lower-cased entry remains.
    EXPECT_EQ((std::vector<Made>{{"directLower", "casa", "casa", ""}, {"alternative", "Casa", "one", "fixed"}}),
              made(collection.getEntries("Casa", test)));
    // Without a test both direct forms stay, and the fixed entry makes three.
    EXPECT_EQ(3u, collection.getEntries("Casa").size());
}

} // namespace
