/*
 * Exercises Dictionary from lookup to output: headwords, multi-valued records, version text,
 * result items, logging and serialization. Most tests call makeStore to write a small store and
 * then open, which finds that file by name and wraps it in a Dictionary, so the store has to be
 * written first. Enciphered records also need setKey before a lookup returns text, whereas
 * getContentsVersion is handed the key itself. RecordingParser replaces the registry's parsers
 * where a test must see the effect of parsing.
 */
#include "BuilderCrypto.h"
#include "Dictionary.h"
#include "DictionaryPath.h"
#include "IParser.h"
#include "ParserRegistry.h"
#include "SearchResultItem.h"
#include "StoreTestSupport.h"
#include "StoreWriter.h"
#include "WfaWriter.h"
#include "ZeltoDeployment.h"
#include "ZeltoKeys.h"
#include "serializeDictionaries.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>

namespace {

// The non-ASCII letters at the end check that UTF-8 bytes survive each encoding. The literal is
// split because the "a" of "and" would otherwise extend the hex escape before it.
const std::string kDefinition = "<b>casa</b> f. Edificio para habitar. \xC3\xB1" "and\xC3\xBA";

// Renders a definition as "[entry] definition" and counts its calls; an
// empty-output mode renders everything as "".
class RecordingParser : public IParser
{
public:
    std::string parse(const std::string& definition, const std::string& entry) override
    {
        ++calls;
        return emptyOutput ? std::string() : "[" + entry + "] " + definition;
    }
    std::string getName() override { return "RecordingParser"; }
    // Borrowed from the registry's parser, not created here. A test compares this pointer with the
    // one in a result item, so repeated calls have to return the same object.
    ILemmaParser* getLemmaParser() override { return ParserRegistry::getParser("")->getLemmaParser(); }
    ILemmaParser* createLemmaParser() override { return nullptr; }

    int calls = 0;
    bool emptyOutput = false;
};

class DictionaryTest : public StoreTest
{
protected:
    // A store "<name>.<ext>" (or its MD5 form) holding casa, the revision
    // record and a multi-valued record, every record in one encoding.
    void makeStore(const std::string& name, StoreContainer container, RecordEncoding encoding,
                   bool md5Name = false, const std::string& revision = "Rev: 2013-05||x")
    {
        StoreWriter writer(dir.file(StoreWriter::fileName(name, container, md5Name)), container);
        writer.setContentKey(ZeltoKeys::contentKey);
        // Repeats the start of kDefinition, which gives the compressed encodings matching text to
        // refer back to.
        writer.setPresetDictionary("<b>casa</b> f. Edificio");
        writer.putRecord("casa", kDefinition, encoding);
        // The closing separator is deliberate: findAll has to return "a" and "b" without a third,
        // empty piece.
        writer.putRecord("pieces", "a||b||", encoding);
        // Stored whatever encoding the caller asks for, so this record reads as empty with or
        // without a key.
        writer.putRecord("empty", "", RecordEncoding::Stored);
        // An empty revision writes no record at all, which is how the version test covers a store
        // without one.
        if (!revision.empty()) {
            writer.putRevision(revision, encoding);
        }
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(writer.finish()) << writer.error();
    }

