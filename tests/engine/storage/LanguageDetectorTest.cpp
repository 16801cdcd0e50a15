/*
 * Checks language detection from the trigram tables on disk up to the final verdict. ModelTrainer
 * turns a text into table files, ReadOnlyTokyoPersistence answers look-ups from them for a
 * LanguageModel, rankLanguages scores a text against the models, and LanguageDetectorWrapper makes
 * a language or an abstention of the ranking. The first tests put fixed answers in place of tables
 * or detectors. The later ones train small models and hold the compact, packed, mapped and joint
 * forms of the transition table to the answers of the plain rows. The shared models are
 * process-wide, so tests using them call close() before and after.
 */
#include "Abstention.h"
#include "DecimalText.h"
#include "CompactTransitions.h"
#include "IReadOnlyLDPersistence.h"
#include "JointTransitions.h"
#include "LanguageDetector.h"
#include "LanguageDetectorWrapper.h"
#include "LanguageModel.h"
#include "LookUpMemo.h"
#include "ModelTrainer.h"
#include "ReadOnlyTokyoPersistence.h"
#include "SharedLanguageModels.h"
#include "TrigramReader.h"
#include "StoreTestSupport.h"
#include "StoreWriter.h"
#include "StringUtils.h"
#include "TempEngineLog.h"
#include "loadLanguageModels.h"
#include "rankLanguages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Models are loaded in this order, but ranked by score and, where scores are equal, by descending
// code. The suite below trains only es, en and ca; the other four answer with the defaults for
// missing tables.
const char kAllLanguages[] = "en es ca pt fr de it";

