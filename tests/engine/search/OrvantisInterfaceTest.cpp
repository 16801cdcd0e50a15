// The engine as its callers see it: only the exported interface and the
// shared library. Fixtures come from the dictionary builder.
#include "Orvantis.h"
#include "OrvantisSearch.h"

#include "ConfigFileWriter.h"
#include "DictionaryListXml.h"
#include "FixtureDir.h"
#include "ModelTrainer.h"
#include "OpenDescriptors.h"
#include "StorePages.h"
#include "StoreWriter.h"
#include "WfaWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kKey[] = "clave-de-prueba-0123456789abcdef";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The message of the exception that `call` throws; "" when it throws none.
template <typename Call>
std::string failureOf(Call call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

DictionaryListXml::Entry entry(const std::string& id, const std::string& name,
                               const std::vector<std::string>& languages, int definitions, int translations,
                               const std::string& description)
{
    DictionaryListXml::Entry e;
    e.id = id;
    e.name = name;
    e.languages = languages;
    e.definitions = definitions;
    e.translations = translations;
    e.description = description;
    e.copyright = "(c) Orvantis";
    return e;
}

// Every engine start runs in a fresh working directory: the engine reads
// its configuration from there first, and a log without a folder goes
// there.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const std::string& folder)
        : previous(currentDirectory())
    {
        EXPECT_EQ(0, chdir(folder.c_str()));
    }
    ~WorkingDirectory() { EXPECT_EQ(0, chdir(previous.c_str())); }

private:
    std::string previous;
};

const char kWholeLog[] = "<logger><level>OVX_LOG_ALL</level></logger>\n";

// Before any initialisation. The engine keeps its set-up for the whole
// process, also past finalize(): the checks run in a fresh copy of this
// program (a death test), where nothing has set it up, whatever ran before.
void expectNoSetUp()
{
    FixtureDir work;
    work.write("logger.conf.xml", kWholeLog);
    WorkingDirectory inside(work.path());

    EXPECT_EQ("Configuration not previously setted", failureOf([] { Orvantis::resetDictionariesPath(); }));
    EXPECT_EQ("Configuration not previously setted", failureOf([] { Orvantis::setupDictionaryConfiguration("x"); }));
    EXPECT_EQ("Configuration not previously setted", failureOf([] { Orvantis::getDictionaries(); }));
    EXPECT_EQ("No dictionary folder given", failureOf([&] { Orvantis::initialize(work.path(), ""); }));
    EXPECT_EQ("Configuration not previously setted", failureOf([] { Orvantis::getWorkingDictionaries(); }));
    EXPECT_EQ("0.01", Orvantis::getVersion());
    EXPECT_EQ("1.1", Orvantis::getDefaultExtension());
    // Log lines before initialisation go to the working directory.
    EXPECT_NE(std::string::npos, readFile(work.file("liborvantis_dict.log")).find("getVersion:0.01"));
}