    std::unique_ptr<Dictionary> open(const std::string& name, IParser* parser = nullptr,
                                     const std::string& id = "000001")
    {
        // This local path is destroyed on return while the Dictionary lives on, so the Dictionary
        // must not keep a reference to it.
        const DictionaryPath path(name, folder());
        return std::unique_ptr<Dictionary>(new Dictionary(path, id, name, "© Editorial", "es", 3,
                                                          parser ? parser : ParserRegistry::getParser("nullparser"),
                                                          false, "Diccionario general"));
    }
};

TEST_F(DictionaryTest, LooksHeadwordsUpInEveryContainerAndEncoding)
{
    const StoreContainer containers[] = {StoreContainer::Tcb, StoreContainer::Zel, StoreContainer::Epub};
    const RecordEncoding encodings[] = {RecordEncoding::Stored, RecordEncoding::Compressed,
                                        RecordEncoding::Compressed3, RecordEncoding::Base64};
    // Three containers, four encodings and two name forms make 24 stores in one folder. The
    // counter gives each its own name, so a lookup can't pick up a file from an earlier round.
    int n = 0;
    for (StoreContainer container : containers) {
        for (RecordEncoding encoding : encodings) {
            for (bool md5Name : {false, true}) {
                const std::string name = "dict" + std::to_string(++n);
                SCOPED_TRACE(StoreWriter::fileName(name, container, md5Name) + " " + RecordEncoder::name(encoding));
                makeStore(name, container, encoding, md5Name);
                std::unique_ptr<Dictionary> dictionary = open(name);
                dictionary->setKey(ZeltoKeys::contentKey);

                EXPECT_TRUE(dictionary->isAvailable());
                // getPath ends in the open mode, so it is cut at '#' before being compared with
                // the plain file path.
                EXPECT_EQ(dir.file(StoreWriter::fileName(name, container, md5Name)),
                          dictionary->getPath().substr(0, dictionary->getPath().find('#')));
                EXPECT_EQ(kDefinition, dictionary->findByIndexRaw("casa"));
                EXPECT_TRUE(dictionary->contains("casa"));
                EXPECT_FALSE(dictionary->contains("perro"));
                EXPECT_EQ((std::vector<std::string>{"a", "b"}), dictionary->findAll("pieces"));
                // The record is "Rev: 2013-05||x". Only the part before "||" is reported, after
                // the dictionary's id and " / ".
                EXPECT_EQ("000001 / Rev: 2013-05", dictionary->getContentsVersion(ZeltoKeys::contentKey));

                const std::list<SearchResultItem> items = dictionary->findByIndex("casa");
                ASSERT_EQ(1u, items.size());
                EXPECT_EQ(kDefinition, items.front().getDefinition());
                // A miss gives an empty list, not one item with an empty definition.
                EXPECT_TRUE(dictionary->findByIndex("perro").empty());
            }
        }
    }
}

TEST_F(DictionaryTest, EncipheredRecordsNeedTheContentKey)
{
    makeStore("stored", StoreContainer::Zel, RecordEncoding::Stored);
    makeStore("ciphered", StoreContainer::Zel, RecordEncoding::Base64);
    std::unique_ptr<Dictionary> stored = open("stored");
    std::unique_ptr<Dictionary> ciphered = open("ciphered");
    EXPECT_EQ(kDefinition, stored->findByIndexRaw("casa"));  // no key needed
    // These two checks must come before the first setKey, because a key persists. Without one, an
    // enciphered record looks just like an absent one.
    EXPECT_FALSE(ciphered->contains("casa"));
    EXPECT_TRUE(ciphered->findByIndex("casa").empty());
    ciphered->setKey("a wrong key");
    EXPECT_EQ("", ciphered->findByIndexRaw("casa"));
    ciphered->setKey(ZeltoKeys::contentKey);
    EXPECT_EQ(kDefinition, ciphered->findByIndexRaw("casa"));
    // The key stays set until the next one.
    EXPECT_TRUE(ciphered->contains("casa"));
}

TEST_F(DictionaryTest, ResultItemCarriesTheDictionaryTexts)
{
    makeStore("items", StoreContainer::Zel, RecordEncoding::Compressed);
    // The dictionary only borrows its parser. Declared first, this stack object is destroyed after
    // the dictionary that points to it.
    RecordingParser parser;
    std::unique_ptr<Dictionary> dictionary = open("items", &parser);
    dictionary->setKey(ZeltoKeys::contentKey);

    const std::list<SearchResultItem> items = dictionary->findByIndex("casa");
    ASSERT_EQ(1u, items.size());
    const SearchResultItem& item = items.front();
    EXPECT_EQ("casa", item.getEntry());
    EXPECT_EQ("[casa] " + kDefinition, item.getDefinition());
    EXPECT_EQ("© Editorial", item.getCopyright());
    EXPECT_EQ("items", item.getShortDesc());
    EXPECT_EQ("es", item.getLanguage());
    EXPECT_EQ("Diccionario general", item.getDictionaryDescription());
    EXPECT_EQ(parser.getLemmaParser(), item.getLemmaParser());
    // parse renders the text it is given and looks nothing up: "x" is in no record.
    EXPECT_EQ("[casa] x", dictionary->parse("x", "casa"));

    // An empty record is "not found"; an empty rendering is still a result.
    EXPECT_TRUE(dictionary->findByIndex("empty").empty());
    EXPECT_TRUE(dictionary->findByIndex("perro").empty());
    // Takes effect at once because the dictionary holds a pointer to this same parser.
    parser.emptyOutput = true;
    const std::list<SearchResultItem> blank = dictionary->findByIndex("casa");
    ASSERT_EQ(1u, blank.size());
    EXPECT_EQ("", blank.front().getDefinition());

    // The parser can be replaced; the dictionary renders with the new one.
    dictionary->parser = ParserRegistry::getParser("nullparser");
    EXPECT_EQ(kDefinition, dictionary->findByIndex("casa").front().getDefinition());
}

TEST_F(DictionaryTest, NamesLanguagesAndTexts)
{
    makeStore("Diccionario ÁÉÍÓÚÑÇ", StoreContainer::Tcb, RecordEncoding::Stored);
    std::unique_ptr<Dictionary> dictionary = open("Diccionario ÁÉÍÓÚÑÇ");
    // Case is ignored for accented letters too, which are more than one byte each in UTF-8. The
    // whole name has to match; its first word alone does not.
    EXPECT_TRUE(dictionary->hasName("diccionario áéíóúñç"));
    EXPECT_TRUE(dictionary->hasName("DICCIONARIO ÁÉÍÓÚÑÇ"));
    EXPECT_FALSE(dictionary->hasName("diccionario"));
    EXPECT_TRUE(dictionary->isLanguage("es"));
    // Unlike names, language codes are compared with their case.
    EXPECT_FALSE(dictionary->isLanguage("ES"));
    EXPECT_FALSE(dictionary->isLanguage(""));
    EXPECT_EQ("es", dictionary->getLanguage());
    EXPECT_EQ("000001", dictionary->getId());
    EXPECT_EQ("Diccionario general", dictionary->getDescription());
    EXPECT_EQ("000001*Diccionario ÁÉÍÓÚÑÇ", dictionary->getIdAndName());
    EXPECT_EQ("000001*Diccionario ÁÉÍÓÚÑÇ*" + dictionary->getPath(), dictionary->toString());
    EXPECT_EQ(3, dictionary->getOrder());
    EXPECT_FALSE(dictionary->isAuxiliary());
}

TEST_F(DictionaryTest, ContentsVersionIsTheRevisionRecordsLeadingPart)
{
    struct Row
    {
        std::string value;
        std::string version;
    };
    // The value is first cut at "||", then anything before "Rev: " is dropped: "Edition 4 Rev:
    // 7||Rev: 8" becomes "Edition 4 Rev: 7" and then "Rev: 7". In the fourth row the leading part
    // has no "Rev: ", so "Edition 4" stays whole and the later "Rev: 8" is ignored. A value that
    // contains the revision index itself counts as no revision, as does a missing record.
    const Row rows[] = {
        {"Rev: 2013-05", "000001 / Rev: 2013-05"},
        {"Rev: 2013-05||2012", "000001 / Rev: 2013-05"},
        {"Edition 4 Rev: 7||Rev: 8", "000001 / Rev: 7"},
        {"Edition 4||Rev: 8", "000001 / Edition 4"},
        {std::string("echo ") + Dictionary::kRevisionIndex, "000001 / "},
        {"", "000001 / "},
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string name = "rev" + std::to_string(++n);
        makeStore(name, StoreContainer::Zel, RecordEncoding::Base64, false, row.value);
        std::unique_ptr<Dictionary> dictionary = open(name);
        // The key given here is the one the record is read with.
        EXPECT_EQ(row.version, dictionary->getContentsVersion(ZeltoKeys::contentKey)) << row.value;
        // Asking again must give the same answer.
        EXPECT_EQ(row.version, dictionary->getContentsVersion(ZeltoKeys::contentKey)) << row.value;
        // No setKey was called, yet this Base64 record can be read: getContentsVersion leaves its
        // key set on the dictionary.
        EXPECT_TRUE(dictionary->contains("casa"));
    }
}

TEST_F(DictionaryTest, MissingDataFileGivesTheNullStore)
{
    std::unique_ptr<Dictionary> dictionary = open("absent");
    dictionary->setKey(ZeltoKeys::contentKey);
    // Lookups return the same empty results for a missing file as for an unknown headword, so
    // isAvailable is what tells the two apart.
    EXPECT_FALSE(dictionary->isAvailable());
    EXPECT_EQ("null path", dictionary->getPath());
    EXPECT_EQ("000001*absent*null path", dictionary->toString());
    EXPECT_EQ("", dictionary->findByIndexRaw("casa"));
    EXPECT_TRUE(dictionary->findByIndex("casa").empty());
    EXPECT_TRUE(dictionary->findAll("casa").empty());
    EXPECT_FALSE(dictionary->contains("casa"));
    // The id and separator are there even when no revision can be read.
    EXPECT_EQ("000001 / ", dictionary->getContentsVersion(ZeltoKeys::contentKey));
}

TEST_F(DictionaryTest, StemsDictionaryListsLemmas)
{
    WfaWriter wfa;
    std::string error;
    // The same form is added twice with different codes. Both entries must be kept, so that
    // findAll returns casa and casar for casas.
    ASSERT_TRUE(wfa.add("casas", WfaWriter::codeFor("casas", "casa", "N"), error)) << error;
    ASSERT_TRUE(wfa.add("casas", WfaWriter::codeFor("casas", "casar", "V"), error)) << error;
    ASSERT_TRUE(wfa.write(dir.file("stems_es.wfa"), error)) << error;

    const DictionaryPath path("stems_es", folder());
    // The stems file is read without setKey, and the eighth argument is what makes isAuxiliary
    // true.
    Dictionary stems(path, "stems_es", "stems_es", "", "es", 0, ParserRegistry::getParser(""), true, "");
    EXPECT_TRUE(stems.isAvailable());
    EXPECT_TRUE(stems.isAuxiliary());
    EXPECT_EQ((std::vector<std::string>{"casa", "casar"}), stems.findAll("casas"));
    EXPECT_TRUE(stems.findAll("perro").empty());
}

TEST_F(DictionaryTest, DefaultDictionaryHasNoStore)
{
    std::unique_ptr<Dictionary> dictionary(createDefaultDictionary());
    EXPECT_EQ("FFFFFF", dictionary->getId());
    EXPECT_EQ("", dictionary->getName());
    EXPECT_EQ("", dictionary->getLanguage());
    EXPECT_EQ("", dictionary->getDescription());
    EXPECT_EQ(-1, dictionary->getOrder());
    EXPECT_FALSE(dictionary->isAuxiliary());
    EXPECT_FALSE(dictionary->isAvailable());
    EXPECT_EQ("null path", dictionary->getPath());
    // The separator stays although the name is empty.
    EXPECT_EQ("FFFFFF*", dictionary->getIdAndName());
    EXPECT_TRUE(dictionary->findByIndex("casa").empty());
    // The parser is a real object, not null, so code can call through it even on this placeholder
    // dictionary.
    EXPECT_EQ("NullParser", dictionary->parser->getName());
}

// Runs in `folder` and returns to the previous working directory.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const std::string& folder)
    {
        char buffer[PATH_MAX];
        // If getcwd fails, previous stays empty and the chdir in the destructor then fails its
        // check, so the loss is reported.
        if (getcwd(buffer, sizeof buffer))
            previous = buffer;
        // An EXPECT is used because an ASSERT returns from its function, which a constructor does
        // not allow.
        EXPECT_EQ(0, chdir(folder.c_str()));
    }
    // The working directory belongs to the whole process. Without this step, later tests would
    // resolve relative paths in the wrong folder.
    ~WorkingDirectory() { EXPECT_EQ(0, chdir(previous.c_str())); }

private:
    std::string previous;
};

