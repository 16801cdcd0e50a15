/*
 * Checks how a word marked by <w> in its context is judged: whether it starts a sentence, whether
 * it is part of a compound noun, and what the sentence-start rule answers from both. The compound
 * rule gets its stop words from an in-memory dictionary, and the sentence-start rule gets the
 * compound rule by pointer. Tables of words and contexts drive the decisions, while the remaining
 * tests look at the log text, the marker helpers on short input, and who deletes the compound
 * rule.
 */
#include "CompoundNounSpecification.h"
#include "StopWordDictionary.h"
#include "StringUtils.h"
#include "TempEngineLog.h"
#include "WordAtBeginningOfSentenceSpecification.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reaches the shared tests of the rules.
struct Probe : WordAndContextSpecification
{
    // Needed only to complete the override: the tests call the helpers as static functions and
    // never make a Probe.
    bool isSatisfiedBy(std::string, std::string) const override { return true; }
    using WordAndContextSpecification::isAtBeginningOfSentence;
    using WordAndContextSpecification::textAfterMarker;
    using WordAndContextSpecification::textBeforeMarker;
};

// One row: a word, its context, and the answers expected from the sentence-start test, the
// compound rule and the sentence-start rule. Where lowered is true, atStart is true and compound
// false; the reverse does not hold, as the rows for NASA and house show.
struct Decision
{
    const char* word;
    const char* context;
    bool atStart;
    bool compound;
    bool lowered;
};

// Adds one to the caller's counter when destroyed, so a test can see whether a rule deleted it.
// The counter is held by reference and must outlive the object.
class CountingCompound : public CompoundNounSpecification
{
public:
    CountingCompound(IDictionary* stopWords, int& deleted_) : CompoundNounSpecification(stopWords), deleted(deleted_) {}
    ~CountingCompound() override { ++deleted; }

private:
    int& deleted;
};

} // namespace

TEST(WordAndContextSpecification, SentenceStartDecisions)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"of", "the", "de"});
    // For example, after "<w> of the rising sun" the words "of" and "the" are skipped and "rising"
    // has no capital, so there is no compound and lowered is true. With "Rising" the compound
    // holds and lowered turns false. Spacing matters too: a second space before "Party" turns the
    // compound answer to false.
    const Decision rows[] = {
        {"House", "<w> of the rising sun", true, false, true},
        {"House", "<w> Party tonight", true, true, false},
        {"House", "<w>  Party tonight", true, false, true},
        {"Room", "<w> 101 is closed", true, true, false},
        {"Sun", "'<w> and moon' he said", true, false, true},
        {"Casa", "Vivo aqu\u00ED. <w> grande", true, false, true},
        {"Paris", "I saw <w> yesterday", false, false, false},
        {"NASA", "<w> said", true, false, false},
        {"house", "<w> said", true, false, false},
        {"McDonald", "<w> said", true, false, true},
        {"\u00D1and\u00FA", "<w> said", true, false, false},
        // Stop words are skipped before the first content word.
        {"House", "<w> of the Rising Sun", true, true, false},
        {"House", "<w> of Commons", true, true, false},
        // ...and looked up with their case unchanged.
        {"Casa", "Vivo aqu\u00ED. <w> De piedra", true, true, false},
        // A later marker is skipped as a token.
        {"House", "<w> of <w> Party", true, true, false},
        // A full stop and a quotation mark count anywhere before the word,
        // the other marks only at the end of that text.
        {"Casa", "Dijo \"basta.\" y <w> grande", true, false, true},
        {"Casa", "Vivo aqu\u00ED. y <w> grande", false, false, false},
        {"Casa", "Vivo aqu\u00ED. \t\n <w> grande", true, false, true},
        {"Casa", "\u00BFQu\u00E9? <w>", true, false, true},
        {"Casa", "Dijo \u2014 <w> grande", true, false, true},
        {"Casa", "fin\n<w> grande", true, false, true},
        {"Casa", "fin\u00C2 <w> grande", true, false, true},
        // Only the first marker counts for the text before the word.
        {"Casa", "hola <w> x. <w> grande", false, false, false},
        {"Casa", "\u00AB<w> grande\u00BB dijo", true, false, true},
        {"Casa", "\"<w> grande\" dijo", true, false, true},
        // Quotation look-alikes are made plain apostrophes first.
        {"Sun", "\u02BC<w> and moon\u02BC he said", true, false, true},
        {"Casa", "unos <w> viejos", false, false, false},
        {"Casa", "unos <w> Viejos", false, true, false},
    };
    for (const Decision& row : rows) {
        SCOPED_TRACE(std::string(row.word) + " in [" + row.context + "]");
        CompoundNounSpecification compound(&stopWords);
        // With false the rule only borrows the compound, which lives on the stack; declared first,
        // it is also destroyed last.
        WordAtBeginningOfSentenceSpecification start(&compound, false);
        // The rule looks at the context with plain quotation marks.
        EXPECT_EQ(row.atStart, Probe::isAtBeginningOfSentence(StringUtils::normalizeQuotes(row.context)));
        EXPECT_EQ(row.compound, compound.appliesTo(row.word, row.context));
        EXPECT_EQ(row.lowered, start.appliesTo(row.word, row.context));
    }
}