TEST(OrvantisBeforeInitialisationDeathTest, SetUpNeedsAnInitialisation)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            expectNoSetUp();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// Two dictionary folders made by the dictionary builder:
//   first:  dictionaries.cfg, models (es, en, ca), stems_es, stop_words,
//           general (revision enciphered under kKey), bilingue
//   second: bilingue (overrides the first), sinonimos
// "missing" has its data file in neither folder.
class OrvantisInterfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        first = root.path() + "/first";
        second = root.path() + "/second";
        logs = root.path() + "/logs";
        for (const std::string& folder : {first, second, logs, root.path() + "/work"})
            ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        // The whole log, in the log folder and in the working directory
        // (before initialisation): the cases read lines below the default.
        for (const std::string& folder : {logs, root.path() + "/work"})
            std::ofstream(folder + "/logger.conf.xml") << kWholeLog;
        inside.reset(new WorkingDirectory(root.path() + "/work"));

        writeConfig("1.0");
        writeStore(first, "general", StoreContainer::Tcb, "Rev: 2013-05", RecordEncoding::Base64);
        writeStore(first, "bilingue", StoreContainer::Tcb, "Rev: A");
        writeStore(second, "bilingue", StoreContainer::Zel, "Rev: B||tail");
        writeStore(second, "sinonimos", StoreContainer::Epub, "Rev: 2014/02\nsegunda linea");
        writeStore(first, "stop_words", StoreContainer::Tcb, "");

        WfaWriter stems;
        std::string error;
        ASSERT_TRUE(stems.add("casas", WfaWriter::codeFor("casas", "casa", "N:fp"), error)) << error;
        ASSERT_TRUE(stems.write(first + "/stems_es.wfa", error)) << error;

        for (const char* language : {"es", "en", "ca"}) {
            ModelTrainer trainer;
            trainer.addText(readFile(std::string(ZELTO_TEST_FIXTURES) + "/langmodels/" + language + ".txt"));
            ASSERT_TRUE(trainer.write(first + "/models", language, error)) << error;
        }
    }

    void TearDown() override
    {
        Orvantis::finalize();
        inside.reset();
    }

    void writeConfig(const std::string& version,
                     std::vector<DictionaryListXml::Entry> extra = std::vector<DictionaryListXml::Entry>())
    {
        std::vector<DictionaryListXml::Entry> entries = {
            entry("000001", "general", {"es"}, 1, 0, "Diccionario general"),
            entry("000002", "bilingue", {"en", "es"}, 0, 1, "Diccionario bilingüe"),
            entry("000004", "missing", {"ca"}, 1, 1, "Sense fitxer"),
            entry("000005", "sinonimos", {"es"}, 0, 0, "Sinónimos"),
        };
        entries.insert(entries.end(), extra.begin(), extra.end());
        std::string error;
        ASSERT_TRUE(ConfigFileWriter::write(first + "/dictionaries.cfg", DictionaryListXml::build(entries, version),
                                            error))
            << error;
    }

    void writeStore(const std::string& folder, const std::string& name, StoreContainer container,
                    const std::string& revision, RecordEncoding encoding = RecordEncoding::Stored)
    {
        StoreWriter writer(folder + "/" + StoreWriter::fileName(name, container), container);
        writer.setContentKey(kKey);
        writer.putRecord("casa", "casa (" + name + ")", RecordEncoding::Stored);
        if (!revision.empty())
            writer.putRevision(revision, encoding);
        ASSERT_TRUE(writer.finish()) << writer.error();
    }

    void initialize() { Orvantis::initialize(logs, first + ";;" + second + ";"); }

    std::string logText() const { return readFile(logs + "/liborvantis_dict.log"); }

    FixtureDir root;
    std::string first;
    std::string second;
    std::string logs;
    std::unique_ptr<WorkingDirectory> inside;
};

