/*
 * Writes dictionary lists and small stores into temporary folders, loads them through
 * DictionaryConfiguration and checks which dictionaries come out, by id, by flags, by language and
 * as serialized text. Entries pass through DictionaryListXml and ConfigFileWriter into
 * dictionaries.cfg of the first folder, and the configuration reads that file when it is built or
 * reloaded. Stores therefore have to be on disk before that moment. The working directory, the
 * engine log, the shared configuration instance and LastError belong to the whole process. The
 * fixture sets up the first two and releases the instance after each test.
 */
#include "AlternativesRepository.h"
#include "ConfigFileWriter.h"
#include "Dictionary.h"
#include "DictionaryConfiguration.h"
#include "DictionaryListXml.h"
#include "DirectIndexesRepository.h"
#include "EngineLogger.h"
#include "FixtureDir.h"
#include "LastError.h"
#include "RepositoryCollection.h"
#include "StemsRepository.h"
#include "StoreWriter.h"
#include "ZeltoException.h"
#include "serializeDictionaries.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

DictionaryListXml::Entry entry(const std::string& id, const std::string& name,
                               const std::vector<std::string>& languages, int definitions = 1, int translations = 0)
{
    DictionaryListXml::Entry e;
    e.id = id;
    e.name = name;
    e.languages = languages;
    e.definitions = definitions;
    e.translations = translations;
    e.description = "about " + name;
    e.copyright = "  (c) " + name + "\n";
    return e;
}

std::vector<std::string> idsOf(const std::vector<Dictionary*>& list)
{
    std::vector<std::string> ids;
    for (Dictionary* dictionary : list)
        ids.push_back(dictionary->getId());
    return ids;
}

// The cast is unchecked, so a list passed here must hold nothing but Dictionary objects.
std::vector<std::string> idsOf(const std::vector<IDictionary*>& list)
{
    std::vector<std::string> ids;
    for (IDictionary* dictionary : list)
        ids.push_back(static_cast<Dictionary*>(dictionary)->getId());
    return ids;
}