TEST_F(DictionaryTest, EnrichedBookIsOpenedFromAnyPath)
{
    // The subfolder has to exist before a store can be written into it.
    std::filesystem::create_directories(folder() + "v1.0");
    makeStore("x.y", StoreContainer::Epub, RecordEncoding::Compressed);
    makeStore("v1.0/book", StoreContainer::Zel, RecordEncoding::Compressed);
    // On a POSIX system the backslash is an ordinary character, so this creates one file in the
    // fixture's folder, not a subfolder.
    makeStore("shelf\\novel", StoreContainer::Tcb, RecordEncoding::Compressed);

    struct Row
    {
        std::string path;
        std::string file;
    };
    // The ending after the last separator is removed and the rest goes through the usual
    // candidates. "x.y.anything" leaves "x.y", for which x.y.epub exists. "v1.0/book" has no dot
    // after the slash and so loses nothing. "shelf\novel.epub" leaves "novel", and the .tcb file
    // is found, so the given extension does not restrict the search.
    const Row rows[] = {
        {folder() + "x.y.epub", "x.y.epub"},
        {folder() + "x.y.anything", "x.y.epub"},   // looked up again with each extension
        {folder() + "v1.0/book", "v1.0/book.zel"},  // a dot in the folder is not the extension's
        {folder() + "shelf\\novel.epub", "shelf\\novel.tcb"},  // split at a backslash too
    };
    for (const Row& row : rows) {
        std::unique_ptr<Dictionary> book(Dictionary::openEnrichedBook(row.path));
        book->setKey(ZeltoKeys::contentKey);
        EXPECT_TRUE(book->isAvailable()) << row.path;
        EXPECT_EQ(dir.file(row.file), book->getPath().substr(0, book->getPath().find('#'))) << row.path;
        // The id and name are fixed and the same for each book, whatever file it came from.
        EXPECT_EQ("12345", book->getId());
        EXPECT_EQ("Orvantis Enriched Book", book->getName());
        EXPECT_EQ("", book->getLanguage());
        EXPECT_EQ("", book->getDescription());
        const std::list<SearchResultItem> items = book->findByIndex("casa");
        ASSERT_EQ(1u, items.size()) << row.path;
        EXPECT_EQ(ZeltoDeployment::kCopyrightNotice, items.front().getCopyright());
        EXPECT_EQ(kDefinition, items.front().getDefinition());
    }

    // A bare file name is looked up in the working directory.
    {
        // Declared before the book, so the directory changes before the relative name is resolved
        // and is restored only after the book is destroyed.
        WorkingDirectory here(dir.path());
        std::unique_ptr<Dictionary> book(Dictionary::openEnrichedBook("x.y.epub"));
        book->setKey(ZeltoKeys::contentKey);
        EXPECT_TRUE(book->isAvailable());
        EXPECT_TRUE(book->contains("casa"));
    }

    // A missing book still yields a usable object, not null; callers have to ask isAvailable.
    std::unique_ptr<Dictionary> missing(Dictionary::openEnrichedBook(folder() + "nothing.epub"));
    EXPECT_FALSE(missing->isAvailable());
    EXPECT_TRUE(missing->findByIndex("casa").empty());
}