TEST_F(OrvantisInterfaceTest, AnswersEveryQuery)
{
    initialize();

    EXPECT_EQ("0.01", Orvantis::getVersion());
    EXPECT_EQ("1.1", Orvantis::getDefaultExtension());

    // Version 1.0: a dictionary is selected when its definitions equal the
    // first flag or its translations the second.
    struct FlagRow
    {
        int definitions;
        int translations;
        const char* list;
    };
    const FlagRow flagRows[] = {
        {1, 1, "000001*general||000002*bilingue||000004*missing"},
        {1, 0, "000001*general||000004*missing||000005*sinonimos"},
        {0, 1, "000002*bilingue||000004*missing||000005*sinonimos"},
        {0, 0, ""},
    };
    for (const FlagRow& row : flagRows)
        EXPECT_EQ(row.list, Orvantis::getDictionaries(row.definitions, row.translations))
            << row.definitions << "," << row.translations;
    EXPECT_EQ(Orvantis::getDictionaries(1, 1), Orvantis::getDictionaries());

    // Working: the data file is there (the later folder's file counts), in
    // id order, without stems and stop words.
    EXPECT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());
    EXPECT_EQ("{\"dictionaries\":[{\"id\":\"000001\",\"commercialName\":\"Diccionario general\","
              "\"shortName\":\"general\"},{\"id\":\"000002\",\"commercialName\":\"Diccionario biling\xC3\xBC"
              "e\",\"shortName\":\"bilingue\"},{\"id\":\"000005\",\"commercialName\":\"Sin\xC3\xB3nimos\","
              "\"shortName\":\"sinonimos\"}]}",
              Orvantis::getWorkingDictionariesEx());

    struct LanguageRow
    {
        const char* language;
        int definitions;
        int translations;
        std::list<std::string> names;
    };
    const LanguageRow languageRows[] = {
        {"es", 1, 1, {"general", "bilingue"}},  // bilingue lists es second
        {"es", 1, 0, {"general", "sinonimos"}},
        {"es", 0, 0, {}},
        {"en", 1, 1, {"bilingue"}},
        {"ca", 1, 1, {"missing"}},
        {"de", 1, 1, {}},
        {"abstention", 1, 1, {"general", "bilingue", "missing"}},
        {"abstention", 0, 1, {"bilingue", "missing", "sinonimos"}},
        {"es') or ('1'='1", 1, 1, {}},
    };
    for (const LanguageRow& row : languageRows)
        EXPECT_EQ(row.names, Orvantis::getDictionariesByLanguage(row.language, row.definitions, row.translations))
            << row.language;
    EXPECT_EQ((std::list<std::string>{"general", "bilingue"}), Orvantis::getDictionariesByLanguage("es"));

    // getName answers the data file's path as its store names it (with the
    // read-only option of Tokyo Cabinet stores).
    EXPECT_EQ(first + "/general.tcb#mode=r", Orvantis::getName("000001"));
    EXPECT_EQ(second + "/bilingue.zel#mode=r", Orvantis::getName("000002"));
    EXPECT_EQ(second + "/sinonimos.epub#mode=r", Orvantis::getName("000005"));
    EXPECT_EQ("null path", Orvantis::getName("000004"));
    EXPECT_EQ(first + "/stems_es.wfa", Orvantis::getName("stems_es"));
    EXPECT_EQ("null path", Orvantis::getName("stems_en"));
    EXPECT_EQ(first + "/stop_words.tcb#mode=r", Orvantis::getName("000003"));
    EXPECT_EQ("null path", Orvantis::getName("no such id"));

    EXPECT_EQ("Diccionario general", Orvantis::getDictionaryDescription("000001"));
    EXPECT_EQ("Sense fitxer", Orvantis::getDictionaryDescription("000004"));
    EXPECT_EQ("", Orvantis::getDictionaryDescription("no such id"));

    // The folder text "first;;second;" gave two folders; missing files are
    // reported by the availability check.
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("setupDictionaryConfiguration:path set to [" + first + "/]"));
    EXPECT_NE(std::string::npos, log.find("setupDictionaryConfiguration:path set to [" + second + "/]"));
    EXPECT_NE(std::string::npos, log.find("checkAccessToDictionaries:checking dictionaries availability"));
    EXPECT_NE(std::string::npos, log.find("checkStatus:Cannot open file[null path]"));
}