std::string fixtureText(const std::string& name)
{
    // Binary mode hands the trainer the bytes as they are stored. A file that cannot be opened
    // gives an empty text, not an error.
    std::ifstream in(std::string(ZELTO_TEST_FIXTURES) + "/langmodels/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Answers every look-up with fixed values and records the keys it was asked.
class FixedModel : public IReadOnlyLDPersistence
{
public:
    FixedModel(double initValue, double transitionValue)
        : initValue(initValue)
        , transitionValue(transitionValue)
    {
    }
    void open(const std::string&, const std::string&) override {}
    double transition(const std::string& trigram, const std::string& next) override
    {
        // Joined without a separator, which is also how a transition row is keyed in the tables:
        // "\n\na" followed by "\nab" is asked as "\n\na\nab".
        keys.push_back(trigram + next);
        return transitionValue;
    }
    double init(const std::string& trigram) override
    {
        keys.push_back(trigram);
        return initValue;
    }

    double initValue;
    double transitionValue;
    std::vector<std::string> keys;
};

// A model over no tables whose look-ups are replaced.
LanguageModel* fixedModel(const std::string& language, FixedModel* persistence, const std::string& folder)
{
    // The constructor has already made a persistence of its own; it is deleted first, since
    // overwriting the pointer would leak it. The caller deletes the returned model.
    LanguageModel* model = new LanguageModel(language, folder);
    delete model->persistence;
    model->persistence = persistence;
    return model;
}

// A detector that answers with a given ranking and counts its calls.
class CannedDetector : public LanguageDetector
{
public:
    // The base class gets an empty list of models, which is never consulted because detect() is
    // overridden.
    explicit CannedDetector(std::string ranking)
        : LanguageDetector(new std::vector<LanguageModel*>())
        , ranking(std::move(ranking))
    {
    }
    std::string detect(const std::string&) override
    {
        ++calls;
        return ranking;
    }
    std::string ranking;
    int calls = 0;
};

// Returns the language of the verdict and, on the way, checks for every caller that the name
// "abstention" and isAbstention() agree.
std::string verdictOf(ILanguageDetectorWrapper& wrapper, const std::string& text)
{
    std::unique_ptr<DetectedLanguage> verdict(wrapper.detectLanguage(text));
    EXPECT_EQ(verdict->getLanguage() == "abstention", verdict->isAbstention());
    return verdict->getLanguage();
}

// Six words are the fewest that reach the detector; five or fewer abstain before it is asked.
const char kSixWords[] = "one two three four five six";

class LanguageModelTest : public StoreTest
{
};

TEST_F(LanguageModelTest, TablesAreNamedByTheDigestOfCodeAndTable)
{
    // The digests are written out so that a change in how names are formed shows up here; trained
    // models would no longer be found under their names. The folder has no part in the digest, and
    // its ending (a slash, a backslash or neither) leads to the same path.
    const std::string esInit = "/m/tcb/2caab518dd01bbd2ffecacae43a8f5cb.tcb";
    const std::string esTransition = "/m/tcb/700431c110bff1f5aeeaf07d665b2189.tcb";
    struct Row
    {
        const char* folder;
        const char* table;
        std::string path;
    };
    const Row rows[] = {
        {"/m/", "init", esInit},
        {"/m", "init", esInit},
        {"/m\\", "init", esInit},
        {"/m/", "transition", esTransition},
        {"/m\\", "transition", esTransition},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.path, ReadOnlyTokyoPersistence::tablePath(row.folder, "es", row.table)) << row.folder;
    }
    // The trainer writes where the detector reads.
    EXPECT_EQ(esInit, ModelTrainer::tablePath("/m/", "es", "init"));
    EXPECT_EQ(esTransition, ModelTrainer::tablePath("/m", "es", "transition"));
}

TEST_F(LanguageModelTest, MissingTablesGiveTheDefaults)
{
    ReadOnlyTokyoPersistence tables;
    tables.open(folder() + "models/", "es");
    // Opening a folder without tables is no error; look-ups then give defaults. A transition costs
    // -8. An opening trigram, one that starts with two line feeds, costs -10, while any other as
    // an opening costs -1e20, which all but rules it out. "\n\n" on its own still counts as an
    // opening.
    EXPECT_EQ(-8.0, tables.transition("\n\na", "\nab"));
    EXPECT_EQ(-10.0, tables.init("\n\na"));
    EXPECT_EQ(-10.0, tables.init("\n\n"));
    EXPECT_EQ(-1e20, tables.init("abc"));
}

TEST_F(LanguageModelTest, StoredValuesAreReadAsNumbers)
{
    std::filesystem::create_directories(folder() + "models/tcb");
    {
        // The writers live in a block of their own so that both are finished and gone before the
        // tables are opened for reading.
        StoreWriter init(ModelTrainer::tablePath(folder() + "models", "xx", "init"), StoreContainer::Tcb);
        // Values are stored as text, and the rows cover how they are read: a text without a number
        // gives 0, an empty one gives the default as if the row were missing, and " -2.5xyz" gives
        // -2.5, its blank skipped and its tail ignored.
        init.putRaw("\n\na", "-0.5");
        init.putRaw("\n\nb", "not a number");
        init.putRaw("\n\nc", "");
        init.putRaw("abc", "-3");
        ASSERT_TRUE(init.finish()) << init.error();
        StoreWriter transition(ModelTrainer::tablePath(folder() + "models", "xx", "transition"),
                               StoreContainer::Tcb);
        transition.putRaw("\n\na\nab", "-1.25");
        transition.putRaw("\nabab ", " -2.5xyz");
        transition.putRaw("ab b c", "");
        ASSERT_TRUE(transition.finish()) << transition.error();
    }
    ReadOnlyTokyoPersistence tables;
    tables.open(folder() + "models\\", "xx");
    EXPECT_EQ(-0.5, tables.init("\n\na"));
    EXPECT_EQ(0.0, tables.init("\n\nb"));
    EXPECT_EQ(-10.0, tables.init("\n\nc"));
    EXPECT_EQ(-3.0, tables.init("abc"));
    EXPECT_EQ(-1e20, tables.init("abd"));
    EXPECT_EQ(-1.25, tables.transition("\n\na", "\nab"));
    EXPECT_EQ(-2.5, tables.transition("\nab", "ab "));
    EXPECT_EQ(-8.0, tables.transition("ab ", "b c"));
    EXPECT_EQ(-8.0, tables.transition("\nab", "abc"));
}

TEST_F(LanguageModelTest, ScoreIsTheMeanLogProbabilityOfLowerCasedTrigrams)
{
    // "AB C" has four trigrams: one init and three transition look-ups.
    FixedModel model(-1.0, -2.0);
    const std::vector<std::string> trigrams = {"\n\na", "\nab", "ab ", "b c"};
    // The mean is (-1 - 6) / 4 = -1.75; exp(-1.75) is about 0.174, and divided by 0.2 it gives a
    // score of about 0.87.
    EXPECT_DOUBLE_EQ(std::exp((-1.0 - 3 * 2.0) / 4) / 0.2, scoreTrigrams(trigrams, model));
    EXPECT_EQ((std::vector<std::string>{"\n\na", "\n\na\nab", "\nabab ", "ab b c"}), model.keys);

    FixedModel certain(0.0, 0.0);
    // exp(0) / 0.2 would be 5, so the cap at 1 is what is seen here.
    EXPECT_EQ(1.0, scoreTrigrams(trigrams, certain));  // capped

    std::vector<LanguageModel*> models = {fixedModel("xx", new FixedModel(-1.0, -2.0), folder())};
    FixedModel* recorder = static_cast<FixedModel*>(models[0]->persistence);
    // The same text in capitals through the public path: the recorded keys have to be lower-cased,
    // or they would miss the rows of the tables. The empty language list ranks every model given.
    rankLanguages(&models, "AB C", "");
    EXPECT_EQ((std::vector<std::string>{"\n\na", "\n\na\nab", "\nabab ", "ab b c"}), recorder->keys);
    delete models[0];
}

// With the defaults the mean is (-10 - 3 * 8) / 4 = -8.5, and exp(-8.5) / 0.2 is about 0.00102 for
// every language, so only the rule for equal scores decides the order.
TEST_F(LanguageModelTest, RankingWithoutTablesListsEqualScoresByDescendingCode)
{
    std::unique_ptr<std::vector<LanguageModel*>> models(loadLanguageModels(folder() + "models/", kAllLanguages));
    ASSERT_EQ(7u, models->size());
    EXPECT_EQ("en", models->front()->language);

    // "ab c": four trigrams, every look-up at its default.
    const std::string score = DecimalText::formatScore(std::exp((-10.0 - 8.0 * 3) / 4) / 0.2);
    std::string expected;
    for (const char* code : {"pt", "it", "fr", "es", "en", "de", "ca"})
        expected += std::string(code) + " " + score + "\n";
    EXPECT_EQ(expected, rankLanguages(models.get(), "ab c", LanguageDetector::kRankedLanguages));

    // Only the listed languages are ranked; an empty list ranks every model.
    EXPECT_EQ("es " + score + "\nen " + score + "\n", rankLanguages(models.get(), "ab c", "es en"));
    EXPECT_EQ(expected, rankLanguages(models.get(), "ab c", ""));
    EXPECT_EQ("", rankLanguages(nullptr, "ab c", ""));

    // The unique_ptr frees the vector only; the models in it are plain pointers and have to be
    // deleted one by one.
    for (LanguageModel* model : *models)
        delete model;
}

// NaN compares false with everything, which would break the ordering a sort relies on. Such a
// score becomes 0 instead: "bb" leads, and "cc" and "aa" tie at 0, so they follow by descending
// code.
TEST_F(LanguageModelTest, ScoresThatAreNotNumbersRankLast)
{
    std::vector<LanguageModel*> models = {
        fixedModel("aa", new FixedModel(NAN, NAN), folder()),
        fixedModel("bb", new FixedModel(-1.0, -1.0), folder()),
        fixedModel("cc", new FixedModel(NAN, -1.0), folder()),
    };
    const std::vector<std::string> lines = StringUtils::split(rankLanguages(&models, "some text", ""), "\n");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("bb", lines[0].substr(0, 2));
    EXPECT_EQ("cc 0", lines[1]);
    EXPECT_EQ("aa 0", lines[2]);
    for (LanguageModel* model : models)
        delete model;
}

TEST(LanguageDetectorWrapper, VerdictNeedsAClearLeadOverTheWorstLanguage)
{
    TempEngineLog engineLog;
    struct Row
    {
        const char* ranking;
        const char* verdict;
    };
    // Two conditions have to hold, both strictly: the best score is above 0.2, and it leads the
    // last line by more than 0.2. In the second row "ca" leads "es" by only 0.05 but "en" by 0.4,
    // and that is enough.
    const Row rows[] = {
        {"es 0.25\nen 0.1\nca 0.04\n", "es"},       // lead 0.21
        {"ca 0.5\nes 0.45\nen 0.1\n", "ca"},        // measured against the worst, not the second
        {"es 0.2\nen 0\n", "abstention"},           // the best must exceed 0.2
        {"es 0.5\nen 0.3\n", "abstention"},         // a lead of exactly 0.2 is not enough
        {"es 0.5\nen 0.29\n", "es"},
        {"es 0.9\n", "abstention"},                 // one language leads nobody
        {"es 0.9\nca 0.9\n", "abstention"},
        {"", "abstention"},
        {"\n", "abstention"},
        // Lines and pieces are the stretches between line feeds and blanks.
        {"\n\nes 0.5\n\nen 0.1\n\n", "es"},
        {" es  0.5 \nen 0.1 \n", "es"},
        {"es 0.5\nen  0.1  ", "es"},
        {"es 0.5\nen 0.3", "abstention"},
    };
    for (const Row& row : rows) {
        // A wrapper for each row, since it is disposed at the end of the row and cannot detect
        // afterwards.
        LanguageDetectorWrapper wrapper(new CannedDetector(row.ranking));
        EXPECT_EQ(row.verdict, verdictOf(wrapper, kSixWords)) << row.ranking;
        wrapper.dispose();
    }
}

TEST(LanguageDetectorWrapper, FiveWordsOrFewerAbstainWithoutDetecting)
{
    TempEngineLog engineLog;
    CannedDetector* detector = new CannedDetector("es 0.9\nen 0.01\n");
    LanguageDetectorWrapper wrapper(detector);
    // Words are counted between blanks, and a run of blanks separates only once. Tabs do not
    // separate, so the last text is a single word despite its six names.
    for (const char* text : {"", "     ", "one", "one two three four five", "  one  two   three four  five ",
                             "one\ttwo\tthree\tfour\tfive\tsix"}) {
        EXPECT_EQ("abstention", verdictOf(wrapper, text)) << "[" << text << "]";
    }
    // The word count has to come before the detector is asked; the canned ranking would give "es"
    // for any text. The counter is read while the wrapper still has its detector, before
    // dispose().
    EXPECT_EQ(0, detector->calls);
    EXPECT_EQ("es", verdictOf(wrapper, "one two three four five six"));
    EXPECT_EQ("es", verdictOf(wrapper, " one  two three four five   six "));
    EXPECT_EQ(2, detector->calls);
    wrapper.dispose();
    EXPECT_EQ("abstention", verdictOf(wrapper, kSixWords));  // nothing left to detect with
}

// The memo grows while it is filled: a key it knows answers with the value
// last added for it, never another key's, and clearing forgets every key.
TEST(LookUpMemo, GrowingKeepsEveryAnswerTrue)
{
    // Far more keys are added than the 4096 it may hold, so it has to forget some. The test allows
    // forgetting, but not a wrong value.
    LookUpMemo memo(4096);
    for (int i = 0; i < 20000; ++i) {
        memo.add("k" + std::to_string(i), i * 0.5);
        // Looks every key up again after each 2500 additions, eight times in all, so that states
        // before and after growing are both seen.
        if (i % 2500 != 2499)
            continue;
        std::size_t known = 0;
        for (int j = 0; j <= i; ++j) {
            double value = 0;
            if (memo.find("k" + std::to_string(j), value)) {
                ++known;
                ASSERT_EQ(j * 0.5, value) << j;
            }
        }
        // At most its capacity may be known. The lower bound keeps a memo that forgets nearly
        // everything from passing.
        ASSERT_LE(known, 4096u);
        ASSERT_GT(known, 1024u);
    }
    // Whether "k7" (first added with 3.5) is still known or long forgotten, the value added last
    // has to answer.
    memo.add("k7", -1.0);
    double value = 0;
    ASSERT_TRUE(memo.find("k7", value));
    EXPECT_EQ(-1.0, value);
    memo.clear();
    EXPECT_FALSE(memo.find("k7", value));
    // A key added after clear() must give its new value, not one left from before.
    memo.add("k7", 2.0);
    ASSERT_TRUE(memo.find("k7", value));
    EXPECT_EQ(2.0, value);
}

class TrainedModelsTest : public StoreTest
{
protected:
    static void SetUpTestSuite()
    {
        // Trained once for the whole suite. The tests only read this folder; those that damage or
        // replace tables write them in folders of their own.
        models = new FixtureDir();
        for (const char* language : {"es", "en", "ca"}) {
            ModelTrainer trainer;
            trainer.addText(fixtureText(std::string(language) + ".txt"));
            std::string error;
            ASSERT_TRUE(trainer.write(models->path() + "/models", language, error)) << error;
        }
    }
    static void TearDownTestSuite()
    {
        delete models;
        models = nullptr;
    }

    static std::string modelsFolder() { return models->path() + "/models/"; }

    // The caller owns the wrapper. The default folder is worked out at each call, so it is valid
    // only once SetUpTestSuite has created the models.
    static LanguageDetectorWrapper* detector(const std::string& folder = modelsFolder())
    {
        return new LanguageDetectorWrapper(new LanguageDetector(loadLanguageModels(folder, kAllLanguages)));
    }

    static FixtureDir* models;
};

FixtureDir* TrainedModelsTest::models = nullptr;

TEST_F(TrainedModelsTest, NamesTheLanguageOfPlainSentences)
{
    struct Row
    {
        const char* language;
        const char* sentence;
    };
    // None of these sentences is in the training texts.
    const Row rows[] = {
        {"es", "Esta tarde vamos a ver una película en el cine con unos amigos del colegio."},
        {"es", "Mañana tengo que levantarme muy pronto porque mi vuelo sale a las siete."},
        {"es", "Los vecinos del tercer piso siempre saludan cuando se cruzan con nosotros en la escalera."},
        {"en", "This evening we are going to see a film at the cinema with some friends from school."},
        {"en", "Tomorrow I have to get up very early because my flight leaves at seven."},
        {"en", "I do not know where I left the car keys, I have been looking for them for half an hour."},
        {"ca", "Aquesta tarda anirem a veure una pel·lícula al cinema amb uns amics de l'escola."},
        {"ca", "Demà m'he de llevar molt d'hora perquè el meu vol surt a les set."},
        {"ca", "Els veïns del tercer pis sempre saluden quan es creuen amb nosaltres a l'escala."},
    };
    std::unique_ptr<LanguageDetectorWrapper> wrapper(detector());
    // Each sentence has well over five words, so an abstention here would come from the scores and
    // not from the word count.
    for (const Row& row : rows) {
        EXPECT_EQ(row.language, verdictOf(*wrapper, row.sentence)) << row.sentence;
    }
    wrapper->dispose();
}

TEST_F(TrainedModelsTest, TrainedLanguagesRankAboveTheUntrainedOnes)
{
    LanguageDetector detector(loadLanguageModels(modelsFolder(), kAllLanguages));
    const std::string ranking =
        detector.detect("Cada dia agafem el tren de les vuit per anar a treballar a la ciutat.");
    const std::vector<std::string> lines = StringUtils::split(ranking, "\n");
    ASSERT_EQ(7u, lines.size()) << ranking;
    EXPECT_EQ("ca", lines[0].substr(0, 2)) << ranking;
    // The first three lines belong to the trained languages. The rest score by defaults: the mean
    // stays a little below -8 because the opening costs -10, and exp(-8) / 0.2 is about 0.00168,
    // just under the bound. substr(3) skips the two-letter code and its blank.
    for (std::size_t i = 3; i < lines.size(); ++i) {
        EXPECT_LT(DecimalText::parse(lines[i].substr(3)), 0.0017) << ranking;
    }
    detector.dispose();
}

TEST_F(TrainedModelsTest, ShortAndUnclearTextsAbstain)
{
    std::unique_ptr<LanguageDetectorWrapper> wrapper(detector());
    // The three plain sentences have five words each and stop at the word count. The numbers, the
    // marks and the broken UTF-8 have six pieces or more, so they do reach the detector and
    // abstain by their scores.
    for (const char* text : {"", "La casa es muy bonita.", "The house is very nice.", "La casa és molt bonica.",
                             "1234 5678 9012 3456 7890 1234 5678", "... --- ... --- ... ---",
                             "\xFF\xFE \xC3 \xE2\x82 \x80\x80 \xF0 \xC0\xAF"}) {
        EXPECT_EQ("abstention", verdictOf(*wrapper, text)) << text;
    }
    wrapper->dispose();
}

TEST_F(TrainedModelsTest, ModelsFolderMayEndInEitherSeparator)
{
    const std::string sentence = "Tomorrow I have to get up very early because my flight leaves at seven.";
    LanguageDetector slash(loadLanguageModels(modelsFolder(), kAllLanguages));
    LanguageDetector backslash(loadLanguageModels(models->path() + "/models\\", kAllLanguages));
    LanguageDetector bare(loadLanguageModels(models->path() + "/models", kAllLanguages));
    const std::string ranking = slash.detect(sentence);
    EXPECT_EQ("en", ranking.substr(0, 2));
    // Whole rankings are compared, scores included. A folder that was not found would give the
    // defaults and so another text.
    EXPECT_EQ(ranking, backslash.detect(sentence));
    EXPECT_EQ(ranking, bare.detect(sentence));
}

TEST_F(TrainedModelsTest, DisposeClosesTheModels)
{
    LanguageDetector detector(loadLanguageModels(modelsFolder(), kAllLanguages));
    EXPECT_FALSE(detector.detect("una frase").empty());
    detector.dispose();
    // Without its models a detector gives an empty ranking, which the wrapper takes for an
    // abstention.
    EXPECT_EQ("", detector.detect("una frase"));
    detector.dispose();  // twice is harmless
}

TEST_F(TrainedModelsTest, DetectionIsLogged)
{
    std::unique_ptr<LanguageDetectorWrapper> wrapper(detector());
    verdictOf(*wrapper, "This evening we are going to see a film at the cinema with some friends.");
    // Only four words: no detection takes place, so the text must not turn up in the log.
    verdictOf(*wrapper, "too short to detect");
    wrapper->dispose();
    const std::string log = logText();
    EXPECT_NE(std::string::npos,
              log.find("LanguageDetectorWrapper::detectLanguage:result from language detector for text "
                       "[This evening we are going to see a film at the cinema with some friends.]: [en "))
        << log;
    EXPECT_EQ(std::string::npos, log.find("too short")) << log;
}

// A compact transition table answers every look-up as the full table of the
// same training: seen, unseen and missing followers, odd bytes and NUL
// bytes, through the table and from memory; so rankings are the same.
TEST_F(TrainedModelsTest, CompactTablesAnswerAsFullTables)
{
    FixtureDir full;
    {
        ModelTrainer trainer;
        trainer.addText(fixtureText("es.txt"));
        // Writes the full table as the reference; the models of the suite are trained with the
        // trainer's default setting.
        trainer.setCompact(false);
        std::string error;
        ASSERT_TRUE(trainer.write(full.path() + "/models", "es", error)) << error;
    }
    std::vector<std::string> texts = {fixtureText("es.txt"), fixtureText("en.txt"), fixtureText("ca.txt"),
                                      "Ñandú ÀÉÎÕÜ ÿ € 日本語 \xFF\xFE \xC3 x\xE2\x82 y", std::string("a\0b c\0", 7)};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& text : texts) {
        std::vector<std::string> trigrams = TrigramReader::trigramsOf(text);
        // Look-ups are made with lower-cased trigrams, as in ranking, so the pairs have to be
        // lower-cased as well to hit rows.
        for (std::string& trigram : trigrams)
            trigram = StringUtils::toLowerCase(trigram);
        for (std::size_t i = 1; i < trigrams.size(); ++i) {
            pairs.emplace_back(trigrams[i - 1], trigrams[i]);
            // The same context with followers it may never have had.
            pairs.emplace_back(trigrams[i - 1], trigrams[i].substr(0, trigrams[i].size() - 1) + "q");
            // substr drops the last byte, not the last letter. Where the letter has several bytes,
            // a partial sequence stays in front of the new follower, and both tables have to treat
            // it alike.
            pairs.emplace_back(trigrams[i - 1], trigrams[i].substr(0, trigrams[i].size() - 1) + "\xC3\xB1");
        }
    }
    ASSERT_GT(pairs.size(), 1000u);

    ReadOnlyTokyoPersistence reference;
    reference.open(full.path() + "/models/", "es");
    ReadOnlyTokyoPersistence compact;
    compact.open(modelsFolder(), "es");
    std::size_t unseen = 0;
    std::size_t wrong = 0;
    auto compare = [&] {
        for (const auto& pair : pairs) {
            const double expected = reference.transition(pair.first, pair.second);
            const double answered = compact.transition(pair.first, pair.second);
            // Values are compared exactly, since a compact table may not round. Every mismatch is
            // counted, but only the first five are printed, so that a broken table does not flood
            // the output.
            if (expected != answered && wrong++ < 5)
                ADD_FAILURE() << "[" << pair.first << "][" << pair.second << "]: " << expected << " != " << answered;
            // Counts the answers other than the missing value. The check below that it is above 0
            // keeps the test from passing on two tables that find nothing.
            unseen += expected != ReadOnlyTokyoPersistence::kMissingTransition;
        }
    };
    compare();  // through the table, maybe while it is being read
    compact.waitForTransitions();
    ASSERT_TRUE(compact.transitionsInMemory());
    compare();  // from memory
    EXPECT_EQ(0u, wrong);
    EXPECT_GT(unseen, 0u);

    // A text's transitions asked for together answer as one at a time.
    for (const std::string& text : texts) {
        std::vector<std::string> trigrams = TrigramReader::trigramsOf(text);
        for (std::string& trigram : trigrams)
            trigram = StringUtils::toLowerCase(trigram);
        std::vector<double> together;
        // Fills one value fewer than there are trigrams: entry i - 1 is the transition from
        // trigram i - 1 to trigram i.
        compact.transitions(trigrams, together);
        ASSERT_EQ(trigrams.size() - 1, together.size());
        for (std::size_t i = 1; i < trigrams.size(); ++i)
            EXPECT_EQ(reference.transition(trigrams[i - 1], trigrams[i]), together[i - 1]) << i;
    }

    std::vector<LanguageModel*> fullModels = {new LanguageModel("es", full.path() + "/models/")};
    std::vector<LanguageModel*> compactModels = {new LanguageModel("es", modelsFolder())};
    for (const std::string& text : texts)
        EXPECT_EQ(rankLanguages(&fullModels, text, ""), rankLanguages(&compactModels, text, ""));
    delete fullModels[0];
    delete compactModels[0];
}

