/*
 * Tests the search history: a list of groups, each a list of entries, with one entry current at a
 * time. Step scripts go through run(), and layout() turns the resulting groups into text, so a
 * case compares plain strings. Further tests walk a long history both ways and check what an entry
 * stores. The last ones cover packing: an entry that is not current keeps its result compressed,
 * and moving back to it has to restore the result intact.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include "mainwindow/SearchHistory.h"

namespace {

// The result text gets tags and the display context a suffix, so fields built from the same word
// differ and a mix-up between them shows. Word and search context are equal here.
SearchHistoryEntry entry(const QString& word)
{
    ServerInterface::SearchResult result;
    result.text = QStringLiteral("<p>") + word + QStringLiteral("</p>");
    return SearchHistoryEntry(result, word, word + QStringLiteral(" <w>"), word);
}

// A script of history steps: "+w" opens a group with w, ">w" extends the
// current group with w, "<" goes back, "}" goes forward, "C" clears.
// After each step the current word (or "-" when empty) is noted, and a
// move that failed is noted as "!".
QStringList run(SearchHistory& history, const QStringList& steps)
{
    QStringList seen;
    for (const QString& step : steps) {
        // Stays true for adding and clearing; only the two moves report whether they succeeded.
        bool moved = true;
        if (step.startsWith('+'))
            history.addGroup(entry(step.mid(1)));
        else if (step.startsWith('>'))
            history.appendToCurrentGroup(entry(step.mid(1)));
        else if (step == "<")
            moved = history.back();
        else if (step == "}")
            moved = history.forward();
        else if (step == "C")
            history.clear();
        // An empty history has no current entry to ask for a word, hence the check first. A failed
        // move still notes the word it stayed on: going back from the first entry a gives !a, and
        // on an empty history !-.
        const QString word = history.isEmpty() ? QStringLiteral("-") : history.current().word();
        seen << (moved ? word : QStringLiteral("!") + word);
    }
    return seen;
}

// The groups as "a,b|c" with the current entry of each in brackets.
QString layout(const SearchHistory& history)
{
    QStringList groups;
    for (int g = 0; g < history.groupCount(); ++g) {
        const SearchHistoryGroup& group = history.groupAt(g);
        QStringList words;
        for (int i = 0; i < group.entryCount(); ++i) {
            const QString word = group.entryAt(i).word();
            words << (i == group.position() ? "[" + word + "]" : word);
        }
        // The star marks the current group. A group keeps its own position while another one is
        // current, so brackets appear in every group but the star in one: [alpha]|*[delta] means
        // delta is shown and alpha is where the first group was left.
        groups << (g == history.currentGroupIndex() ? "*" : "") + words.join(',');
    }
    return groups.join('|');
}

// The list seen needs as many items as steps, because run() notes one word per step. The layout
// and the two flags describe the state after the last step.
struct HistoryCase {
    const char* name;
    QStringList steps;
    QStringList seen;
    QString layout;
    bool canGoBack;
    bool canGoForward;
};

} // namespace

TEST(SearchHistoryTest, GroupsAndBackAndForward)
{
    // Traced for the case that ends in z: a, b and c form one group, and going back leaves it at
    // b. The searches x and y open two more groups. Back from y gives x; back again enters the
    // first group at c, its last entry, because it was left above its first. Adding z then drops
    // the groups of x and y but keeps c, which gives a,b,[c]|*[z].
    const HistoryCase cases[] = {
        { "three typed searches, back twice, a new search drops the later groups",
          { "+alpha", "+beta", "+gamma", "<", "<", "+delta" },
          { "alpha", "beta", "gamma", "beta", "alpha", "delta" },
          "[alpha]|*[delta]", true, false },
        { "page searches extend the group; back stops at its first entry",
          { "+alpha", ">beta", ">gamma", "<", "<", "<" },
          { "alpha", "beta", "gamma", "beta", "alpha", "!alpha" },
          "*[alpha],beta,gamma", false, true },
        { "back into a group left above its first entry lands on its last entry",
          { "+a", ">b", ">c", "<", "+d", "<" },
          { "a", "b", "c", "b", "d", "c" },
          "*a,b,[c]|[d]", true, true },
        { "back into a group left at its first entry stays on it",
          { "+a", ">b", "<", "+c", "<" },
          { "a", "b", "a", "c", "a" },
          "*[a],b|[c]", false, true },
        { "forward into the next group lands on its first entry",
          { "+a", "+b", ">c", "<", "<", "}" },
          { "a", "b", "c", "b", "a", "b" },
          "[a]|*[b],c", true, true },
        { "a page search after going back drops the later entries of the group",
          { "+a", ">b", ">c", "<", "<", ">d" },
          { "a", "b", "c", "b", "a", "d" },
          "*a,[d]", true, false },
        { "a typed search keeps the group's later entries but drops later groups",
          { "+a", ">b", ">c", "<", "+x", "+y", "<", "<", "+z" },
          { "a", "b", "c", "b", "x", "y", "x", "c", "z" },
          "a,b,[c]|*[z]", true, false },
        { "forward at the very end and back at the very start do nothing",
          { "+a", "}", "<", "}" },
          { "a", "!a", "!a", "!a" },
          "*[a]", false, false },
        { "moves on an empty history do nothing",
          { "<", "}" },
          { "!-", "!-" },
          "", true, true },
        { "a page search into an empty history opens the first group",
          { ">a", "<" },
          { "a", "!a" },
          "*[a]", false, false },
        { "clear empties the history and a new search starts over",
          { "+a", "+b", "C", "+c" },
          { "a", "b", "-", "c" },
          "*[c]", false, false },
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHistory history;
        // This call performs the steps, so it has to run before the layout and the flags are read.
        EXPECT_EQ(run(history, c.steps), c.seen);
        EXPECT_EQ(layout(history), c.layout);
        // The flags are not a forecast of the moves in one case: on an empty history both are
        // expected true, while back() and forward() both return false.
        EXPECT_EQ(history.canGoBack(), c.canGoBack);
        EXPECT_EQ(history.canGoForward(), c.canGoForward);
    }
}

TEST(SearchHistoryTest, WalkingBackAndForwardThroughManyGroupsAndEntries)
{
    // Fifty groups of four entries give 200 words in the order g0, g0e1, g0e2, g0e3, g1 and so on.
    // Groups are left at their last entry while the history is built, so walking back visits every
    // entry.
    SearchHistory history;
    QStringList expected;
    for (int g = 0; g < 50; ++g) {
        history.addGroup(entry(QString("g%1").arg(g)));
        expected << QString("g%1").arg(g);
        for (int e = 1; e < 4; ++e) {
            history.appendToCurrentGroup(entry(QString("g%1e%2").arg(g).arg(e)));
            expected << QString("g%1e%2").arg(g).arg(e);
        }
    }
    // Backwards: each group is re-entered at its last entry (left there).
    QStringList back;
    // The starting entry is noted before the loop, since back() has already moved when it returns
    // true. With 199 successful moves this makes the 200 words compared below.
    back << history.current().word();
    while (history.back())
        back << history.current().word();
    QStringList reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(back, reversed);
    EXPECT_FALSE(history.canGoBack());
    // Forwards: every group is entered at its first entry.
    QStringList forward;
    forward << history.current().word();
    while (history.forward())
        forward << history.current().word();
    EXPECT_EQ(forward, expected);
    EXPECT_FALSE(history.canGoForward());
}

TEST(SearchHistoryTest, EntryKeepsItsFieldsAndTabsOnlyForTheTwoDictionaryGroups)
{
    SearchHistoryEntry e = entry("casa");
    EXPECT_EQ(e.word(), QString("casa"));
    EXPECT_EQ(e.displayContext(), QString("casa <w>"));
    EXPECT_EQ(e.searchContext(), QString("casa"));
    EXPECT_EQ(e.result().text, QString("<p>casa</p>"));
    EXPECT_EQ(e.scrollPosition(), 0);
    EXPECT_EQ(e.resultListKind(), 0);

    // Tab indexes are kept for groups 0 and 1. For 2, 3 and -1 a set has no effect and a read
    // gives 0, so callers may pass such a group without checking it first.
    const struct {
        int group;
        int set;
        int read;
    } tabs[] = { { 0, 3, 3 }, { 1, 2, 2 }, { 2, 5, 0 }, { 3, 5, 0 }, { -1, 7, 0 } };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.group);
        e.setTabIndex(t.group, t.set);
        EXPECT_EQ(e.tabIndex(t.group), t.read);
    }
    // Read once more after the loop: the ignored sets for 2, 3 and -1 must not have spilled into
    // the two stored values.
    EXPECT_EQ(e.tabIndex(0), 3);
    EXPECT_EQ(e.tabIndex(1), 2);

    // The scroll position saved into the current entry survives moving away.
    SearchHistory history;
    history.addGroup(entry("a"));
    // current() gives access to the stored entry itself, so the position is written into the
    // history and not into a copy.
    history.current().setScrollPosition(120);
    history.addGroup(entry("b"));
    ASSERT_TRUE(history.back());
    EXPECT_EQ(history.current().scrollPosition(), 120);
}

TEST(SearchHistoryTest, HugeAndEmptyWordsAreKeptAsTheyAre)
{
    SearchHistory history;
    // About a million characters. The result text contains the word too, so it is just as long.
    const QString huge(1 << 20, QChar('x'));
    history.addGroup(entry(huge));
    // A null word still makes an entry of its own: it becomes current, and back() has something to
    // leave.
    history.appendToCurrentGroup(entry(QString()));
    EXPECT_TRUE(history.current().word().isEmpty());
    ASSERT_TRUE(history.back());
    EXPECT_EQ(history.current().word().size(), huge.size());
}

namespace {

// Every field of a result, for comparing two.
QString describe(const ServerInterface::SearchResult& r)
{
    // The packing tests compare results through this text, so a field missing here could be lost
    // in packing without any test failing. A new field belongs here and, if it is a string, in
    // item() as well. Null and empty strings look the same in this text.
    QStringList parts { QString::number(r.hasType1), QString::number(r.isAlternativeSearch), r.text,
                        QString::number(r.resultCount), r.dictionaryShortDescs.join('/') };
    for (int count : r.dictionaryResultCounts)
        parts << QString::number(count);
    for (const ServerInterface::ServiceInfo& s : r.alternativeServices)
        parts << s.serviceId + '=' + s.serviceName;
    for (const ServerInterface::SearchResultItem& i : r.results)
        parts << QStringList { i.typeDict, QString::number(i.isTypeDict10), i.type, i.entry, i.dictionaryId,
                               i.dictionaryDescription, i.definition, i.copyright, i.entryType, i.entryLang,
                               i.definitionLang, i.servId, i.defId, i.voteCount, i.voteAvg, i.prodId,
                               i.wordIndex, i.primitive, i.shortDesc }.join('|');
    return parts.join('\n');
}

ServerInterface::SearchResultItem item(const QString& tag)
{
    ServerInterface::SearchResultItem i;
    // Each string field gets its own number, from a-0 to a-17 for the tag a, so two fields swapped
    // while packing would show. The euro sign lies outside Latin-1 and would reveal a narrowing to
    // that encoding.
    QString* fields[] = { &i.typeDict, &i.type, &i.entry, &i.dictionaryId, &i.dictionaryDescription,
                          &i.definition, &i.copyright, &i.entryType, &i.entryLang, &i.definitionLang,
                          &i.servId, &i.defId, &i.voteCount, &i.voteAvg, &i.prodId, &i.wordIndex,
                          &i.primitive, &i.shortDesc };
    int n = 0;
    for (QString* field : fields)
        *field = QString("%1-%2 ñ€").arg(tag).arg(n++);
    i.isTypeDict10 = true;
    return i;
}

} // namespace

// Only the entry shown holds its result; the others keep it packed, smaller,
// and give it back whole (every field, any text) when they are shown again.
TEST(SearchHistoryTest, EntriesNotShownKeepTheirResultPackedAndWhole)
{
    // The lines repeat after 37 numbers, which makes the page long but easy to compress.
    QString page;
    for (int i = 0; i < 2000; ++i)
        page += QString("<div class=\"entry\"><b>palabra %1</b> definición ñ</div>\n").arg(i % 37);
    // The five results range from untouched defaults through a short text and a long page to one
    // with every member filled. Empty strings, a negative count and a default item between two
    // filled ones check that lists keep their length and order.
    QVector<ServerInterface::SearchResult> results(5);
    results[1].text = QStringLiteral("<p>casa</p>");
    results[2].text = page;
    results[3].hasType1 = 1;
    results[3].isAlternativeSearch = true;
    results[3].resultCount = 42;
    results[3].dictionaryShortDescs = QStringList { "ES-EN", "", "EN-ES" };
    results[3].dictionaryResultCounts = QList<int> { 3, 0, -1 };
    results[3].alternativeServices = { { "7", "Servicio" }, { "", "" } };
    results[3].results = { item("a"), ServerInterface::SearchResultItem(), item("c") };
    results[3].text = QString::fromUtf8("x\0y", 3);
    // Copied while the text is still the short one; the next line gives the copy a double page, so
    // lists and a large text are packed together.
    results[4] = results[3];
    results[4].text = page + page;

    SearchHistory history;
    QStringList words;
    for (int i = 0; i < results.size(); ++i) {
        const QString word = QString("w%1").arg(i);
        words << word;
        const SearchHistoryEntry added(results[i], word, QString(), QString());
        // Even numbers open a group and odd ones extend it, giving w0,w1|w2,w3|w4. The walk below
        // therefore crosses group borders as well as moving inside groups.
        if (i % 2 == 0)
            history.addGroup(added);
        else
            history.appendToCurrentGroup(added);
    }
    auto checkShownOnly = [&] {
        for (int g = 0; g < history.groupCount(); ++g) {
            const SearchHistoryGroup& group = history.groupAt(g);
            for (int e = 0; e < group.entryCount(); ++e) {
                // Every group has a position, but only the one in the current group is on show.
                // Both conditions are needed, or the resting entries of other groups would be
                // expected unpacked.
                const bool shown = g == history.currentGroupIndex() && e == group.position();
                EXPECT_EQ(group.entryAt(e).isPacked(), !shown) << g << ' ' << e;
            }
        }
    };
    checkShownOnly();
    // The same round trip without a history around it: pack() empties the visible result, so the
    // text must be gone in between, and unpack() fills it again.
    SearchHistoryEntry packed(results[2], "w2", QString(), QString());
    packed.pack();
    EXPECT_TRUE(packed.result().text.isEmpty());
    packed.unpack();
    EXPECT_EQ(describe(packed.result()), describe(results[2]));

    // Back to the first and forward to the last: each shown as it was added.
    for (int i = results.size() - 1;; --i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(history.current().word(), words[i]);
        EXPECT_EQ(describe(history.current().result()), describe(results[i]));
        checkShownOnly();
        // A refused move ends the loop, so i runs from 4 down to 0 as long as one move means one
        // entry.
        if (!history.back())
            break;
    }
    // Starts from w0, where the walk back ended. Every entry but w4 has by now been unpacked and
    // packed again, so this pass also checks repeated packing.
    for (int i = 0;; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(describe(history.current().result()), describe(results[i]));
        if (!history.forward())
            break;
    }
    checkShownOnly();
}

// A packed entry holds its compressed bytes only, not a buffer the size of
// the page it packed: a long session keeps every entry.
TEST(SearchHistoryTest, APackedEntryHoldsOnlyItsCompressedResult)
{
    ServerInterface::SearchResult result;
    for (int i = 0; i < 2000; ++i)
        result.text += QString("<div class=\"entry\"><b>palabra %1</b> definición ñ</div>\n").arg(i % 37);
    result.results = { item("a"), item("b") };
    // A QChar takes two bytes: about 111,000 characters make some 223,000 bytes, so the limit of a
    // tenth used below is near 22,000.
    const int pageBytes = result.text.size() * int(sizeof(QChar));

    SearchHistory history;
    history.addGroup(SearchHistoryEntry(result, "casa", QString(), QString()));
    // Read before the second search is added, while this entry is still the current one and holds
    // nothing packed.
    EXPECT_EQ(history.current().packedBytes(), 0);
    history.addGroup(SearchHistoryEntry(result, "perro", QString(), QString()));
    // Refers to the entry inside the history, which must not change while the reference is in use.
    // Adding the second group has just packed it.
    const SearchHistoryEntry& packed = history.groupAt(0).entryAt(0);
    ASSERT_TRUE(packed.isPacked());
    EXPECT_GT(packed.packedBytes(), 0);
    EXPECT_LT(packed.packedBytes(), pageBytes / 10);

    // Whatever the texts hold, they come back as they were, null or empty.
    const QString loneSurrogate = QString("a") + QChar(0xD800) + QString("b");
    // The length of 6 counts bytes, two of them for the ñ; without it the text would end at the
    // NUL. The lone surrogate above has no valid UTF-8 form, so packing by way of UTF-8 would lose
    // it.
    const QString withNul = QString::fromUtf8("x\0y ñ", 6);
    for (const QString& text : { loneSurrogate, withNul, QString(), QString("") }) {
        // The text goes into four places, one for each kind of holder: the result itself, a string
        // list, a service and an item.
        ServerInterface::SearchResult odd;
        odd.text = text;
        odd.dictionaryShortDescs = QStringList { text, "ES-EN" };
        odd.alternativeServices = { { text, text } };
        odd.results = { item("a") };
        odd.results[0].definition = text;
        SearchHistoryEntry entry(odd, "w", QString(), QString());
        entry.pack();
        entry.unpack();
        const ServerInterface::SearchResult& back = entry.result();
        EXPECT_EQ(describe(back), describe(odd));
        for (const QString& field : { back.text, back.dictionaryShortDescs.value(0),
                                      back.alternativeServices.value(0).serviceId, back.results.value(0).definition }) {
            EXPECT_EQ(field, text);
            // Checked apart from the text, because QString treats a null and an empty string as
            // equal.
            EXPECT_EQ(field.isNull(), text.isNull());
        }
    }
}