TEST_F(OrvantisInterfaceTest, ContentsVersionsAndAbout)
{
    initialize();

    // A wrong key cannot read the enciphered revision (and nothing is
    // cached for it).
    EXPECT_EQ("0.01\n000001 / \n000002 / Rev: B\n000004 / \n", Orvantis::getVersion("wrong key"));
    EXPECT_EQ("0.01\n000001 / Rev: 2013-05\n000002 / Rev: B\n000004 / \n", Orvantis::getVersion(kKey));
    EXPECT_EQ(std::string::npos, logText().find(kKey));

    EXPECT_EQ("<?xml version=\"1.0\"?>\n"
              "<response>\n"
              "\t<buildversion>0.01</buildversion>\n"
              "\t<dictionaries>\n"
              "\t\t<dictionary>\n"
              "\t\t\t<name>000001</name>\n"
              "\t\t\t<version>Rev: 2013-05</version>\n"
              "\t\t</dictionary>\n"
              "\t\t<dictionary>\n"
              "\t\t\t<name>000002</name>\n"
              "\t\t\t<version>Rev: B</version>\n"
              "\t\t</dictionary>\n"
              "\t\t<dictionary>\n"
              "\t\t\t<name>000004</name>\n"
              "\t\t\t<version></version>\n"
              "\t\t</dictionary>\n"
              "\t</dictionaries>\n"
              "</response>\n",
              Orvantis::getAbout(kKey));
}

TEST_F(OrvantisInterfaceTest, DetectsTheLanguageOfASentence)
{
    initialize();
    struct Row
    {
        const char* word;
        const char* context;
        const char* language;
    };
    const Row rows[] = {
        {"vuelo", "Mañana tengo que levantarme muy pronto porque mi <w> sale a las siete.", "es"},
        {"flight", "Tomorrow I have to get up very early because my <w> leaves at seven.", "en"},
        {"vol", "Demà m'he de llevar molt d'hora perquè el meu <w> surt a les set.", "ca"},
        {"vuelo", "el <w> sale pronto", "abstention"},  // five words or fewer
        {"", "", "abstention"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.language, Orvantis::getDetectedLanguage("unused", row.word, row.context)) << row.context;
    EXPECT_NE(std::string::npos, logText().find("getDetectedLanguage:Detected language [en] for [w=flight]"));
}

// The language models are open when initialize() returns: the first
// detection does not wait for them (nor find them gone, here).
TEST_F(OrvantisInterfaceTest, ModelsAreOpenWhenInitializeReturns)
{
    initialize();
    std::filesystem::rename(first + "/models", first + "/models-away");
    const std::string language = Orvantis::getDetectedLanguage(
        "", "flight", "Tomorrow I have to get up very early because my <w> leaves at seven.");
    std::filesystem::rename(first + "/models-away", first + "/models");
    EXPECT_EQ("en", language);
}

TEST_F(OrvantisInterfaceTest, FinalisesAndInitialisesAgain)
{
    initialize();
    ASSERT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());
    Orvantis::finalize();

    // Without a configuration the queries fail cleanly.
    const std::string missing = "Configuration not previously setted";
    EXPECT_EQ(missing, failureOf([] { Orvantis::getDictionaries(); }));
    EXPECT_EQ(missing, failureOf([] { Orvantis::getWorkingDictionaries(); }));
    EXPECT_EQ(missing, failureOf([] { Orvantis::getWorkingDictionariesEx(); }));
    EXPECT_EQ(missing, failureOf([] { Orvantis::getDictionariesByLanguage("es"); }));
    EXPECT_EQ(missing, failureOf([] { Orvantis::getVersion(kKey); }));
    EXPECT_EQ(missing, failureOf([] { Orvantis::getAbout(kKey); }));
    EXPECT_EQ(missing, failureOf([] { Orvantis::getName("000001"); }));
    EXPECT_EQ(missing, failureOf([] { Orvantis::getDictionaryDescription("000001"); }));
    EXPECT_EQ("0.01", Orvantis::getVersion());
    // A log line after finalisation goes to the working directory.
    EXPECT_NE(std::string::npos, readFile("liborvantis_dict.log").find("getVersion:0.01"));

    // Below version 1 every dictionary is selected whatever the flags. A
    // revision with a line feed gives a line without "/" and one with "/"
    // is cut there.
    writeConfig("0.9");
    initialize();
    EXPECT_EQ("000001*general||000002*bilingue||000004*missing||000005*sinonimos",
              Orvantis::getDictionaries(0, 0));
    EXPECT_EQ(Orvantis::getDictionaries(0, 0), Orvantis::getDictionaries(1, 1));
    EXPECT_EQ("0.01\n000001 / Rev: 2013-05\n000002 / Rev: B\n000004 / \n000005 / Rev: 2014/02\nsegunda linea\n",
              Orvantis::getVersion(kKey));
    const std::string about = Orvantis::getAbout(kKey);
    EXPECT_NE(std::string::npos,
              about.find("<name>000005</name>\n\t\t\t<version>Rev: 2014</version>"))
        << about;
    EXPECT_NE(std::string::npos, about.find("<name>segunda linea</name>\n\t\t\t<version></version>")) << about;
    EXPECT_EQ("es", Orvantis::getDetectedLanguage(
                        "", "vuelo", "Mañana tengo que levantarme muy pronto porque mi <w> sale a las siete."));

    // After finalisation (twice does no harm) the remembered folders can be
    // set up again.
    Orvantis::finalize();
    Orvantis::finalize();
    Orvantis::resetDictionariesPath();
    EXPECT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());
}

