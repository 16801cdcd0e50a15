// Word forms from Hunspell's unmunch, their lemmas from the Hunspell
// library, the pairs in a stems automaton read back by the engine.
#include "ChildProcess.h"
#include "FixtureDir.h"
#include "HunspellStemmer.h"
#include "StemsImporter.h"
#include "WfaWriter.h"

#include "bin2_delaf_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// A tiny Spanish-like dictionary: plurals, a verb with a few endings, an
// accent that moves, and a proper noun.
const char kAff[] =
    "SET UTF-8\n"
    "\n"
    "SFX S Y 2\n"
    "SFX S 0 s [aeiouáéíóú]\n"
    "SFX S 0 es [^aeiouáéíóú]\n"
    "\n"
    "SFX N Y 1\n"
    "SFX N ón ones ón\n"
    "\n"
    "SFX V Y 4\n"
    "SFX V ar o ar\n"
    "SFX V ar a ar\n"
    "SFX V ar as ar\n"
    "SFX V ar ábamos ar\n";
// The leading 6 is Hunspell's entry count. The verb casar gives caso, casa, casas and casábamos,
// two of which are also forms of the noun casa, so one form has to keep more than one lemma.
const char kDic[] =
    "6\n"
    "gato/S\n"
    "casa/S\n"
    "casar/V\n"
    "canción/N\n"
    "reloj/S\n"
    "Madrid\n";

class StemsImporterTest : public testing::Test
{
protected:
    // gtest builds a new fixture object per test, so each test gets its own folder with these two
    // files.
    void SetUp() override
    {
        aff = dir.write("tiny.aff", kAff);
        dic = dir.write("tiny.dic", kDic);
    }

    FixtureDir dir;
    std::string aff;
    std::string dic;
};

TEST(StemsImporter, KeepsOnlyFormsTheEngineCanLookUp)
{
    // Turned away are capitals, apostrophes, digits, hyphens at either end, spaces, the empty
    // string, the euro sign and a lone UTF-8 lead byte; a hyphen between letters is fine.
    const std::pair<std::string, bool> rows[] = {
        {"gatos", true}, {"canción", true}, {"pingüinos", true}, {"coche-cama", true},
        {"Madrid", false}, {"ÁRBOL", false}, {"cat's", false}, {"mp3", false}, {"-pre", false}, {"post-", false},
        {"a b", false}, {"", false}, {"\xE2\x82\xAC", false}, {"\xC3", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.second, StemsImporter::acceptsForm(row.first)) << row.first;
    }
}

TEST_F(StemsImporterTest, UnmunchedFormsGetTheirLemmas)
{
    const ChildResult unmunch = runChild("/usr/bin/unmunch", {dic, aff});
    ASSERT_EQ(0, unmunch.exitCode) << unmunch.err;
    // A check on unmunch's own output, so that a missing form is not later mistaken for a fault in
    // the lemmas.
    ASSERT_NE(std::string::npos, unmunch.out.find("casábamos\n")) << unmunch.out;

    HunspellStemmer stemmer;
    std::string error;
    ASSERT_TRUE(stemmer.open(aff, dic, error)) << error;
    StemsImporter importer;
    std::istringstream forms(unmunch.out);
    importer.readForms(forms);
    WfaWriter writer;
    importer.lemmatize([&](const std::string& form) { return stemmer.stems(form); }, writer);
    ASSERT_TRUE(writer.write(dir.file("stems_es.wfa"), error)) << error;

    bin2_delaf_manager stems(dir.file("stems_es.wfa"));
    // A form with several lemmas gets them joined by ||. A form that is just its own lemma, was
    // rejected or did not come in at all reads back as an empty string.
    const std::map<std::string, std::string> expected = {
        {"gatos", "gato"},
        {"casas", "casa||casar"},
        {"casa", "casar"},       // the noun itself is left to the direct look-up
        {"caso", "casar"},
        {"casábamos", "casar"},
        {"canciones", "canción"},
        {"relojes", "reloj"},
        {"gato", ""},
        {"casar", ""},
        {"madrid", ""},
        {"perros", ""},
    };
    for (const auto& row : expected) {
        EXPECT_EQ(row.second, stems.get(row.first)) << row.first;
    }
    const StemsImporter::Stats& stats = importer.stats();
    EXPECT_EQ(1u, stats.formsRejected);  // Madrid
    // casas counts twice, for casa and casar; casa, caso, casábamos, gatos, canciones and relojes
    // make up the other six.
    EXPECT_EQ(8u, stats.pairs);
    EXPECT_FALSE(stats.capped);
}

TEST_F(StemsImporterTest, StopsAtThePairCap)
{
    StemsImporter importer(2);
    for (const char* form : {"gatos", "casas", "relojes", "gatos"}) {
        importer.addForm(form);
    }
    WfaWriter writer;
    // The form itself is dropped from its lemmas, so each form would bring two pairs; casas alone
    // fills the cap of 2, and gatos and relojes get nothing.
    importer.lemmatize([](const std::string& form) { return std::vector<std::string>{form, form + "x", form + "y"}; },
                       writer);
    // gatos is added twice but counts once.
    EXPECT_EQ(3u, importer.stats().formsDistinct);
    EXPECT_EQ(2u, importer.stats().pairs);
    EXPECT_TRUE(importer.stats().capped);
    std::string error;
    ASSERT_TRUE(writer.write(dir.file("capped.wfa"), error)) << error;
    // Forms are taken in byte order: casas first.
    EXPECT_EQ("casasx||casasy", bin2_delaf_manager(dir.file("capped.wfa")).get("casas"));
    EXPECT_EQ("", bin2_delaf_manager(dir.file("capped.wfa")).get("gatos"));
}

TEST_F(StemsImporterTest, StemmerRefusesWhatItCannotRead)
{
    HunspellStemmer stemmer;
    std::string error;
    EXPECT_FALSE(stemmer.open(dir.file("absent.aff"), dic, error));
    EXPECT_NE(std::string::npos, error.find("absent.aff"));
    // After a failed open the stemmer answers with no stems.
    EXPECT_TRUE(stemmer.stems("gatos").empty());

    const std::string latin1 = dir.write("latin1.aff", "SET ISO8859-1\n");
    EXPECT_FALSE(stemmer.open(latin1, dic, error));
    EXPECT_NE(std::string::npos, error.find("only UTF-8"));
}

}  // namespace