// The trainer packs a compact table's rows into one value beside them: read
// at once, they answer as the rows do; a damaged packed value is passed by
// and the rows are read instead, never trusted nor crashing.
TEST_F(TrainedModelsTest, PackedRowsAnswerAsTheRowsAndDamagedOnesArePassedBy)
{
    ModelTrainer trainer;
    trainer.addText(fixtureText("es.txt"));
    // The map hands the rows over in key order, which packed rows need: addPacked refuses others.
    const std::map<std::string, std::string> rows = trainer.compactTransitionRows();
    const std::vector<std::pair<std::string, std::string>> list(rows.begin(), rows.end());
    const std::string packed = CompactTransitions::packRows(list);

    CompactTransitions::Table fromRows;
    for (const auto& row : list)
        fromRows.add(row.first, row.second);
    fromRows.finish();
    CompactTransitions::Table fromPacked;
    ASSERT_TRUE(fromPacked.addPacked(packed.data(), packed.size()));
    fromPacked.finish();
    ASSERT_EQ(fromRows.size(), fromPacked.size());

    // The Spanish text brings transitions that were trained, the English one adds many that were
    // not, so stored rows and fallbacks are both compared.
    std::vector<std::string> trigrams = TrigramReader::trigramsOf(fixtureText("es.txt") + fixtureText("en.txt"));
    for (std::string& trigram : trigrams)
        trigram = StringUtils::toLowerCase(trigram);
    std::vector<double> expected, answered;
    fromRows.transitions(trigrams, ReadOnlyTokyoPersistence::kMissingTransition, expected);
    fromPacked.transitions(trigrams, ReadOnlyTokyoPersistence::kMissingTransition, answered);
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(expected, answered);

    std::string flipped = packed;
    // One changed bit in the middle has to be enough for a refusal. The same value goes into a
    // table file further down.
    flipped[flipped.size() / 2] ^= 0x20;
    std::string countTooHigh = packed;
    // The row count starts at byte 4 with its lowest byte, so this changes the count by one while
    // the rows stay as they were.
    countTooHigh[4] ^= 0x01;
    std::string longKey = packed;
    longKey[8] = '\xFF';
    // Rows out of order (a key twice) are refused too, however well packed.
    std::vector<std::pair<std::string, std::string>> twice(list.begin(), list.begin() + 3);
    // The keys now run first, second, third, second. packRows packs them without complaint; it is
    // the reader that has to notice the order.
    twice.push_back(list[1]);
    const std::string damaged[] = {CompactTransitions::packRows(twice), flipped, countTooHigh, longKey, packed.substr(0, packed.size() / 2),
                                   packed.substr(0, 10), packed + "x", "ZCT1", "", "garbage garbage garbage"};
    for (const std::string& value : damaged) {
        // A new table for each value, so that nothing taken in from one damaged value can affect
        // the next.
        CompactTransitions::Table table;
        EXPECT_FALSE(table.addPacked(value.data(), value.size())) << value.size();
    }

    // A file with a damaged packed value: the rows are read and answer.
    FixtureDir other;
    std::filesystem::create_directories(other.path() + "/models/tcb");
    {
        StoreWriter transition(ModelTrainer::tablePath(other.path() + "/models", "es", "transition"),
                               StoreContainer::Tcb);
        for (const auto& row : list)
            transition.putRaw(row.first, row.second);
        // The sound rows and the damaged packed value stand in one table, so the reader has both
        // to choose from and must end up with the rows.
        transition.putRaw(CompactTransitions::packedRowsKey(), flipped);
        ASSERT_TRUE(transition.finish()) << transition.error();
    }
    ReadOnlyTokyoPersistence persistence;
    persistence.open(other.path() + "/models/", "es");
    persistence.waitForTransitions();
    ASSERT_TRUE(persistence.transitionsInMemory());
    persistence.transitions(trigrams, answered);
    // The wait above ended with the transitions in memory, so these answers show that the rows
    // were loaded in place of the damaged value.
    EXPECT_EQ(expected, answered);
}