TEST_F(OrvantisInterfaceTest, SameFoldersKeepTheLoadedDictionaries)
{
    initialize();
    writeConfig("1.0", {entry("000009", "nuevo", {"es"}, 1, 1, "")});

    // Same folders: dictionaries.cfg is not read again.
    initialize();
    EXPECT_EQ("000001*general||000002*bilingue||000004*missing", Orvantis::getDictionaries());
    Orvantis::resetDictionariesPath();
    Orvantis::setupDictionaryConfiguration("ignored");
    EXPECT_EQ("000001*general||000002*bilingue||000004*missing", Orvantis::getDictionaries());

    // Initialising with the log folder alone keeps only the first folder
    // (one more separator): a new configuration without the second one.
    Orvantis::initialize(logs);
    EXPECT_EQ("000001*general||000002*bilingue||000004*missing||000009*nuevo", Orvantis::getDictionaries());
    EXPECT_EQ(first + "//bilingue.tcb#mode=r", Orvantis::getName("000002"));
    EXPECT_EQ("null path", Orvantis::getName("000005"));
}

TEST_F(OrvantisInterfaceTest, BadFoldersAndConfigurations)
{
    initialize();
    // No folder at all is refused and changes nothing.
    EXPECT_EQ("No dictionary folder given", failureOf([&] { Orvantis::initialize(logs, ""); }));
    EXPECT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());

    // A folder that does not exist: no configuration file, no dictionary.
    Orvantis::initialize(logs, root.path() + "/nowhere");
    EXPECT_EQ("", Orvantis::getDictionaries());
    EXPECT_EQ("", Orvantis::getWorkingDictionaries());
    EXPECT_EQ("{\"dictionaries\":[]}", Orvantis::getWorkingDictionariesEx());
    EXPECT_TRUE(Orvantis::getDictionariesByLanguage("abstention").empty());
    EXPECT_EQ("0.01\n", Orvantis::getVersion(kKey));
    EXPECT_EQ("<?xml version=\"1.0\"?>\n<response>\n\t<buildversion>0.01</buildversion>\n\t<dictionaries />\n"
              "</response>\n",
              Orvantis::getAbout(kKey));
    // Without models every language scores alike.
    EXPECT_EQ("abstention", Orvantis::getDetectedLanguage(
                                "", "vuelo", "Mañana tengo que levantarme muy pronto porque mi <w> sale a las siete."));

    // A configuration that is not XML, and one with a repeated id, in the
    // first folder; the second folder still serves its files.
    std::string error;
    ASSERT_TRUE(ConfigFileWriter::write(first + "/dictionaries.cfg", "<dictionaries><dictionary>", error));
    Orvantis::initialize(logs, first + ";" + second);
    EXPECT_EQ("", Orvantis::getDictionaries());
    EXPECT_EQ("", Orvantis::getWorkingDictionaries());
    EXPECT_EQ(first + "/stop_words.tcb#mode=r", Orvantis::getName("000003"));

    writeConfig("1.0", {entry("000001", "sinonimos", {"es"}, 1, 1, "Repetido")});
    Orvantis::finalize();
    Orvantis::initialize(logs, first + ";" + second);
    EXPECT_EQ("000001*sinonimos||000002*bilingue||000004*missing||000001*sinonimos", Orvantis::getDictionaries());
    EXPECT_EQ(second + "/sinonimos.epub#mode=r", Orvantis::getName("000001"));
    EXPECT_EQ("0.01\n000001 / Rev: 2014/02\nsegunda linea\n000002 / Rev: B\n000004 / \n000001 / Rev: 2014/02\n"
              "segunda linea\n",
              Orvantis::getVersion(kKey));
}