TEST(WordAndContextSpecification, NoDecisionWithoutWordOrMarkedContext)
{
    TempEngineLog log;
    StopWordDictionary stopWords;
    WordAtBeginningOfSentenceSpecification start(new CompoundNounSpecification(&stopWords));
    // Each row lacks something the rules need: a word, a context with text around the marker, or a
    // word with the right capitals. The text "null" is refused like a missing context.
    const std::pair<const char*, const char*> rows[] = {
        {"", "<w> said"}, {"House", ""}, {"House", "<w>"}, {"House", "abc def"},
        {"House", "null"}, {"HOUSE", "<w> said"}, {"123", "<w> said"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " in [" + row.second + "]");
        // Without this, a message logged for an earlier row could satisfy the check for this one.
        log.clear();
        EXPECT_FALSE(start.appliesTo(row.first, row.second));
        EXPECT_TRUE(log.has("WordAndContextSpecification:Cannot make decision. Does not apply for the specification"));
        // This text is logged when the sentence-start question is answered, so its absence shows
        // that the refusal came before it.
        EXPECT_FALSE(log.has("is at begining of Context"));
    }
}

TEST(WordAndContextSpecification, StopWordsSkippedOnlyBelowIndexFive)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"of"});
    StopWordDictionary noStopWords;
    const struct
    {
        // May be null: the last row expects a plain false without a dictionary.
        IDictionary* dictionary;
        const char* context;
        bool compound;
    } rows[] = {
        {&stopWords, "<w> of of of of of Party", true},
        {&stopWords, "<w> of of of of of of Party", false},   // "of" at index 5 is taken
        {&stopWords, "<w> of of of of of <w> of Party", true},   // a marker at index 5 is not
        {&stopWords, "<w> of of", false},
        {&noStopWords, "<w> of Commons", false},
        {nullptr, "<w> of Commons", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.context);
        CompoundNounSpecification compound(row.dictionary);
        EXPECT_EQ(row.compound, compound.appliesTo("House", row.context));
    }
}

TEST(WordAndContextSpecification, LogsBothAnswersEvenOffSentenceStart)
{
    TempEngineLog log;
    StopWordDictionary stopWords({"of", "the"});
    WordAtBeginningOfSentenceSpecification start(new CompoundNounSpecification(&stopWords));
    // The word is not at a sentence start, which already settles the answer, yet the compound
    // answer must be logged as well.
    EXPECT_FALSE(start.appliesTo("Paris", "I saw <w> yesterday"));
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("WordAndContextSpecification:Word[Paris] Context[I saw <w> yesterday] "
                                           "applies to specification?"));
    EXPECT_NE(std::string::npos, text.find("WordAndContextSpecification:Word is null[false]"));
    EXPECT_NE(std::string::npos, text.find("WordAndContextSpecification:Context is null[false]"));
    EXPECT_NE(std::string::npos, text.find("WordAndContextSpecification:Word is capitalized[true]"));
    // The spelling "begining" is part of the logged text and has to match it letter for letter.
    EXPECT_NE(std::string::npos, text.find("WordAtBeginningOfSentenceSpecification:Word[Paris] is at begining of "
                                           "Context[I saw <w> yesterday]?[false]"));
    EXPECT_NE(std::string::npos, text.find("WordAtBeginningOfSentenceSpecification:Word[Paris] is part of a "
                                           "compound noun in Context[I saw <w> yesterday]?[false]"));
    // The compound rule asked on its own: the question appears twice.
    const std::string question = "applies to specification?";
    // The first and last positions differ only if the text occurs at least twice; if it were
    // absent, both would be npos and the check would fail.
    EXPECT_NE(text.find(question), text.rfind(question));
}

TEST(WordAndContextSpecification, MarkerHelpersStayInsideTheText)
{
    // Shorter than the three-character marker, so nothing can follow it; the next input is a lone
    // first byte of a two-byte UTF-8 character.
    EXPECT_EQ("", Probe::textAfterMarker("ab"));
    EXPECT_EQ("", Probe::textAfterMarker("\xC3"));
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", Probe::textAfterMarker("<w>\xC3\xA9t\xC3\xA9"));
    // The split is at the first marker: spaces at both ends are dropped and the later marker stays
    // in the text.
    EXPECT_EQ("b <w> c", Probe::textAfterMarker("a <w>  b <w> c "));
    // Unlike the text after the marker, this side keeps its trailing space.
    EXPECT_EQ("a ", Probe::textBeforeMarker("a <w> b <w> c"));
    EXPECT_EQ("", Probe::textBeforeMarker("no marker"));

    // Asked directly, without the checks of appliesTo, the rules still answer.
    TempEngineLog log;
    StopWordDictionary stopWords;
    CompoundNounSpecification compound(&stopWords);
    WordAtBeginningOfSentenceSpecification start(&compound, false);
    // None of these holds a whole marker; "\xE2\x80" is a three-byte UTF-8 character cut short.
    for (const char* context : {"", "a", "\xE2\x80", "<w", "null"}) {
        EXPECT_FALSE(compound.isSatisfiedBy("House", context));
        EXPECT_FALSE(start.isSatisfiedBy("House", context));
    }
}

TEST(WordAndContextSpecification, OwnsCompoundRuleOnlyWhenAsked)
{
    StopWordDictionary stopWords;
    // Declared before kept, whose destructor still writes to it when the test ends.
    int deleted = 0;
    CountingCompound kept(&stopWords, deleted);
    {
        WordAtBeginningOfSentenceSpecification start(&kept, false);
    }
    EXPECT_EQ(0, deleted);
    {
        WordAtBeginningOfSentenceSpecification start(new CountingCompound(&stopWords, deleted), true);
    }
    // Counts only the object handed over with true, since kept is still alive here.
    EXPECT_EQ(1, deleted);
}