// New models keep the packed rows in a file beside the table, listing where
// each row starts and tied to the table by an XXH3 hash; earlier ones in a
// file without the list tied by a hash of our own, or in a row of the table:
// all read into memory and answer as the rows, the files mapped. A file
// that is missing, damaged, cut short, of another training (its tie not the
// table's) or whose list does not fit its rows is passed by and the rows are
// read instead.
TEST_F(TrainedModelsTest, PackedRowsFileAndRowAnswerAlikeAndAStrayFileIsPassedBy)
{
    ModelTrainer trainer;
    trainer.addText(fixtureText("es.txt"));
    const std::map<std::string, std::string> rows = trainer.compactTransitionRows();
    const std::vector<std::pair<std::string, std::string>> list(rows.begin(), rows.end());
    // The reference is built from the trainer's rows without any file, so no damage below can
    // reach it.
    CompactTransitions::Table fromRows;
    for (const auto& row : rows)
        fromRows.add(row.first, row.second);
    fromRows.finish();
    std::vector<std::string> trigrams = TrigramReader::trigramsOf(fixtureText("es.txt") + fixtureText("ca.txt"));
    for (std::string& trigram : trigrams)
        trigram = StringUtils::toLowerCase(trigram);
    std::vector<double> expected;
    fromRows.transitions(trigrams, ReadOnlyTokyoPersistence::kMissingTransition, expected);
    ASSERT_GT(expected.size(), 1000u);

    // Trained on another text but later written under "es": its packed file gets the same name and
    // is sound in itself, and only the tie tells it apart.
    ModelTrainer other;
    other.addText(fixtureText("ca.txt"));
    // The table's rows again, its tie to the packed file `tie`.
    auto retie = [&rows](const std::string& tablePath, const std::string& tie) {
        // The tie is a row of the table, so the table is written again from scratch to change it.
        std::filesystem::remove(tablePath);
        StoreWriter transition(tablePath, StoreContainer::Tcb);
        for (const auto& row : rows)
            transition.putRaw(row.first, row.second);
        transition.putRaw(CompactTransitions::packedFileKey(), tie);
        ASSERT_TRUE(transition.finish()) << transition.error();
    };
    auto readFile = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    // A file written as `packed`, tied to the table as its current tie says.
    auto rewrite = [&retie](const std::string& packedPath, const std::string& tablePath, const std::string& packed) {
        std::ofstream(packedPath, std::ios::binary | std::ios::trunc) << packed;
        // The tie is worked out from the changed bytes and therefore matches. The file then gets
        // past the hash, and only the checks on its list and rows can turn it down.
        retie(tablePath, CompactTransitions::packedFileTie(packed.data(), packed.size()));
    };
    auto setNumber = [](std::string& packed, std::size_t at, uint32_t number) {
        // Lowest byte first: 0x7FFFFFFF is written as FF FF FF 7F.
        for (std::size_t b = 0; b < 4; ++b)
            packed[at + b] = static_cast<char>((number >> (8 * b)) & 0xFF);
    };
    using Change = std::function<void(const std::string& packedPath, const std::string& tablePath)>;
    // A way of storing the packed rows or of spoiling them. The answers must be the same for each;
    // `mapped` says whether the packed file itself is expected to be in use, or the rows were read
    // instead.
    struct Layout
    {
        const char* name;
        Change change;  // null: the packed rows in a row of the table
        bool mapped;
    };
    // The offsets used below follow from the file's layout: the row count at byte 4, from byte 8 a
    // list with four bytes for the start of each row, then the rows, and a check sum in the last
    // eight bytes. Entry n of the list is at 8 + 4 * n, and the first row starts at 8 + 4 *
    // rows.size().
    const std::vector<Layout> layouts = {
        {"own file", [](const std::string&, const std::string&) {}, true},
        {"row of the table", nullptr, false},
        {"earlier file: rows not listed, earlier tie",
         [&](const std::string& packedPath, const std::string& tablePath) {
             const std::string packed = CompactTransitions::packRows(list);
             std::ofstream(packedPath, std::ios::binary | std::ios::trunc) << packed;
             retie(tablePath, CompactTransitions::earlierPackedFileTie(packed.data(), packed.size()));
         },
         true},
        {"file missing", [](const std::string& path, const std::string&) { std::filesystem::remove(path); }, false},
        {"list damaged",
         [](const std::string& path, const std::string&) {
             // Opened for reading and writing, since output alone would empty the file. Byte 100
             // is where entry 23 of the list begins (8 + 4 * 23). The tie in the table is left as
             // it was, so the hash no longer matches.
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(100);
             file.put('\x7F');
         },
         false},
        {"row damaged",
         [](const std::string& path, const std::string&) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             // 100 bytes from the end is in front of the eight-byte check sum, among the rows.
             file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) - 100));
             file.put('\x7F');
         },
         false},
        {"file cut short",
         [](const std::string& path, const std::string&) {
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         },
         false},
        {"file of another training",
         [&other](const std::string& path, const std::string&) {
             // A complete, undamaged training in a folder of its own, from which only the packed
             // file is taken over.
             FixtureDir stray;
             std::string error;
             ASSERT_TRUE(other.write(stray.path() + "/models", "es", error)) << error;
             std::filesystem::copy_file(
                 CompactTransitions::packedRowsPath(ModelTrainer::tablePath(stray.path() + "/models", "es", "transition")),
                 path, std::filesystem::copy_options::overwrite_existing);
         },
         false},
        // Lists that do not fit their rows, though tied to the table.
        {"list out of order, tie matching",
         [&](const std::string& packedPath, const std::string& tablePath) {
             std::string packed = readFile(packedPath);
             // Swaps entries 10 and 11, so that the starts no longer ascend; both still point at
             // real rows.
             std::swap_ranges(packed.begin() + 8 + 4 * 10, packed.begin() + 8 + 4 * 11, packed.begin() + 8 + 4 * 11);
             rewrite(packedPath, tablePath, packed);
         },
         false},
        {"list past the rows, tie matching",
         [&](const std::string& packedPath, const std::string& tablePath) {
             std::string packed = readFile(packedPath);
             // The last row now starts four bytes before the end of the file, inside the check
             // sum.
             setNumber(packed, 8 + 4 * (rows.size() - 1), static_cast<uint32_t>(packed.size() - 4));
             rewrite(packedPath, tablePath, packed);
         },
         false},
        {"first row not where the list ends, tie matching",
         [&](const std::string& packedPath, const std::string& tablePath) {
             std::string packed = readFile(packedPath);
             setNumber(packed, 8, static_cast<uint32_t>(8 + 4 * rows.size() + 1));
             rewrite(packedPath, tablePath, packed);
         },
         false},
        {"a row's start moved within the rows, tie matching",
         [&](const std::string& packedPath, const std::string& tablePath) {
             std::string packed = readFile(packedPath);
             const std::size_t entry = 8 + 4 * 64;
             // One byte late is still within the rows, so a check of the range alone would let it
             // pass and the row would be read from the wrong place.
             setNumber(packed, entry, static_cast<uint32_t>(CompactTransitions::packedListedStart(packed.data(), entry, 0) + 1));
             rewrite(packedPath, tablePath, packed);
         },
         false},
        {"last row not ending at the check sum, tie matching",
         [&](const std::string& packedPath, const std::string& tablePath) {
             std::string packed = readFile(packedPath);
             // The check sum stays in the last eight bytes, but one byte in front of it now
             // belongs to no row.
             packed.insert(packed.size() - 8, "x");
             rewrite(packedPath, tablePath, packed);
         },
         false},
        {"count past the file, tie matching",
         [&](const std::string& packedPath, const std::string& tablePath) {
             std::string packed = readFile(packedPath);
             // Four bytes for each of 2,147,483,647 entries are far more than the file holds, and
             // more than 32 bits can count, so a size worked out in 32 bits would wrap round.
             setNumber(packed, 4, 0x7FFFFFFF);
             rewrite(packedPath, tablePath, packed);
         },
         false},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        FixtureDir folder;
        // One trainer serves every layout, so the setting is made anew each time; only the layout
        // without a change keeps the packed rows inside the table.
        trainer.setPackedFile(layout.change != nullptr);
        std::string error;
        ASSERT_TRUE(trainer.write(folder.path() + "/models", "es", error)) << error;
        const std::string tablePath = ModelTrainer::tablePath(folder.path() + "/models", "es", "transition");
        const std::string packedPath = CompactTransitions::packedRowsPath(tablePath);
        EXPECT_EQ(layout.change != nullptr, std::filesystem::exists(packedPath));
        if (layout.change)
            layout.change(packedPath, tablePath);
        // Opened only after the change, so that the spoiled file is what it finds.
        ReadOnlyTokyoPersistence persistence;
        persistence.open(folder.path() + "/models/", "es");
        std::vector<double> answered;
        // Asked before the wait on purpose: the answers have to be right whether they come from
        // the table or from memory.
        persistence.transitions(trigrams, answered);  // maybe while it is being read
        EXPECT_EQ(expected, answered);
        persistence.waitForTransitions();
        ASSERT_TRUE(persistence.transitionsInMemory());
        persistence.transitions(trigrams, answered);
        EXPECT_EQ(expected, answered);
        // However held, the rows join alike.
        std::atomic<bool> never{false};
        const CompactTransitions::Rows* held = persistence.transitionsWhenRead(never);
        ASSERT_NE(nullptr, held);
        // Mapped rows are held in key order; rows read are not.
        EXPECT_EQ(layout.mapped, held->inKeyOrder());
        // Read through once (or not, when stopped at once), they answer alike.
        std::atomic<bool> stopped{true};
        // The first call is told to stop from the start, the second runs to the end. Reading ahead
        // may change the speed, but no answer.
        persistence.warmTransitions(stopped);
        persistence.warmTransitions(never);
        persistence.transitions(trigrams, answered);
        EXPECT_EQ(expected, answered);
        for (auto kind : {CompactTransitions::Kind::Seen, CompactTransitions::Kind::Unseen,
                          CompactTransitions::Kind::Alphabet})
            EXPECT_EQ(fromRows.rowCount(kind), held->rowCount(kind));
        // Joins the table under test with the reference, so the two answers can be compared from
        // one look-up: index 0 is `held`, index 1 is `fromRows`.
        const JointTransitions joint({held, &fromRows}, never);
        std::vector<std::vector<double>> together;
        ASSERT_TRUE(joint.transitions(trigrams, ReadOnlyTokyoPersistence::kMissingTransition, together));
        EXPECT_EQ(expected, together[0]);
        EXPECT_EQ(expected, together[1]);
    }
}