// Nothing but the interface is visible in the library's dynamic symbols.
// After finalize no dictionary, stems, stop-word or model file stays open
// (so no lock is held either), also after searches that used the models.
TEST_F(OrvantisInterfaceTest, FinalizeLeavesNoFileOpen)
{
    initialize();
    EXPECT_EQ("en", Orvantis::getDetectedLanguage(
                        "", "flight", "Tomorrow I have to get up very early because my <w> leaves at seven."));
    Orvantis::searchHtml(kKey, "casas", "Mañana tengo que levantarme muy pronto porque mi <w> sale a las siete.", 999,
                         "", 1, 1);
    Orvantis::searchHtml(kKey, "casa", "", 999, "", 1, 1);
    EXPECT_LT(0, descriptorsUnder(first));
    Orvantis::finalize();
    EXPECT_EQ(0, descriptorsUnder(first));
    EXPECT_EQ(0, descriptorsUnder(second));
}

// A data file that is there but does not open, and one whose damage shows
// at a look-up, are not working dictionaries; the damaged one never ends
// the process.
TEST_F(OrvantisInterfaceTest, UnreadableAndDamagedFilesAreNotWorking)
{
    writeConfig("1.0", {entry("000006", "ilegible", {"es"}, 1, 1, "No es una base"),
                        entry("000007", "danado", {"es"}, 1, 1, "Registro roto")});
    {
        std::ofstream(first + "/" + StoreWriter::fileName("ilegible", StoreContainer::Zel), std::ios::binary)
            << std::string(4096, 'x');
    }
    const std::string damaged = first + "/" + StoreWriter::fileName("danado", StoreContainer::Zel);
    {
        StoreWriter writer(damaged, StoreContainer::Zel);
        writer.setContentKey(kKey);
        // Read out of step after the damage below, the end of the second
        // record is a record header with a negative value size: Tokyo
        // Cabinet then asks for impossible memory.
        writer.putRaw("\x01" "a", "x");
        writer.putRaw(std::string("\x01" "b\x01\xff", 4), std::string("\xff\xff\xff\x0f\x00z", 6));
        writer.putRecord("casa", "casa (danado)", RecordEncoding::Stored);
        ASSERT_TRUE(writer.finish()) << writer.error();
    }
    std::string bytes = readFile(damaged);
    const std::size_t at = bytes.find(std::string("\x02\x01\x00\x01" "ax", 6));
    ASSERT_NE(std::string::npos, at);
    bytes[at + 2] = '\x01';  // the first record's duplicate count
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;

    // The engine reads the damaged file's first page when it opens it.
    initialize();
    EXPECT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());
    const std::string page = Orvantis::searchHtml(kKey, "casa", "", 999, "", 1, 1);
    EXPECT_NE(std::string::npos, page.find("casa (general)")) << page;
    EXPECT_EQ(std::string::npos, page.find("danado")) << page;
    EXPECT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());
}