// Two dictionary folders and a fresh working directory (the configuration
// file is looked for there first); the engine log goes to the fixture root.
class DictionaryConfigurationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The trailing slash matters: file names are appended to these paths directly.
        first = root.path() + "/first/";
        second = root.path() + "/second/";
        const std::string work = root.path() + "/work";
        for (const std::string& folder : {first, second, work})
            ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        // The old directory is noted before the change, because TearDown has to go back to it.
        char buffer[PATH_MAX];
        ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
        previous = buffer;
        ASSERT_EQ(0, chdir(work.c_str()));
        // The whole log: some cases read lines below the default threshold.
        root.write("logger.conf.xml", "<logger><level>OVX_LOG_ALL</level></logger>\n");
        initLogger(root.path());
    }

    void TearDown() override
    {
        // The shared instance goes first, while the logger still runs. The working directory is
        // left last, before the fixture root is destroyed along with this object.
        DictionaryConfiguration::releaseInstance();
        finalizeLogger();
        EXPECT_EQ(0, chdir(previous.c_str()));
    }

    void writeConfig(const std::vector<DictionaryListXml::Entry>& entries, const std::string& version = "1.0")
    {
        writeConfigXml(DictionaryListXml::build(entries, version));
    }

    // The XML is written as given, without a check that it parses, so a test can store a broken
    // document in a well-formed file. It goes to the first folder, whatever list of folders the
    // test loads.
    void writeConfigXml(const std::string& xml)
    {
        std::string error;
        ASSERT_TRUE(ConfigFileWriter::write(first + "dictionaries.cfg", xml, error)) << error;
    }

    // A store holding "casa" with a text that names its folder.
    void writeStore(const std::string& folder, const std::string& name,
                    StoreContainer container = StoreContainer::Tcb)
    {
        // The text names the folder, so a lookup reveals which of two files with the same name was
        // opened. The store must be finished before a configuration looks for it.
        StoreWriter writer(folder + StoreWriter::fileName(name, container), container);
        writer.putRecord("casa", "casa in " + folder, RecordEncoding::Stored);
        ASSERT_TRUE(writer.finish()) << writer.error();
    }

    std::string logText() const
    {
        // The file is opened anew on each call, so a later call also sees the lines logged in
        // between.
        std::ifstream in(root.file("liborvantis_dict.log"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> both() const { return {first, second}; }

    FixtureDir root;
    std::string first;
    std::string second;
    std::string previous;
};

TEST_F(DictionaryConfigurationTest, LaterFolderHoldingTheFileWins)
{
    // One entry for each case: a store in the first folder, in both, in none and in the second.
    // The one in both uses a different container in each folder, so the later folder wins whatever
    // the file type.
    writeConfig({entry("01", "only_first", {"es"}), entry("02", "in_both", {"es"}), entry("03", "nowhere", {"en"}),
                 entry("04", "only_second", {"es"})});
    writeStore(first, "only_first");
    writeStore(first, "in_both");
    writeStore(second, "in_both", StoreContainer::Zel);
    writeStore(second, "only_second");

    DictionaryConfiguration configuration(both());
    EXPECT_EQ(first, configuration.getFirstPath());
    EXPECT_EQ("casa in " + first, configuration.getDictionary("01")->findByIndexRaw("casa"));
    EXPECT_EQ("casa in " + second, configuration.getDictionary("02")->findByIndexRaw("casa"));
    EXPECT_EQ("casa in " + second, configuration.getDictionary("04")->findByIndexRaw("casa"));

    // An entry without a store is still registered and keeps its place, 3, in the document. It is
    // told apart by isAvailable and by the path text "null path".
    Dictionary* nowhere = configuration.getDictionary("03");
    EXPECT_EQ("03", nowhere->getId());
    EXPECT_FALSE(nowhere->isAvailable());
    EXPECT_EQ("null path", nowhere->getPath());
    EXPECT_EQ(3, nowhere->getOrder());

    // The configured texts: copyright trimmed, the first language.
    Dictionary* only = configuration.getDictionary("01");
    EXPECT_EQ("only_first", only->getName());
    EXPECT_EQ("about only_first", only->getDescription());
    EXPECT_EQ("es", only->getLanguage());
    EXPECT_EQ(1, only->getOrder());
    EXPECT_FALSE(only->isAuxiliary());

    // Entry 03 has no store and is left out, while the others keep their document order. In the
    // text "*" parts id from name and "||" parts the entries.
    EXPECT_EQ((std::vector<std::string>{"01", "02", "04"}), idsOf(configuration.getWorkingDictionaries()));
    EXPECT_EQ("01*only_first||02*in_both||04*only_second",
              serializeDictionaryList(configuration.getWorkingDictionaries()));
}

TEST_F(DictionaryConfigurationTest, VersionRuleAndFlags)
{
    // (definitions, translations): 01 (1,0), 02 (0,1), 03 (0,0), 04 (1,1).
    const std::vector<DictionaryListXml::Entry> entries = {
        entry("01", "a", {"es"}, 1, 0), entry("02", "b", {"en", "es"}, 0, 1), entry("03", "c", {"es"}, 0, 0),
        entry("04", "d", {"ca"}, 1, 1)};
    const std::vector<std::string> all = {"01", "02", "03", "04"};
    struct Row
    {
        const char* version;
        int definitions;
        int translations;
        std::vector<std::string> byFlags;
        std::vector<std::string> spanish;
    };
    // From version 1.0 on, an entry is chosen when its definitions or its translations equal the
    // flag asked for. So (1,0) takes 03 for its translations of 0 but not 02, which is (0,1) and
    // differs in both. Asking for (0,0) gives nothing, and 2 matches no entry's definitions. Below
    // 1.0 the flags are ignored. The version is the number at the start of the text, so " 1.5 and
    // more" counts as 1.5.
    const Row rows[] = {
        {"", 0, 0, all, {"01", "02", "03"}},  // no attribute: version 0
        {"0.9", 0, 0, all, {"01", "02", "03"}},
        {"0.9", 1, 1, all, {"01", "02", "03"}},
        {"1.0", 0, 0, {}, {}},
        {"1.0", 1, 0, {"01", "03", "04"}, {"01", "03"}},
        {"1.0", 0, 1, {"02", "03", "04"}, {"02", "03"}},
        {"1.0", 1, 1, {"01", "02", "04"}, {"01", "02"}},
        {"1", 2, 1, {"02", "04"}, {"02"}},
        {" 1.5 and more", 1, 1, {"01", "02", "04"}, {"01", "02"}},
        {"0.99", 0, 0, all, {"01", "02", "03"}},
    };
    for (const Row& row : rows) {
        // The file is rewritten and a new local configuration built for each row, so no selection
        // carries over from the row before.
        writeConfig(entries, row.version);
        DictionaryConfiguration configuration({first});
        const std::string where = std::string("version '") + row.version + "' flags " +
            std::to_string(row.definitions) + "," + std::to_string(row.translations);
        EXPECT_EQ(row.byFlags, idsOf(configuration.getDictionaries(row.definitions, row.translations))) << where;
        EXPECT_EQ(row.spanish,
                  idsOf(configuration.getDictionariesByLanguage("es", row.definitions, row.translations)))
            << where;
        // The word "abstention" in place of a language switches the language filter off and leaves
        // the flags in force.
        EXPECT_EQ(idsOf(configuration.getDictionaries(row.definitions, row.translations)),
                  idsOf(configuration.getDictionariesByLanguage("abstention", row.definitions, row.translations)))
            << where;
    }
}

TEST_F(DictionaryConfigurationTest, LanguagesAndStemsDictionaries)
{
    writeConfig({entry("01", "a", {"es", "pt"}), entry("02", "b", {"en"}), entry("03", "c", {"ca", "es"})});
    writeStore(first, "stems_es");
    writeStore(second, "stems_en");  // stems are looked up in the first folder only

    DictionaryConfiguration configuration(both());
    // Second languages count too, and repeated ones appear once: five listed languages give four.
    EXPECT_EQ((std::set<std::string>{"ca", "en", "es", "pt"}), configuration.getLanguages());

    // The repositories have fixed places, with the stems at index 1. The pointer form of
    // dynamic_cast gives null for another type, which the next check catches before it is used.
    const auto* stems = dynamic_cast<const StemsRepository*>(configuration.getRepositoryCollection()->getRepositories()[1]);
    ASSERT_NE(nullptr, stems);
    EXPECT_EQ((std::vector<std::string>{"stems_ca", "stems_en", "stems_es", "stems_pt"}),
              idsOf(stems->getDictionaries()));

    // Stems dictionaries are made from the list's languages, not from its entries. So each one is
    // auxiliary and has order 0, and it exists even where its store is missing.
    Dictionary* spanish = configuration.getDictionary("stems_es");
    EXPECT_EQ("stems_es", spanish->getName());
    EXPECT_EQ("es", spanish->getLanguage());
    EXPECT_TRUE(spanish->isAuxiliary());
    EXPECT_EQ(0, spanish->getOrder());
    EXPECT_TRUE(spanish->isAvailable());
    EXPECT_FALSE(configuration.getDictionary("stems_en")->isAvailable());

    // A language listed second still selects its dictionary; its language
    // field is the first one.
    EXPECT_EQ((std::vector<std::string>{"01", "03"}), idsOf(configuration.getDictionariesByLanguage("es", 1, 1)));
    EXPECT_EQ("ca", configuration.getDictionary("03")->getLanguage());
    // A language nobody lists gives an empty selection, and so does "ES", because the comparison
    // respects case.
    EXPECT_TRUE(configuration.getDictionariesByLanguage("de", 1, 1).empty());
    EXPECT_TRUE(configuration.getDictionariesByLanguage("ES", 1, 1).empty());

    // Auxiliary dictionaries are never working ones.
    EXPECT_TRUE(configuration.getWorkingDictionaries().empty());
    // Selections are kept between searches, but never across a reload.
    writeConfig({entry("02", "b", {"es"}), entry("04", "d", {"es"})});
    // The query after the reload has the same language and flags as the one above, which gave 01
    // and 03. An answer kept from before the reload would show at once.
    configuration.reload();
    EXPECT_EQ((std::vector<std::string>{"02", "04"}), idsOf(configuration.getDictionariesByLanguage("es", 1, 1)));
    EXPECT_EQ("b", configuration.getDictionariesByLanguage("es", 1, 1).front()->getName());
}

TEST_F(DictionaryConfigurationTest, ApostrophesSelectNothing)
{
    writeConfig({entry("0'1", "quoted", {"es"}), entry("02", "plain", {"e's", "es"})});
    writeStore(first, "quoted");

    DictionaryConfiguration configuration({first});
    // The id cannot go into the language query: the dictionary has none.
    Dictionary* quoted = configuration.getDictionary("0'1");
    EXPECT_EQ("0'1", quoted->getId());
    EXPECT_EQ("", quoted->getLanguage());
    // The store is found by name, so the odd id costs this dictionary its language but not its
    // file.
    EXPECT_TRUE(quoted->isAvailable());
    EXPECT_EQ("e's", configuration.getDictionary("02")->getLanguage());

    // Entry 02 does list "e's", yet asking for it gives nothing: a language with an apostrophe is
    // not looked up. The third text would turn a quoted comparison into one that is true for each
    // dictionary, and it must select none either.
    EXPECT_TRUE(configuration.getDictionariesByLanguage("e's", 1, 1).empty());
    EXPECT_TRUE(configuration.getDictionariesByLanguage("'", 1, 1).empty());
    EXPECT_TRUE(configuration.getDictionariesByLanguage("es' or '1'='1", 1, 1).empty());
    // The flag query contains no text from the entries, so it finds both dictionaries in spite of
    // their apostrophes.
    EXPECT_EQ((std::vector<std::string>{"0'1", "02"}), idsOf(configuration.getDictionaries(1, 1)));

    // A query that does not parse selects nothing and is logged.
    EXPECT_TRUE(configuration.getDictionariesByXPath("//dictionary[id='x]").empty());
    // The first closing bracket belongs to the query, the second closes the pair that the log
    // message puts around it.
    EXPECT_NE(std::string::npos, logText().find("invalid xpath query[//dictionary[id='x]]"));
}

TEST_F(DictionaryConfigurationTest, RepeatedAndSpecialIdsKeepEveryDictionaryAlive)
{
    writeConfig({entry("07", "earlier", {"es"}), entry("000003", "configured_stop", {"es"}),
                 entry("07", "later", {"en"}), entry("stems_es", "configured_stems", {"es"}),
                 entry("FFFFFF", "configured_default", {"es"})});
    writeStore(first, "earlier");
    writeStore(first, "later");
    writeStore(first, "stop_words");

    DictionaryConfiguration configuration({first});
    // The later entry takes over the id, with its name and its place 3 in the document. The
    // language is looked up by id and so comes from the first entry, "es", although the later one
    // says "en".
    Dictionary* repeated = configuration.getDictionary("07");
    EXPECT_EQ("later", repeated->getName());
    EXPECT_EQ(3, repeated->getOrder());
    // The first entry of the id names the language.
    EXPECT_EQ("es", repeated->getLanguage());

    // Listed as often as its entries; the specials win the registry.
    EXPECT_EQ((std::vector<std::string>{"07", "000003", "07", "stems_es", "FFFFFF"}),
              idsOf(configuration.getDictionaries(1, 0)));
    // The built-in dictionaries are registered over configured ones with the same id. This one is
    // named "stop_words", which is also the store it finds.
    EXPECT_EQ("stop_words", configuration.getDictionary("000003")->getName());
    EXPECT_TRUE(configuration.getDictionary("000003")->isAuxiliary());
    EXPECT_TRUE(configuration.getDictionary("000003")->isAvailable());
    EXPECT_EQ("stems_es", configuration.getDictionary("stems_es")->getName());
    // The configured entry would have had order 5. The -1 shows that the default dictionary stands
    // in its place.
    EXPECT_EQ(-1, configuration.getDictionary("FFFFFF")->getOrder());

    // The alternatives repository still holds the replaced dictionaries, in
    // document order, and they are still usable.
    const auto& repositories = configuration.getRepositoryCollection()->getRepositories();
    // The order is direct indexes, stems, alternatives, and the indexes used below rely on it.
    ASSERT_EQ(3u, repositories.size());
    EXPECT_NE(nullptr, dynamic_cast<DirectIndexesRepository*>(repositories[0]));
    const auto* alternatives = dynamic_cast<const AlternativesRepository*>(repositories[2]);
    ASSERT_NE(nullptr, alternatives);
    std::vector<std::string> names;
    for (IDictionary* dictionary : alternatives->getDictionaries())
        names.push_back(dictionary->getName());
    EXPECT_EQ((std::vector<std::string>{"earlier", "configured_stop", "later", "configured_stems",
                                        "configured_default"}),
              names);
    // Index 0 is "earlier", which the registry dropped in favour of "later". It still reads its
    // store, so replacing an id in the registry must not destroy the old object while a repository
    // points to it.
    EXPECT_EQ("casa in " + first, alternatives->getDictionaries()[0]->findByIndexRaw("casa"));

    // A reload replaces everything as a whole.
    configuration.reload();
    EXPECT_EQ("later", configuration.getDictionary("07")->getName());
    // Still 5 and not 10: a reload rebuilds the repositories and does not add to them. They are
    // fetched again here, because the reference taken above belongs to the state before the
    // reload.
    EXPECT_EQ(5u, dynamic_cast<const AlternativesRepository*>(
                      configuration.getRepositoryCollection()->getRepositories()[2])->getDictionaries().size());
}

TEST_F(DictionaryConfigurationTest, UnknownIdGivesTheDefaultDictionary)
{
    writeConfig({entry("01", "a", {"es"})});
    DictionaryConfiguration configuration({first});
    Dictionary* fallback = configuration.getDictionary("nope");
    EXPECT_EQ("FFFFFF", fallback->getId());
    EXPECT_EQ("", fallback->getName());
    EXPECT_EQ(-1, fallback->getOrder());
    EXPECT_EQ("null path", fallback->getPath());
    // Both calls return the same object. A caller with an unknown id gets the shared default
    // dictionary, not a null pointer and not a copy.
    EXPECT_EQ(fallback, configuration.getDictionary("FFFFFF"));

    // The content key reaches every dictionary of the registry.
    configuration.setKeyForAllDictionaries("k");
}

TEST_F(DictionaryConfigurationTest, BadConfigurationsLeaveOnlyTheSpecialDictionaries)
{
    struct Row
    {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> folders;
    };
    const std::string missingFolder = root.path() + "/does-not-exist/";
    // The rows fail at different stages: no file to open, a path that cannot be read as a file,
    // content that cannot be deciphered, and content that is deciphered but holds no usable XML.
    // The outcome must be the same for each.
    const Row rows[] = {
        {"missing file", [] {}, {first}},
        {"folder that does not exist", [] {}, {missingFolder, first}},
        {"unreadable file (a folder)",
         [this] { ASSERT_EQ(0, mkdir((first + "dictionaries.cfg").c_str(), 0700)); }, {first}},
        {"not Base64 ciphertext",
         [this] { std::ofstream(first + "dictionaries.cfg") << "<dictionaries version='1.0'/>"; }, {first}},
        {"not XML", [this] { writeConfigXml("this is <not xml"); }, {first}},
        {"empty document", [this] { writeConfigXml(""); }, {first}},
    };
    for (const Row& row : rows) {
        // The previous row may have left a folder or a file under this name. rmdir removes just an
        // empty folder and unlink just a file, so the call that does not fit fails and its result
        // is ignored.
        rmdir((first + "dictionaries.cfg").c_str());
        unlink((first + "dictionaries.cfg").c_str());
        row.prepare();
        DictionaryConfiguration configuration(row.folders);
        std::vector<std::string> registered;
        // With no entries there are no languages and so no stems dictionaries, which leaves the
        // stop words and the default dictionary.
        for (const auto& idAndDictionary : configuration.getRegistry())
            registered.push_back(idAndDictionary.first);
        EXPECT_EQ((std::vector<std::string>{"000003", "FFFFFF"}), registered) << row.what;
        EXPECT_TRUE(configuration.getDictionaries(1, 1).empty()) << row.what;
        EXPECT_TRUE(configuration.getDictionaries(0, 0).empty()) << row.what;
        EXPECT_TRUE(configuration.getDictionariesByLanguage("es", 1, 1).empty()) << row.what;
        EXPECT_TRUE(configuration.getLanguages().empty()) << row.what;
        EXPECT_TRUE(configuration.getWorkingDictionaries().empty()) << row.what;
        // Version 0 means that flags are ignored, so the empty selections above come from a list
        // without entries and not from the flags.
        EXPECT_EQ(0.0f, configuration.getConfigurationVersion()) << row.what;
        EXPECT_EQ(3u, configuration.getRepositoryCollection()->getRepositories().size()) << row.what;
    }
    // An empty folder list is the one bad input here that throws, since there is not even a first
    // path to hold.
    EXPECT_THROW(DictionaryConfiguration(std::vector<std::string>()), ZeltoException);
}

TEST_F(DictionaryConfigurationTest, FileInTheWorkingDirectoryComesFirst)
{
    writeConfig({entry("01", "from_folder", {"es"})});
    std::string error;
    // The name is relative, so the file lands in the work folder that SetUp made current. Only 09
    // is found afterwards: the two files are not merged.
    ASSERT_TRUE(ConfigFileWriter::write("dictionaries.cfg", DictionaryListXml::build({entry("09", "from_cwd", {"es"})}),
                                        error));
    DictionaryConfiguration configuration({first});
    EXPECT_EQ((std::vector<std::string>{"09"}), idsOf(configuration.getDictionaries(1, 1)));
}

TEST_F(DictionaryConfigurationTest, SingletonFollowsTheFolderList)
{
    try {
        DictionaryConfiguration::getInstance();
        FAIL() << "no instance expected";
    } catch (const ZeltoException& e) {
        EXPECT_STREQ("Configuration not previously setted", e.what());
    }
    // An empty list means "the present instance". With none built yet this throws, while further
    // down the same call returns the one already built.
    EXPECT_THROW(DictionaryConfiguration::getInstanceForPaths({}), ZeltoException);

    writeConfig({entry("01", "a", {"es"})});
    DictionaryConfiguration* built = DictionaryConfiguration::getInstanceForPaths(both());
    EXPECT_EQ(built, DictionaryConfiguration::getInstance());
    EXPECT_EQ(built, DictionaryConfiguration::getInstanceForPaths({}));

    // An equal list keeps the loaded instance: the file is not read again.
    writeConfig({entry("02", "b", {"es"})});
    EXPECT_EQ(built, DictionaryConfiguration::getInstanceForPaths(both()));
    // The file now lists 02, so finding 01 proves that the loaded instance was kept as it was.
    EXPECT_EQ((std::vector<std::string>{"01"}), idsOf(built->getDictionaries(1, 1)));

    // Another order is another list.
    DictionaryConfiguration* reordered = DictionaryConfiguration::getInstanceForPaths({second, first});
    // Asking for a different list makes its result the current instance. The pointer in built is
    // not used after that call.
    EXPECT_EQ(reordered, DictionaryConfiguration::getInstance());
    EXPECT_EQ(second, reordered->getFirstPath());

    DictionaryConfiguration::releaseInstance();
    EXPECT_THROW(DictionaryConfiguration::getInstance(), ZeltoException);
}

TEST_F(DictionaryConfigurationTest, CheckStatusReportsMissingFilesAndAPendingErrorOnce)
{
    writeConfig({entry("01", "present", {"es"}), entry("02", "absent", {"es"})});
    writeStore(first, "present");
    DictionaryConfiguration::getInstanceForPaths({first});

    // The error is left pending, as a failed call would leave it, for checkStatus to log and
    // clear.
    setLastException(std::runtime_error("earlier failure"));
    checkStatus();
    EXPECT_FALSE(LastError::instance().pending);
    const std::string log = logText();
    // 02, stems_es and 000003 lack their files; 01 is there. The default
    // dictionary (FFFFFF) never has one and is not reported.
    std::size_t reports = 0;
    // The search starts again one character after each hit, so each report is counted once.
    for (std::size_t at = log.find("Cannot open file[null path]"); at != std::string::npos;
         at = log.find("Cannot open file[null path]", at + 1))
        ++reports;
    EXPECT_EQ(3u, reports);
    // First and last position are equal when the text occurs once, but also when it is missing,
    // since both are then npos. The next check rules that out.
    EXPECT_EQ(log.find("earlier failure"), log.rfind("earlier failure"));
    EXPECT_NE(std::string::npos, log.find("earlier failure"));
    EXPECT_NE(std::string::npos, log.find("checkStatus:earlier failure"));

    // The pending error was cleared by the first call, so this one must not log it a second time.
    // logText reads the file afresh and would show it.
    checkStatus();
    EXPECT_EQ(logText().find("earlier failure"), logText().rfind("earlier failure"));
}

TEST_F(DictionaryConfigurationTest, SerializedListsOfTheInstance)
{
    writeConfig({entry("01", "uno", {"es"}, 1, 0), entry("02", "dos", {"en"}, 0, 0), entry("03", "tres", {"es"})});
    writeStore(first, "uno");
    writeStore(first, "tres");
    // Without a configuration instance the list functions throw and do not answer an empty list.
    EXPECT_THROW(getWorkingDictionaryList(), ZeltoException);
    DictionaryConfiguration::getInstanceForPaths({first});
    // Entry 02 has (0,0): it matches neither flag of (1,1) but does match the translations of 0 in
    // (1,0). These lists don't ask for a store, while the working list further down leaves 02 out
    // because it has none.
    EXPECT_EQ("01*uno||03*tres", getSerializedDictionaryList(1, 1));
    EXPECT_EQ("01*uno||02*dos||03*tres", getSerializedDictionaryList(1, 0));
    EXPECT_EQ("", getSerializedDictionaryList(0, 0));
    EXPECT_EQ("01*uno||03*tres", getWorkingDictionaryList());
    // The commercial name is filled from the entry's description and the short name from its name.
    EXPECT_EQ("{\"dictionaries\":[{\"id\":\"01\",\"commercialName\":\"about uno\",\"shortName\":\"uno\"},"
              "{\"id\":\"03\",\"commercialName\":\"about tres\",\"shortName\":\"tres\"}]}",
              getWorkingDictionaryJson());
    EXPECT_NE(std::string::npos, logText().find("getSerializedDictionaryList:enter function"));
}

}  // namespace