// The tables of all languages joined answer each language as its own table:
// through a text's transitions, followers never seen, odd bytes; a text
// holding a NUL byte is left to the tables. Rankings are the same with them.
TEST_F(TrainedModelsTest, JointTablesAnswerAsEachTable)
{
    std::unique_ptr<std::vector<LanguageModel*>> models(loadLanguageModels(modelsFolder(), "es en ca"));
    std::atomic<bool> never{false};
    std::vector<const CompactTransitions::Rows*> tables;
    std::vector<ReadOnlyTokyoPersistence*> persistences;
    for (LanguageModel* model : *models) {
        auto* persistence = dynamic_cast<ReadOnlyTokyoPersistence*>(model->persistence);
        ASSERT_NE(nullptr, persistence);
        persistences.push_back(persistence);
        // Added in the order of the models, which keeps together[t] below on the same language as
        // persistences[t].
        tables.push_back(persistence->transitionsWhenRead(never));
        ASSERT_NE(nullptr, tables.back());
    }
    const JointTransitions joint(tables, never);
    ASSERT_TRUE(joint.complete());
    ASSERT_EQ(models->size(), joint.tableCount());

    std::vector<std::vector<std::string>> lists;
    for (const char* language : {"en", "es", "ca"}) {
        std::vector<std::string> trigrams = TrigramReader::trigramsOf(fixtureText(std::string(language) + ".txt"));
        for (std::string& trigram : trigrams)
            trigram = StringUtils::toLowerCase(trigram);
        // The same contexts with followers they may never have had.
        for (std::size_t i = 1; i < trigrams.size() && i < 400; ++i) {
            // Cuts off the last byte of the follower. It is then completed with a plain letter and
            // with a two-byte letter, and an empty follower is tried as well.
            const std::string stem = trigrams[i].substr(0, trigrams[i].size() - 1);
            lists.push_back({trigrams[i - 1], stem + "q"});
            lists.push_back({trigrams[i - 1], stem + "\xC3\xB1"});
            lists.push_back({trigrams[i - 1], ""});
        }
        // Moved only now, because the loop above still reads from it.
        lists.push_back(std::move(trigrams));
    }
    // The literal is split after \x91 because the "a" that follows is a hexadecimal digit and
    // would be taken into the escape. These trigrams are not lower-cased, so capitals are looked
    // up too.
    lists.push_back(TrigramReader::trigramsOf("\xC3\x91" "and\xC3\xBA \xC3\x80\xC3\x89 \xE2\x82\xAC \xFF\xFE \xC3 x\xE2\x82 y"));
    // A single trigram has no transition: the answer for each table is an empty list.
    lists.push_back({"abc"});
    std::size_t differing = 0;
    std::size_t unseen = 0;
    for (const std::vector<std::string>& trigrams : lists) {
        std::vector<std::vector<double>> together;
        ASSERT_TRUE(joint.transitions(trigrams, ReadOnlyTokyoPersistence::kMissingTransition, together));
        ASSERT_EQ(tables.size(), together.size());
        for (std::size_t t = 0; t < tables.size(); ++t) {
            std::vector<double> alone;
            persistences[t]->transitions(trigrams, alone);
            // Adds one for each table and list that differ in any value, so a failure shows how
            // many do.
            differing += alone != together[t];
            for (double value : alone)
                unseen += value != ReadOnlyTokyoPersistence::kMissingTransition;
        }
    }
    EXPECT_EQ(0u, differing);
    EXPECT_GT(unseen, 0u);

    std::vector<std::vector<double>> untouched;
    // The length is given because the literal would otherwise end at its NUL byte. The refusal has
    // to leave the output as it was, so the caller can turn to the single tables.
    EXPECT_FALSE(joint.transitions({"a", std::string("b\0c", 3)}, -8.0, untouched));
    EXPECT_TRUE(untouched.empty());

    for (const char* text : {"This evening we are going to see a film at the cinema with some friends.",
                             "Demà al matí anirem a la platja amb els nens i la seva àvia.", "a\0b c d"}) {
        // As a C string the third text ends at its NUL byte, and so does the string it is compared
        // with: both are just "a". The text is then replaced by its full eight bytes, the closing
        // NUL included.
        const std::string sentence = text == std::string("a\0b c d") ? std::string("a\0b c d", 8) : text;
        EXPECT_EQ(rankLanguages(models.get(), sentence, ""), rankLanguages(models.get(), sentence, "", &joint));
        // Two of the three joined languages: each score has to be taken from the column of its own
        // model, and the column of "ca" left out.
        EXPECT_EQ(rankLanguages(models.get(), sentence, "es en"),
                  rankLanguages(models.get(), sentence, "es en", &joint));
    }
    // With the flag set from the start the joining gives up, and complete() is how a caller learns
    // that the result cannot be used.
    std::atomic<bool> abandoned{true};
    EXPECT_FALSE(JointTransitions(tables, abandoned).complete());
    for (LanguageModel* model : *models)
        delete model;
}