// A dictionary whose store head is damaged (a bucket count of zero made
// Tokyo Cabinet divide by zero at every start) is left out with a line in
// the log, whatever its container; the other dictionaries open and answer.
TEST_F(OrvantisInterfaceTest, ADamagedStoreHeadLeavesOnlyItsDictionaryOut)
{
    writeConfig("1.0", {entry("000007", "danado", {"es"}, 1, 1, "Cabecera rota")});
    const struct {
        const char* name;
        StoreContainer container;
        std::size_t at;  // in the head of the B+ tree file
        int width;
        unsigned long long value;
    } rows[] = {
        { "zel, bucket count zero", StoreContainer::Zel, 40, 8, 0 },
        { "tcb, bucket count zero", StoreContainer::Tcb, 40, 8, 0 },
        { "epub, bucket count zero", StoreContainer::Epub, 40, 8, 0 },
        { "zel, alignment power past its bound", StoreContainer::Zel, 34, 1, 200 },
        { "zel, file size past the file", StoreContainer::Zel, 56, 8, 1ull << 40 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (StoreContainer container : {StoreContainer::Zel, StoreContainer::Tcb, StoreContainer::Epub})
            std::remove((first + "/" + StoreWriter::fileName("danado", container)).c_str());
        const std::string file = first + "/" + StoreWriter::fileName("danado", row.container);
        writeStore(first, "danado", row.container, "Rev: roto");
        std::string bytes = readFile(file);
        const std::size_t head = bytes.find("ToKyO CaBiNeT");
        ASSERT_NE(std::string::npos, head);
        // Big-endian, as Debian's Tokyo Cabinet writes its numbers.
        for (int i = 0; i < row.width; ++i)
            bytes[head + row.at + row.width - 1 - i] = static_cast<char>((row.value >> (8 * i)) & 0xFF);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const std::size_t logStart = logText().size();

        initialize();
        EXPECT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());
        const std::string page = Orvantis::searchHtml(kKey, "casa", "", 999, "", 1, 1);
        EXPECT_NE(std::string::npos, page.find("casa (general)")) << page;
        EXPECT_EQ(std::string::npos, page.find("danado")) << page;
        const std::string whole = logText();
        const std::string log = whole.size() >= logStart ? whole.substr(logStart) : whole;
        EXPECT_NE(std::string::npos, log.find("cannot open")) << log;
        EXPECT_NE(std::string::npos, log.find(StoreWriter::fileName("danado", row.container))) << log;
        Orvantis::finalize();
    }
}

