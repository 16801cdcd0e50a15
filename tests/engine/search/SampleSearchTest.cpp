// Real searches over the sample dictionary folder (build/sample, made from
// Debian's FreeDict, Hunspell and word-list packages), through the engine's
// public headers and the shared library only. Without the packages the
// sample is not built and these tests fail: they never pass by skipping.

#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "ZeltoKeys.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kSampleFolder = ZELTO_SAMPLE_DIR;
const std::string kSampleMissing = ZELTO_SAMPLE_MISSING;

const char kSpanishDictionary[] = "freedict_spa_eng";
const char kEnglishDictionary[] = "freedict_eng_spa";

// "entry@shortDesc" of every item of a result XML.
std::vector<std::string> itemsOf(const std::string& xml)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str())) << xml.substr(0, 500);
    std::vector<std::string> items;
    for (const pugi::xpath_node& item : document.select_nodes("/response/results/item")) {
        items.push_back(std::string(item.node().child_value("entry")) + "@" +
                        item.node().child_value("shortDesc"));
    }
    return items;
}

// The first headword an HTML page shows; "" when it shows none.
std::string firstHeadwordOf(const std::string& html)
{
    const std::string open = "<span class=\"eLema\"><B>";
    const std::size_t start = html.find(open);
    if (start == std::string::npos)
        return "";
    const std::size_t from = start + open.size();
    const std::size_t end = html.find("</B>", from);
    return end == std::string::npos ? html.substr(from) : html.substr(from, end - from);
}

std::string dictionaryOf(const std::string& item)
{
    return item.substr(item.rfind('@') + 1);
}

std::string headwordOf(const std::string& item)
{
    return item.substr(0, item.rfind('@'));
}

// The start of the copyright line a dictionary's articles carry on a page.
std::string copyrightOf(const std::string& dictionary)
{
    return dictionary == kSpanishDictionary ? "FreeDict Spanish-English" : "FreeDict English-Spanish";
}

// A private temporary folder, removed with its contents.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelto-sample-XXXXXX";
        if (mkdtemp(pattern.data()))
            root = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return root; }

private:
    std::string root;
};

std::string workingDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

class SampleSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kSampleMissing.empty())
            << "The sample dictionary folder could not be built; missing: " << kSampleMissing
            << ". Run scripts/setup-deps.sh, then build again.";
        struct stat info;
        ASSERT_EQ(0, stat((kSampleFolder + "/dictionaries.cfg").c_str(), &info))
            << "No sample dictionary folder at " << kSampleFolder
            << ": build the zelto_sample target (its packages come from scripts/setup-deps.sh).";

        ASSERT_FALSE(folder.path().empty());
        const std::string logs = folder.path() + "/logs";
        const std::string work = folder.path() + "/work";
        ASSERT_EQ(0, mkdir(logs.c_str(), 0700));
        ASSERT_EQ(0, mkdir(work.c_str(), 0700));
        std::ofstream(logs + "/logger.conf.xml")
            << "<logger><level>OVX_LOG_ERROR</level><filename>engine.log</filename></logger>\n";
        // The engine looks in its working directory before its folders.
        previous = workingDirectory();
        ASSERT_EQ(0, chdir(work.c_str()));
        Orvantis::initialize(logs, kSampleFolder);
        started = true;
    }

    void TearDown() override
    {
        if (started) {
            Orvantis::finalize();
            EXPECT_EQ(0, chdir(previous.c_str()));
        }
    }

    TemporaryFolder folder;
    std::string previous;
    bool started = false;
};