// The joint tables number the distinct values of the tables in 16 bits: tables
// holding more distinct values are not joined (each then answers on its own)
// rather than answered wrongly; as many as fit are joined.
TEST(JointTransitions, TablesWithMoreDistinctValuesThanItNumbersAreNotJoined)
{
    // 16 bits number 65536 different values (0 to 65535), so the first count just fits and the
    // second is one too many.
    for (const int distinct : {65536, 65537}) {
        CompactTransitions::Table table;
        auto valueText = [](int row) {
            char text[32];
            // 17 significant digits bring a double back unchanged, so every row keeps a value of
            // its own. Row 123 gets -1 - 0.00123 = -1.00123.
            std::snprintf(text, sizeof text, "%.17g", -1.0 - row / 100000.0);
            return std::string(text);
        };
        for (int row = 0; row < distinct; ++row) {
            char key[16];
            std::snprintf(key, sizeof key, "k%06d", row);
            table.add(key, valueText(row));
        }
        table.finish();
        std::atomic<bool> never{false};
        const JointTransitions joint({&table}, never);
        EXPECT_EQ(distinct <= 65536, joint.complete()) << distinct;
        if (!joint.complete())
            continue;
        std::vector<std::vector<double>> values;
        // The key of row 123, "k000123", split into a context and a follower. The result is
        // checked against the table and against the text it was made from.
        ASSERT_TRUE(joint.transitions({"k00", "0123"}, -8.0, values));
        EXPECT_EQ(table.transition("k00", "0123", -8.0), values[0][0]);
        EXPECT_EQ(DecimalText::parse(valueText(123)), values[0][0]);
    }
}