// A store whose B+ tree root is rewritten so that its only child is itself,
// its head untouched: Tokyo Cabinet's descent wrote over the heap, and every
// start crashed. The store is walked in the store checker first and left
// out with a line in the log, whatever its container; the other
// dictionaries open and answer, and the answer is kept beside the log.
TEST_F(OrvantisInterfaceTest, AStoreWhoseRootIsItsOwnChildLeavesOnlyItsDictionaryOut)
{
    writeConfig("1.0", {entry("000007", "danado", {"es"}, 1, 1, "Arbol roto")});
    for (StoreContainer container : {StoreContainer::Zel, StoreContainer::Tcb, StoreContainer::Epub}) {
        SCOPED_TRACE(StoreWriter::extension(container));
        for (StoreContainer other : {StoreContainer::Zel, StoreContainer::Tcb, StoreContainer::Epub})
            std::remove((first + "/" + StoreWriter::fileName("danado", other)).c_str());
        const std::string file = first + "/" + StoreWriter::fileName("danado", container);
        // A tree of nodes over leaves of four records, damaged as a plain
        // file; an .epub file then holds it after a prefix and the marker.
        const std::string tree = root.path() + "/tree.zel";
        {
            StoreWriter writer(tree, StoreContainer::Zel);
            writer.setContentKey(kKey);
            writer.setLeafRecords(4);
            writer.putRecord("casa", "casa (danado)", RecordEncoding::Stored);
            for (int i = 0; i < 40; ++i)
                writer.putRaw("palabra" + std::to_string(i), "x");
            ASSERT_TRUE(writer.finish()) << writer.error();
            StorePages pages(tree);
            ASSERT_TRUE(pages.isOpen()) << pages.error();
            ASSERT_GT(pages.root(), StorePages::NodeIdBase);
            ASSERT_TRUE(pages.setPage(pages.root(), StorePages::node(pages.root())));
            ASSERT_TRUE(pages.close()) << pages.error();
        }
        const std::string image = readFile(tree);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << (container == StoreContainer::Epub
                    ? std::string(1000, 'p') + std::string(StoreWriter::epubMarker) + image
                    : image);
        const std::size_t logStart = logText().size();

        initialize();
        EXPECT_EQ("000001*general||000002*bilingue||000005*sinonimos", Orvantis::getWorkingDictionaries());
        const std::string page = Orvantis::searchHtml(kKey, "casa", "", 999, "", 1, 1);
        EXPECT_NE(std::string::npos, page.find("casa (general)")) << page;
        EXPECT_EQ(std::string::npos, page.find("danado")) << page;
        const std::string whole = logText();
        const std::string log = whole.size() >= logStart ? whole.substr(logStart) : whole;
        EXPECT_NE(std::string::npos, log.find("damaged store left out: " + file + " (")) << log;
        EXPECT_NE(std::string::npos, log.find("reached twice from the root")) << log;
        EXPECT_NE(std::string::npos, readFile(logs + "/store_checks.txt").find(file));
        Orvantis::finalize();
    }
}

// Each store is checked once: a later start only looks at the files, and
// checks again the one that changed. The limits come from the developer
// settings beside the log.
TEST_F(OrvantisInterfaceTest, StoresAreCheckedOncePerFile)
{
    const std::string general = first + "/general.tcb";
    const std::string sinonimos = second + "/sinonimos.epub";
    const auto checks = [this](const std::string& file) {
        const std::string text = logText();
        const std::string line = "checked store " + file + ":";
        std::size_t count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    };
    std::ofstream(logs + "/testing_settings.xml")
        << "<TestingSettings><storelimits MSECS=\"15000\" memoryMB=\"lots\"/></TestingSettings>\n";

    initialize();
    EXPECT_EQ(1u, checks(general));
    EXPECT_EQ(1u, checks(sinonimos));
    const std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("stores are checked within 15000 ms and 256 MB")) << log;
    EXPECT_NE(std::string::npos, log.find("StoreLimits: memoryMB=\"lots\" ignored")) << log;
    Orvantis::finalize();

    initialize();
    EXPECT_EQ(1u, checks(general));
    EXPECT_EQ(1u, checks(sinonimos));
    Orvantis::finalize();

    writeStore(first, "general", StoreContainer::Tcb, "Rev: 2013-06", RecordEncoding::Base64);
    initialize();
    EXPECT_EQ(2u, checks(general));
    EXPECT_EQ(1u, checks(sinonimos));
    EXPECT_NE(std::string::npos, Orvantis::searchHtml(kKey, "casa", "", 999, "", 1, 1).find("casa (general)"));
}

TEST(OrvantisLibrary, ExportsOnlyTheInterface)
{
    const std::string command =
        std::string("nm -D --defined-only ") + ZELTO_PROGRAM_DIR + "/libZeltoQVE.so | c++filt";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string symbols;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        symbols.append(buffer, n);
    ASSERT_EQ(0, pclose(pipe));

    std::istringstream lines(symbols);
    int exported = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(std::string::npos, line.find(" Orvantis::")) << line;
        ++exported;
    }
    EXPECT_GE(exported, 18);
    EXPECT_NE(std::string::npos, symbols.find("Orvantis::initialize("));
    EXPECT_NE(std::string::npos, symbols.find("Orvantis::getWorkingDictionariesEx"));
}

}  // namespace