TEST_F(DictionaryTest, LookUpsAreLoggedWithoutTheKey)
{
    makeStore("logged", StoreContainer::Zel, RecordEncoding::Base64);
    std::unique_ptr<Dictionary> dictionary = open("logged");
    dictionary->setKey(ZeltoKeys::contentKey);
    dictionary->findByIndex("casa");
    dictionary->getContentsVersion(ZeltoKeys::contentKey);
    // Read after both calls that involve the key, so the last check covers setKey, the lookup and
    // the version query.
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("Dictionary::findByIndexRaw:searching index in [")) << log;
    // Headwords and definitions are logged in the clear. Only the key has to stay out.
    EXPECT_NE(std::string::npos, log.find("index [casa] and returned: [" + kDefinition + "]")) << log;
    EXPECT_NE(std::string::npos,
              log.find("Dictionary::parse:parsing definition in dictionary [logged] for index [casa] with parser "
                       "[NullParser]"))
        << log;
    EXPECT_NE(std::string::npos, log.find("DefinitionTableSearch::findByIndex:definition before parsing[")) << log;
    EXPECT_EQ(std::string::npos, log.find(ZeltoKeys::contentKey)) << log;
}

TEST_F(DictionaryTest, ListsItselfAsTextAndJson)
{
    // The serializers take raw pointers and own nothing; this vector keeps the dictionaries alive
    // while the list refers to them.
    std::vector<std::unique_ptr<Dictionary>> owned;
    std::vector<Dictionary*> list;
    const char* const rows[][3] = {
        {"000001", "uno", "Diccionario \"general\""},
        {"000002", "dos", "Català – anglès"},
        {"000003", "tres", ""},
    };
    for (const auto& row : rows) {
        const DictionaryPath path(row[1], folder());
        // No store files exist and the parser is null. Serialization needs only the id, name and
        // description, so neither matters here.
        owned.emplace_back(new Dictionary(path, row[0], row[1], "", "es", 1, nullptr, false, row[2]));
        list.push_back(owned.back().get());
    }

    EXPECT_EQ("", serializeDictionaryList({}));
    EXPECT_EQ("000001*uno", serializeDictionaryList({list[0]}));
    EXPECT_EQ("000001*uno||000002*dos||000003*tres", serializeDictionaryList(list));
    // A repeated entry is written twice; duplicates are not merged.
    EXPECT_EQ("000001*uno||000001*uno", serializeDictionaryList({list[0], list[0]}));

    EXPECT_EQ("{\"dictionaries\":[]}", serializeDictionaryJson({}));
    // The description becomes commercialName and the name becomes shortName. Quotes are escaped,
    // non-ASCII letters pass through unchanged, and an empty description is kept as an empty
    // string rather than left out.
    EXPECT_EQ("{\"dictionaries\":["
              "{\"id\":\"000001\",\"commercialName\":\"Diccionario \\\"general\\\"\",\"shortName\":\"uno\"},"
              "{\"id\":\"000002\",\"commercialName\":\"Català – anglès\",\"shortName\":\"dos\"},"
              "{\"id\":\"000003\",\"commercialName\":\"\",\"shortName\":\"tres\"}]}",
              serializeDictionaryJson(list));
}

}  // namespace