// The engine's shared models get their joint tables on the preparing thread,
// which then gives each model's own table back (its file answers the rest);
// detections answer alike before and after, a text with a NUL byte too.
TEST_F(TrainedModelsTest, SharedModelsAreJoinedWhenPrepared)
{
    // Models of every detected language (some from another language's text:
    // only the mechanics count here).
    FixtureDir folder;
    // The language a model is stored under, then the text it is trained on.
    const std::pair<const char*, const char*> trained[] = {{"en", "en"}, {"es", "es"}, {"ca", "ca"}, {"pt", "es"},
                                                           {"fr", "ca"}, {"de", "en"}, {"it", "es"}};
    for (const auto& languageAndText : trained) {
        ModelTrainer trainer;
        trainer.addText(fixtureText(std::string(languageAndText.second) + ".txt"));
        std::string error;
        ASSERT_TRUE(trainer.write(folder.path() + "/models", languageAndText.first, error)) << error;
    }
    const std::string models = folder.path() + "/models/";

    // Shared models left open by an earlier test would otherwise still be there.
    SharedLanguageModels::close();
    const std::string sentences[] = {"Tomorrow I have to get up very early because my flight leaves.",
                                     std::string("Ma\0\xC3\xB1" "ana tengo que madrugar\0 mucho.", 35)};
    std::vector<std::string> alone;
    {
        // The reference answers come from models that are not shared, so no joint table can have a
        // part in them.
        LanguageDetector detector(loadLanguageModels(models, SharedLanguageModels::kDetectedLanguages));
        for (const std::string& sentence : sentences)
            alone.push_back(detector.detect(sentence));
    }
    // Takes the folder above "models", whereas get() and the detectors are given the models folder
    // itself.
    SharedLanguageModels::prepare(folder.path());
    const std::shared_ptr<SharedLanguageModels::Models> shared =
        SharedLanguageModels::get(models, SharedLanguageModels::kDetectedLanguages);
    // A generous wait: the joining runs on a thread of its own.
    std::shared_ptr<const JointTransitions> joint;
    // Gives up after 6000 rounds of 10 ms, about a minute, so that joining that never ends fails
    // the test instead of hanging it.
    for (int i = 0; i < 6000 && !joint; ++i) {
        joint = SharedLanguageModels::joint(shared);
        if (!joint)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(nullptr, joint);
    // The check above does not end the test, so a missing joint table must not be followed through
    // its pointer.
    if (joint) {
        EXPECT_EQ(shared->size(), joint->tableCount());
    }
    auto ownTablesHeld = [&] {
        std::size_t held = 0;
        for (LanguageModel* model : *shared)
            held += dynamic_cast<ReadOnlyTokyoPersistence&>(*model->persistence).transitionsInMemory();
        return held;
    };
    // The models give their own tables back only after the joint table can be had, so this needs a
    // wait of its own.
    for (int i = 0; i < 6000 && ownTablesHeld() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0u, ownTablesHeld());
    LanguageDetector detector(models, SharedLanguageModels::kDetectedLanguages);
    // With the single tables out of memory, the plain sentence is answered by the joint table, and
    // the one with NUL bytes by the table files.
    for (std::size_t i = 0; i < alone.size(); ++i)
        EXPECT_EQ(alone[i], detector.detect(sentences[i])) << i;
    detector.dispose();
    SharedLanguageModels::close();
    // close() drops the joint table even though this test still holds the models through `shared`.
    EXPECT_EQ(nullptr, SharedLanguageModels::joint(shared));
}

// A detector over the engine's shared models opens nothing until it is
// asked, and the models stay open for the next detector until close().
TEST_F(TrainedModelsTest, SharedModelsOpenAtTheFirstDetection)
{
    SharedLanguageModels::close();
    {
        // Created and disposed without a question, which has to work although no models were
        // opened for it.
        LanguageDetector unused(modelsFolder(), kAllLanguages);
        unused.dispose();
    }
    const std::shared_ptr<SharedLanguageModels::Models> none;
    LanguageDetector first(modelsFolder(), kAllLanguages);
    const std::string ranking = first.detect("Tomorrow I have to get up very early because my flight leaves.");
    EXPECT_EQ("en", ranking.substr(0, 2)) << ranking;
    // Holding this pointer keeps the models alive past close(). New models can therefore not land
    // at the same address, and the last comparison really tells old from new.
    const std::shared_ptr<SharedLanguageModels::Models> models = SharedLanguageModels::get(modelsFolder(), kAllLanguages);
    LanguageDetector second(modelsFolder(), kAllLanguages);
    // Asked while the first detector is still there; the equal ranking and the unchanged pointer
    // below show that both use the same models.
    EXPECT_EQ(ranking, second.detect("Tomorrow I have to get up very early because my flight leaves."));
    EXPECT_EQ(models, SharedLanguageModels::get(modelsFolder(), kAllLanguages));
    first.dispose();
    second.dispose();
    SharedLanguageModels::close();
    EXPECT_NE(models, SharedLanguageModels::get(modelsFolder(), kAllLanguages));
    SharedLanguageModels::close();
}

}  // namespace
