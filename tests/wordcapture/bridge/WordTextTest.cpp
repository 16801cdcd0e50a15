/*
 * Checks how buildContext splits marks from a word and builds its context. Each test fills a
 * WordText with the word and the text on both sides, calls buildContext with a whole text or null,
 * then reads back the word and context it left in the same object. Quotes, hyphens and the middle
 * dot at the word's ends must pass to the context, where <w> stands for the word.
 */
#include <gtest/gtest.h>

#include "Utf16.h"
#include "WordText.h"

namespace {

TEST(WordTextTest, MarksMoveOutOfTheWordAndTheContextMarksIt)
{
    struct Row
    {
        std::u16string word, before, after;
        // Tells a null whole text from an empty one, since both rows would hold an empty string.
        bool withWhole;
        std::u16string whole;
        std::u16string expectedWord, expectedContext;
    };
    // The phrase looked for is before + word + after. In "la casa blanca es" it is found, so " es"
    // joins the context; in "otra cosa" it is not, so the context comes from the two sides alone.
    const Row rows[] = {
        {u"\u00ABgato\u00BB", u"el ", u" negro", false, u"", u"gato", u"el \u00AB<w>\u00BB negro"},
        {u"casa", u"la ", u" blanca", true, u"la casa blanca es", u"casa", u"la <w> blanca es"},
        {u"casa", u"la ", u" blanca", true, u"la casa blanca, la casa blanca", u"casa",
         u"la <w> blanca, la <w> blanca"},
        // The whole text does not hold the phrase, or there is none.
        {u"casa", u"la ", u" blanca", true, u"otra cosa", u"casa", u"la <w> blanca"},
        {u"casa", u"la ", u" blanca", true, u"", u"casa", u"la <w> blanca"},
        // Start and end of the text.
        {u"gato", u"", u" negro", true, u"gato negro", u"gato", u"<w> negro"},
        {u"gato", u"el ", u"", true, u"el gato", u"gato", u"el <w>"},
        {u"gato", u"", u"", true, u"gato", u"gato", u"<w>"},
        // Only marks at the ends move; inner ones stay.
        {u"-\u00B7'bien-estar'", u"", u"", false, u"", u"bien-estar", u"-\u00B7'<w>'"},
        {u"\u201Cdijo\u201D", u"", u".", false, u"", u"dijo", u"\u201C<w>\u201D."},
        {u"\u201Bno\u2019", u"a ", u"", false, u"", u"no", u"a \u201B<w>\u2019"},
        // An em dash is not a mark.
        {u"\u2014", u"a ", u" b", false, u"", u"\u2014", u"a <w> b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8(row.word) + " | " + utf8(row.whole));
        WordText text {row.word, row.before, row.after, {}};
        text.buildContext(row.withWhole ? &row.whole : nullptr);
        EXPECT_EQ(utf8(text.word), utf8(row.expectedWord));
        EXPECT_EQ(utf8(text.context), utf8(row.expectedContext));
    }
}

TEST(WordTextTest, OnlyMarksLeaveNoWord)
{
    for (const std::u16string word : {u"--", u"\"", u"\u00AB\u00BB", u"'-'"}) {
        SCOPED_TRACE(utf8(word));
        WordText text {word, u"el ", u" negro", {}};
        const std::u16string whole = u"el " + word + u" negro";
        text.buildContext(&whole);
        // With no word left the context must be empty too, even though the whole text holds the
        // phrase.
        EXPECT_TRUE(text.word.empty());
        EXPECT_TRUE(text.context.empty());
    }
}

TEST(WordTextTest, LongTextsAreMarkedWhole)
{
    // The whole text is 50000 + 6 + 49990 = 99996 units, and the context must keep both sides
    // uncut.
    const std::u16string left(50000, u'a');
    const std::u16string right(49990, u'b');
    WordText text {u"gato", left + u" ", u" " + right, {}};
    const std::u16string whole = left + u" gato " + right;
    text.buildContext(&whole);
    EXPECT_EQ(text.word, u"gato");
    EXPECT_EQ(text.context, left + u" <w> " + right);
}

} // namespace