TEST_F(SampleSearch, RealSearchesFindTheirFirstEntry)
{
    struct Row
    {
        const char* word;
        const char* context;
        // "headword@dictionary", or "" when nothing is found.
        std::string first;
        // The context's language leaves only that dictionary's entries.
        bool filtered;
    };
    const std::string es = std::string("@") + kSpanishDictionary;
    const std::string en = std::string("@") + kEnglishDictionary;
    const Row rows[] = {
        // Inflected Spanish verbs reach their infinitive through the stems.
        {"cant\xC3\xA1" "bamos", "", "cantar" + es, false},
        {"hablaron", "", "hablar" + es, false},
        {"cant\xC3\xA1" "bamos", "Cuando \xC3\xA9ramos ni\xC3\xB1os <w> canciones en el coche de mi padre.",
         "cantar" + es, false},
        // Plurals reach their singular.
        {"gatos", "", "gato" + es, false},
        {"houses", "", "house" + en, false},
        // A plural whose lemma is a capitalised headword.
        {"castillas", "", "Castilla" + es, false},
        // Multi-word headwords, found from one of their words in context.
        {"menudo", "Voy al cine a <w> con mis amigos del barrio.", "a menudo" + es, false},
        {"bordo", "Subimos a <w> del barco.", "a bordo" + es, false},
        // Capitalised only because it starts the sentence.
        {"Casa", "Casa grande.", "casa" + es, false},
        {"Casa", "<w> de campo con jard\xC3\xADn y piscina para toda la familia.", "casa" + es, false},
        // In both dictionaries: the context's language picks one.
        {"hotel", "", "hotel" + es, false},
        {"hotel", "El hotel de la ciudad tiene una piscina muy grande", "hotel" + es, true},
        {"hotel", "The hotel in the city has a very large swimming pool.", "hotel" + en, true},
        // In neither dictionary.
        {"xyzzy", "", "", false},
        {"xyzzy", "Dijo <w> y se fue de la casa sin decir nada m\xC3\xA1s.", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.word) + " / " + row.context);
        const std::vector<std::string> items =
            itemsOf(Orvantis::searchXml(ZeltoKeys::contentKey, row.word, row.context, 999));
        if (row.first.empty()) {
            EXPECT_TRUE(items.empty()) << items.front();
        } else {
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(row.first, items.front());
        }
        if (row.filtered) {
            for (const std::string& item : items)
                EXPECT_EQ(dictionaryOf(row.first), dictionaryOf(item)) << item;
        }

        // The page the application shows starts with the same headword.
        const std::string page = Orvantis::searchHtml(ZeltoKeys::contentKey, row.word, row.context, 999, "", 1, 1);
        EXPECT_NE("error", page);
        EXPECT_EQ(row.first.empty() ? "" : headwordOf(row.first), firstHeadwordOf(page));
        if (row.filtered) {
            const std::string kept = dictionaryOf(row.first);
            const std::string other = kept == kSpanishDictionary ? kEnglishDictionary : kSpanishDictionary;
            EXPECT_NE(std::string::npos, page.find(copyrightOf(kept)));
            EXPECT_EQ(std::string::npos, page.find(copyrightOf(other)));
        }
    }
}

// Every headword of the sample is found from the definitions group, the tab
// the window opens on, as from the translations group: the README's words
// and every 25th headword of each dictionary's index.
TEST_F(SampleSearch, EveryHeadwordIsFoundFromTheDefinitionsGroup)
{
    std::vector<std::string> words = {"casa", "cant\xC3\xA1" "bamos", "houses", "dog", "tree"};
    for (const char* index : {"/usr/share/dictd/freedict-spa-eng.index", "/usr/share/dictd/freedict-eng-spa.index"}) {
        std::ifstream lines(index);
        ASSERT_TRUE(lines) << index;
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("00database", 0) == 0 || line.rfind("00-database", 0) == 0)
                continue;
            if (n++ % 25 == 0)
                words.push_back(line.substr(0, line.find('\t')));
        }
    }
    ASSERT_GT(words.size(), 300u);
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        const std::vector<std::string> definitions =
            itemsOf(Orvantis::searchXml(ZeltoKeys::contentKey, word, "", 999, 1, 0));
        EXPECT_FALSE(definitions.empty());
        EXPECT_EQ(itemsOf(Orvantis::searchXml(ZeltoKeys::contentKey, word, "", 999, 0, 1)), definitions);
    }
}

TEST_F(SampleSearch, DetectsTheLanguageOfRealSentences)
{
    struct Row
    {
        const char* context;
        const char* language;
    };
    const Row rows[] = {
        {"El hotel de la ciudad tiene una piscina muy grande", "es"},
        {"The hotel in the city has a very large swimming pool.", "en"},
        // Five words or fewer: no verdict.
        {"Subimos a <w> del barco.", "abstention"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.language, Orvantis::getDetectedLanguage(ZeltoKeys::contentKey, "hotel", row.context))
            << row.context;
}

TEST_F(SampleSearch, ListsBothDictionaries)
{
    EXPECT_EQ("000101*freedict_spa_eng||000102*freedict_eng_spa", Orvantis::getWorkingDictionaries());
    // Every dictionary works: the start logged no error.
    std::ifstream log(folder.path() + "/logs/engine.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, text.find("ERROR")) << text;
}

}  // namespace
