/*
 * Trains es, en and ca models from the fixture texts into a temporary folder, then runs a filtered
 * search response over them. Each row puts one item per language into a new response and compares
 * the languages that come back with the expected ones. The models must be written before the first
 * response is built, since the folder is all that it is given to find them.
 */
#include "FixtureDir.h"
#include "LanguageFilteredSearchResponse.h"
#include "ModelTrainer.h"
#include "SearchResponse.h"
#include "SearchResponseDeleter.h"
#include "SearchResultItem.h"
#include "TempEngineLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The filter over real models, trained from the test texts into
// <folder>/models, as a search builds it.
TEST(LanguageFilteredSearchResponse, TrainedModelsDecideWhatIsKept)
{
    TempEngineLog engineLog;
    FixtureDir dictionaries;
    for (const char* language : {"es", "en", "ca"}) {
        std::ifstream in(std::string(ZELTO_TEST_FIXTURES) + "/langmodels/" + language + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        ModelTrainer trainer;
        trainer.addText(text.str());
        std::string error;
        // Stops the test at the first model that cannot be written, as the rows below mean nothing
        // with a table missing.
        ASSERT_TRUE(trainer.write(dictionaries.path() + "/models", language, error)) << error;
    }

    struct Row
    {
        const char* word;
        const char* context;
        std::vector<std::string> kept;
    };
    const Row rows[] = {
        {"vuelo", "Mañana tengo que levantarme muy pronto porque mi <w> sale a las siete.", {"es"}},
        {"flight", "Tomorrow I have to get up very early because my <w> leaves at seven.", {"en"}},
        {"vol", "Demà m'he de llevar molt d'hora perquè el meu <w> surt a les set.", {"ca"}},
        {"vuelo", "el <w> sale pronto", {"es", "en", "ca"}},  // too short to tell
    };
    for (const Row& row : rows) {
        SearchResponsePtr chain(new LanguageFilteredSearchResponse(new SearchResponse(row.word, "0", ""), row.word,
                                                                   row.context, dictionaries.path()));
        std::vector<SearchResultItem> all;
        // Three different languages make the filter ask its detector. For "el <w> sale pronto" no
        // language wins, so es, en and ca all come back in this order.
        for (const char* language : {"es", "en", "ca"}) {
            SearchResultItem item;
            item.fill("", language, "def", "", language, "");
            all.push_back(item);
        }
        chain->addResults(all);
        std::vector<std::string> kept;
        for (const SearchResultItem& item : chain->getResults())
            kept.push_back(item.getLanguage());
        EXPECT_EQ(row.kept, kept) << row.context;
    }
}

}  // namespace
