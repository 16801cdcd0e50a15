/*
 * Checks case-blind look-ups on DOM elements and the limits put on XML before a DOM is built from
 * it. Small builders produce texts that sit just at or just over a limit, or whose markup shows
 * only after decoding, and tables pair each text with a verdict and a fragment of the expected
 * reason. The checks go from nesting alone, through node and attribute counts, to the encoding of
 * the bytes, and end with xmlAnswerText, which combines them and hands on the decoded characters.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QElapsedTimer>
#include <QTextCodec>

#include "core/XmlUtils.h"

namespace {

QDomElement parse(const QString& xml)
{
    // Each call refills this one document, so finish with an element before parsing the next text.
    // The check below is an EXPECT because ASSERT macros cannot be used in a function that returns
    // a value.
    static QDomDocument document;   // keeps the elements alive for the test
    EXPECT_TRUE(document.setContent(xml));
    return document.documentElement();
}

TEST(XmlUtilsTest, AttributeLookUpIgnoresCase)
{
    const QDomElement element = parse("<LogDebug Value='true' other=''/>");
    // An attribute that exists but is empty counts as found, so callers must go by the returned
    // bool and not by an empty value. A prefix such as "valu" does not match.
    const struct { const char* name; bool found; const char* value; } rows[] = {
        { "Value", true, "true" }, { "value", true, "true" }, { "VALUE", true, "true" },
        { "OTHER", true, "" }, { "valu", false, "" }, { "", false, "" },
    };
    for (const auto& row : rows) {
        // The preset shows that a failed look-up leaves the caller's variable alone, which lets
        // callers put a default there beforehand.
        QString value = "unchanged";
        EXPECT_EQ(domAttributeNoCase(element, row.name, value), row.found) << row.name;
        EXPECT_EQ(value, row.found ? QString(row.value) : QString("unchanged")) << row.name;
    }
    QString value;
    EXPECT_FALSE(domAttributeNoCase(QDomElement(), "value", value));
}

TEST(XmlUtilsTest, SeveralSpellingsGiveOneStableAnswer)
{
    QString value;
    // No attribute is spelled "vALUE", so the choice falls to sort order: upper-case letters come
    // before lower-case ones, giving VALUE, Value, value. Attribute order means nothing in XML, so
    // "the first one written" would be no stable rule.
    ASSERT_TRUE(domAttributeNoCase(parse("<e value='a' VALUE='b' Value='c'/>"), "vALUE", value));
    EXPECT_EQ(value, QString("b"));   // "VALUE" sorts first
    ASSERT_TRUE(domAttributeNoCase(parse("<e value='a' VALUE='b' Value='c'/>"), "Value", value));
    EXPECT_EQ(value, QString("c"));   // the exact spelling wins
}

TEST(XmlUtilsTest, TagNameIgnoresCase)
{
    const QDomElement element = parse("<TestingSettings/>");
    EXPECT_TRUE(tagNameEqualsNoCase(element, "testingsettings"));
    EXPECT_TRUE(tagNameEqualsNoCase(element, "TESTINGSETTINGS"));
    EXPECT_FALSE(tagNameEqualsNoCase(element, "TestingSetting"));
    // A null element has an empty tag name, so a bare comparison with "" would match. The expected
    // answer is still no.
    EXPECT_FALSE(tagNameEqualsNoCase(QDomElement(), ""));
}

// Puts `inside` within `depth` elements: nested(2, "x") gives <a><a>x</a></a>. The innermost
// element is at level `depth`, so nested(maxXmlNesting) just fits.
QByteArray nested(int depth, const QByteArray& inside = QByteArray())
{
    return QByteArray("<a>").repeated(depth) + inside + QByteArray("</a>").repeated(depth);
}

TEST(XmlUtilsTest, NestingIsMeasuredWithoutBuildingATree)
{
    // Expanded inside <r>, the entity would reach level 257, one over the limit. The reason
    // expected below names the declaration instead of the depth, as nothing is expanded to find
    // out.
    const QByteArray deepEntity = "<!DOCTYPE r [<!ENTITY e \"" + nested(maxXmlNesting) + "\">]><r>&e;</r>";
    const struct {
        const char* name;
        QByteArray text;
        bool within;
        const char* why;
    } rows[] = {
        { "at the limit", nested(maxXmlNesting, "text"), true, "" },
        { "one level more", nested(maxXmlNesting + 1), false, "nested deeper than 256" },
        // Deep enough to exhaust the stack of a recursive DOM builder.
        { "40000 levels", nested(40000), false, "nested deeper than 256" },
        // Measured without expanding the entity.
        { "deep inside an entity", deepEntity, false, "a document type that declares entities" },
        { "wide, not deep", "<r>" + nested(1).repeated(50000) + "</r>", true, "" },
        { "undeclared prefix", "<p:r><q:s/></p:r>", true, "" },
        { "not well-formed", "<a><b></a>", false, "line 1" },
        { "empty", "", false, "" },
    };
    // This check bounds depth alone: 50000 siblings pass because they only reach level 2.
    // Undeclared prefixes pass too, but broken or empty input is refused.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        EXPECT_EQ(xmlNestingWithin(row.text, maxXmlNesting, &why), row.within);
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        // A reason is set exactly when the text is refused. This also covers the "empty" row,
        // whose fragment "" is contained in any string and so proves nothing by itself.
        EXPECT_EQ(why.isEmpty(), row.within);
    }
    // The limit is the caller's argument, not the constant, and the reason may be left out.
    EXPECT_TRUE(xmlNestingWithin(nested(3), 3));
    EXPECT_FALSE(xmlNestingWithin(nested(4), 3));
}

XmlBounds smallBounds(int nodes, int attributes, int depth = maxXmlNesting)
{
    // Members not set here keep their defaults; in particular, declarations inside a document type
    // stay forbidden until a test sets internalSubsetAllowed.
    XmlBounds bounds;
    bounds.maxDepth = depth;
    bounds.maxNodes = nodes;
    bounds.maxAttributes = attributes;
    return bounds;
}

// `count` copies of `item` inside one root element.
QString flat(const QString& item, int count)
{
    // The root counts as a node too: flat("<a/>", 9) has ten nodes, flat("<a/>", 10) eleven.
    return "<r>" + item.repeated(count) + "</r>";
}

QString withAttributes(int count)
{
    QString element = "<a";
    // Numbered names keep the element well-formed, since XML forbids repeating an attribute:
    // withAttributes(2) gives <a b0='' b1=''/>.
    for (int i = 0; i < count; ++i)
        element += QString(" b%1=''").arg(i);
    return element + "/>";
}

TEST(XmlUtilsTest, NodesAndAttributesAreCountedBeforeADomIsBuilt)
{
    // With ten as the limit, most refused rows hold eleven. flat("<a/>x", 5) has one root, five
    // elements and five texts; the namespace row has two declarations and nine attributes.
    // Attributes add up over the whole document, besides a separate limit for a single element.
    const XmlBounds ten = smallBounds(10, 10);
    // The row with '=' and '>' in its values has exactly two elements and three attributes,
    // matching its bounds, so one miscounted sign would refuse it. The result page has 3 + 1000 *
    // (1 + 18 * 2) = 37003 nodes, which must stay under the default of 50000 for such pages to be
    // accepted.
    const struct {
        const char* name;
        QString text;
        XmlBounds bounds;
        bool within;
        const char* why;
    } rows[] = {
        { "ten elements", flat("<a/>", 9), ten, true, "" },
        { "eleven elements", flat("<a/>", 10), ten, false, "more than 10 elements and other nodes" },
        { "texts between elements count", flat("<a/>x", 5), ten, false, "more than 10 elements" },
        { "blanks between elements do not", flat("<a/>\n \t", 9), ten, true, "" },
        { "comments count", flat("<!---->", 10), ten, false, "more than 10 elements" },
        { "instructions count", flat("<?p?>", 10), ten, false, "more than 10 elements" },
        { "character data counts", flat("<![CDATA[<a/><a/>]]>", 10), ten, false, "more than 10 elements" },
        { "markup inside character data does not", "<r><![CDATA[" + QString("<a/>").repeated(20) + "]]></r>", ten, true,
          "" },
        { "markup inside a comment does not", "<r><!--" + QString("<a/>").repeated(20) + "--></r>", ten, true, "" },
        { "ten attributes", "<r>" + withAttributes(10) + "</r>", ten, true, "" },
        { "eleven attributes", "<r x=''>" + withAttributes(10) + "</r>", ten, false, "more than 10 attributes" },
        { "namespace declarations count", "<r xmlns='u' xmlns:p='v'>" + withAttributes(9) + "</r>", ten, false,
          "more than 10 attributes" },
        { "'=' and '>' inside values are no attributes", "<r a='=>=' b=\"'=>\"><c d='>'/></r>", smallBounds(2, 3),
          true, "" },
        { "256 attributes on one element", withAttributes(maxXmlAttributesPerElement), XmlBounds(), true, "" },
        { "257 attributes on one element", withAttributes(maxXmlAttributesPerElement + 1), XmlBounds(), false,
          "more than 256 attributes on one element" },
        { "a document type without declarations", "<!DOCTYPE r SYSTEM 'r.dtd'><r/>", ten, true, "" },
        { "a document type with declarations", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", ten, false,
          "a document type with declarations" },
        { "'[' inside a quoted system identifier", "<!DOCTYPE r SYSTEM 'r[1].dtd'><r/>", ten, true, "" },
        { "depth still bounded", nested(4), smallBounds(10, 10, 3), false, "nested deeper than 3 levels" },
        { "not well-formed", "<r><a></r>", ten, false, "line 1" },
        // A real answer's shape: an envelope, then elements that each carry
        // a type and a text.
        { "a result page of 1000 entries",
          "<E xmlns:e='u' xmlns:x='v'><B><R>"
              + QString("<i x:type='t'>" + QString("<m x:type='s'>text</m>").repeated(18) + "</i>").repeated(1000)
              + "</R></B></E>",
          XmlBounds(), true, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        EXPECT_EQ(xmlWithinBounds(row.text, row.bounds, &why), row.within);
        // Fragments are matched instead of whole messages, so the wording around them may change,
        // but the limit quoted in them may not.
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), row.within);
    }

    // Sheets may declare entities: their parser keeps the references.
    XmlBounds sheets = ten;
    // The same text was refused in the table above with the flag unset. The flag opens
    // xmlCostWithin to it; xmlWithinBounds still refuses declared entities, as a later test shows.
    sheets.internalSubsetAllowed = true;
    EXPECT_TRUE(xmlCostWithin(QString("<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>"), sheets));
    // The scan alone says nothing of well-formedness.
    EXPECT_TRUE(xmlCostWithin(QString("<r><a></r>"), ten));
}

TEST(XmlUtilsTest, AFlatTextOfTinyElementsIsRefusedAtOnce)
{
    // 4 MB of <a/> take a DOM builder many seconds and a quarter of a
    // gigabyte; the scan stops at the limit.
    const QByteArray bytes = "<r>" + QByteArray("<a/>").repeated(1024 * 1024) + "</r>";
    // The time limit below is in milliseconds and very generous, so a slow machine passes while a
    // return to building the tree first would show.
    QElapsedTimer clock;
    clock.start();
    QString why;
    EXPECT_FALSE(xmlWithinBounds(bytes, XmlBounds(), &why));
    EXPECT_TRUE(why.contains("more than 50000 elements")) << why.toStdString();
    // Milliseconds here; the DOM builder took minutes.
    EXPECT_LT(clock.elapsed(), 20000);
}

// The codec must be one QTextCodec knows, because codecForName returns null for other names. Rows
// that want a byte order mark put U+FEFF in front of the text themselves.
QByteArray encoded(const char* codec, const QString& text)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

TEST(XmlUtilsTest, TheTextIsCountedInTheEncodingItIsReadIn)
{
    // Twenty elements and their root make 21 nodes, over the limit of ten used below. A row that
    // should be refused would pass if its bytes were read in the wrong encoding and the markup
    // went unnoticed.
    const QString flatText = flat("<a/>", 20);
    const QString declared16 = "<?xml version='1.0' encoding='UTF-16'?>" + flatText;
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
        bool within;
        const char* why;
    } rows[] = {
        { "UTF-8 without a declaration", QString("<r>é</r>").toUtf8(), "<r>é</r>", true, "" },
        { "declared Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xe9</r>",
          "<?xml version='1.0' encoding='ISO-8859-1'?><r>é</r>", true, "" },
        { "declared with double quotes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>é</r>", true, "" },
        { "UTF-8, flat", flatText.toUtf8(), flatText, false, "more than 10 elements" },
        { "UTF-16 with a mark, flat", encoded("UTF-16LE", QChar(0xFEFF) + flatText), flatText, false,
          "more than 10 elements" },
        { "UTF-16 big-endian, no mark, flat", encoded("UTF-16BE", declared16), declared16, false,
          "more than 10 elements" },
        { "UTF-16 little-endian, no mark, flat", encoded("UTF-16LE", declared16), declared16, false,
          "more than 10 elements" },
        { "UTF-16, no mark or declaration, flat", encoded("UTF-16LE", flatText), flatText, false,
          "more than 10 elements" },
        { "UTF-32, no mark, flat", encoded("UTF-32LE", flatText), flatText, false, "more than 10 elements" },
        { "UTF-16, one element", encoded("UTF-16BE", "<r a='1'>é</r>"), "<r a='1'>é</r>", true, "" },
        // The readers refuse what they cannot decode.
        { "unknown encoding", "<?xml version='1.0' encoding='no-such'?><r/>",
          "<?xml version='1.0' encoding='no-such'?><r/>", false, "no-such" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The decoded text keeps its XML declaration but loses the byte order mark. An unknown
        // encoding still yields text here; the refusal comes from xmlWithinBounds, which names the
        // encoding.
        EXPECT_EQ(xmlText(row.bytes), row.text);
        QString why;
        EXPECT_EQ(xmlWithinBounds(row.bytes, smallBounds(10, 10), &why), row.within);
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        // The scan alone sees the same, whether given bytes or characters.
        if (QString(row.why).startsWith("more than")) {
            // Only count refusals are repeated here, because an undecodable encoding is the
            // readers' complaint and not one of cost.
            EXPECT_FALSE(xmlCostWithin(row.bytes, smallBounds(10, 10)));
            EXPECT_FALSE(xmlCostWithin(row.text, smallBounds(10, 10)));
        }
    }
}

// Markup that a scan of the bytes does not see: `count` elements written
// as UTF-7 writes '<' and '>' ("+ADw-", "+AD4-").
QByteArray utf7Elements(int count)
{
    // Root tags are plain ASCII, so undecoded bytes show a single element, while the decoded text
    // has count + 1.
    return "<?xml version='1.0' encoding='UTF-7'?><r>" + QByteArray("+ADw-a/+AD4-").repeated(count) + "</r>";
}

// `count` elements after a start tag whose one attribute is a character of
// ISO-2022-JP whose first byte is '"': a scan of the bytes takes the rest
// for a quoted value.
QByteArray iso2022Elements(int count)
{
    // ESC $ B switches to two-byte characters and ESC ( B back to ASCII, so 0x22 0x21 is one
    // character. Read as bytes, 0x22 closes the value and the real closing quote opens another,
    // which runs over the <a/> elements to the quote after q=. That is why <z> must follow them.
    // Decoded, there are count + 2 elements.
    return "<?xml version='1.0' encoding='ISO-2022-JP'?><r a=\"\x1b$B\x22\x21\x1b(B\">" + QByteArray("<a/>").repeated(count)
           + "<z q=\"1\"/></r>";
}

// One entity of `size` characters referenced `references` times, its
// declaration hidden from a scan of the bytes by UTF-7.
QByteArray utf7EntityBomb(int size, int references)
{
    // "+AFs-" and "+AF0-" stand for '[' and ']'. With size 1000 and 20000 references, some 60 kB
    // of references would expand to 20 million characters.
    return "<?xml version='1.0' encoding='UTF-7'?>+ADw-!DOCTYPE r +AFs-+ADw-!ENTITY e '" + QByteArray(size, 'x')
           + "'+AD4-+AF0-+AD4-<r>" + QByteArray("&e;").repeated(references) + "</r>";
}

TEST(XmlUtilsTest, TheHostileFixturesHideWhatTheyShould)
{
    // Were a fixture decoded differently, the tests using it could pass or fail for the wrong
    // reason, so the decoded forms are pinned here first.
    EXPECT_EQ(xmlText(utf7Elements(3)), QString("<?xml version='1.0' encoding='UTF-7'?><r><a/><a/><a/></r>"));
    const QString iso = xmlText(iso2022Elements(3));
    EXPECT_EQ(iso.count("<a/>"), 3) << iso.toStdString();
    // An empty value would mean the two-byte character was dropped in decoding, and the fixture
    // would no longer test what it is meant to.
    EXPECT_FALSE(iso.contains("\"\"")) << iso.toStdString();
    EXPECT_TRUE(xmlText(utf7EntityBomb(3, 2)).contains("<!DOCTYPE r [<!ENTITY e 'xxx'>]><r>&e;&e;</r>"));
}

// Whatever their encoding, texts are counted in the characters a reader
// takes them as: none of these holds its elements or its entities from the
// count, and none is expanded to be counted.
TEST(XmlUtilsTest, NoEncodingHidesMarkupFromTheCount)
{
    // Allowing an internal subset changes the reason and not the verdict: the same entity text is
    // refused for having declarations under the plain bounds, and for declaring entities under
    // these.
    XmlBounds sheets = smallBounds(10, 10);
    sheets.internalSubsetAllowed = true;
    const struct {
        const char* name;
        QByteArray bytes;
        XmlBounds bounds;
        const char* why;
    } rows[] = {
        { "UTF-7 elements", utf7Elements(100000), smallBounds(10, 10), "more than 10 elements" },
        { "ISO-2022-JP hiding elements", iso2022Elements(100000), smallBounds(10, 10), "more than 10 elements" },
        { "UTF-7 hiding an entity bomb", utf7EntityBomb(1000, 20000), smallBounds(10, 10),
          "a document type with declarations" },
        { "UTF-7 entity bomb where declarations may be", utf7EntityBomb(1000, 20000), sheets,
          "a document type that declares entities" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QElapsedTimer clock;
        clock.start();
        QString why;
        EXPECT_FALSE(xmlWithinBounds(row.bytes, row.bounds, &why));
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        // Milliseconds; expanded, the bomb alone takes seconds.
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

// Answers are taken in the encodings the services answer in, and handed
// on as the characters that were counted.
TEST(XmlUtilsTest, AnswersComeInOurEncodingsOnly)
{
    const QString root = QString::fromUtf8("<r a='1'>é</r>");
    // Encodings are recognised by what they are, not by spelling: "latin1" passes as ISO-8859-1
    // does. A byte order mark does not override a bad declaration, so UTF-8 or UTF-16 bytes that
    // declare UTF-7 are refused.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;   // null: taken
    } rows[] = {
        { "UTF-8", root.toUtf8(), nullptr },
        { "UTF-8 with a mark", "\xef\xbb\xbf" + root.toUtf8(), nullptr },
        { "declared UTF-8", "<?xml version='1.0' encoding='utf-8'?>" + root.toUtf8(), nullptr },
        { "declared ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><r a='1'>\xe9</r>", nullptr },
        { "declared Latin-1 by another name", "<?xml version='1.0' encoding='latin1'?><r a='1'>\xe9</r>", nullptr },
        { "UTF-16 with a mark", encoded("UTF-16LE", QChar(0xFEFF) + root), nullptr },
        { "UTF-16 big-endian, declared", encoded("UTF-16BE", "<?xml version='1.0' encoding='UTF-16'?>" + root),
          nullptr },
        { "UTF-7 elements", utf7Elements(100000), "an answer in UTF-7" },
        { "ISO-2022-JP hiding elements", iso2022Elements(100000), "an answer in ISO-2022-JP" },
        { "UTF-7 hiding an entity bomb", utf7EntityBomb(1000, 20000), "an answer in UTF-7" },
        { "a mark of UTF-8, a declaration of UTF-7",
          "\xef\xbb\xbf<?xml version='1.0' encoding='UTF-7'?><r>+ADw-a/+AD4-</r>", "an answer in UTF-7" },
        { "UTF-16 declaring UTF-7", encoded("UTF-16LE", "<?xml version='1.0' encoding='UTF-7'?><r/>"),
          "an answer in UTF-7" },
        { "UTF-32", encoded("UTF-32LE", root), "an answer in UTF-32LE" },
        { "windows-1252", "<?xml version='1.0' encoding='windows-1252'?><r/>", "an answer in windows-1252" },
        { "EBCDIC", "<?xml version='1.0' encoding='IBM037'?><r/>", "an answer in IBM037" },
        { "unknown encoding", "<?xml version='1.0' encoding='no-such'?><r/>", "unknown encoding no-such" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QElapsedTimer clock;
        clock.start();
        // The old content shows that a refusal empties the output, so a caller who misses the
        // result cannot go on with an earlier text.
        QString text = "stale";
        QString why;
        // The 100000 elements of two rows would also break the default limit of 50000, yet their
        // expected reason names the encoding: it is judged before anything is counted.
        EXPECT_EQ(xmlAnswerText(row.bytes, XmlBounds(), text, &why), row.why == nullptr);
        EXPECT_LT(clock.elapsed(), 20000);
        if (row.why) {
            EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
            EXPECT_TRUE(text.isEmpty());
            continue;
        }
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        // The DOM is built of the characters, whatever the declaration says.
        QDomDocument document;
        // An ASSERT, because the checks after it need a parsed document. Here `why` receives the
        // parser's own message.
        ASSERT_TRUE(document.setContent(text, true, &why)) << why.toStdString();
        // Latin-1 stores this letter in one byte, UTF-8 and UTF-16 in two; getting the same single
        // character from each row shows that the bytes were decoded properly.
        EXPECT_EQ(document.documentElement().text(), QString::fromUtf8("é"));
        EXPECT_EQ(document.documentElement().attribute("a"), QString("1"));
    }
    // Taken, an answer is still counted.
    QString text;
    QString why;
    EXPECT_FALSE(xmlAnswerText(flat("<a/>", 20).toUtf8(), smallBounds(10, 10), text, &why));
    EXPECT_TRUE(why.contains("more than 10 elements")) << why.toStdString();
    // nested returns bytes, so they become characters before the mark is added and the whole is
    // encoded. Four levels against a limit of three show that depth is measured on the decoded
    // text.
    EXPECT_FALSE(xmlAnswerText(encoded("UTF-16LE", QChar(0xFEFF) + QString::fromLatin1(nested(4))), smallBounds(10, 10, 3), text, &why));
    EXPECT_TRUE(why.contains("nested deeper than 3 levels")) << why.toStdString();
    // The default bounds leave ample room, so this refusal is for the unclosed element alone, and
    // it too must leave the output empty.
    EXPECT_FALSE(xmlAnswerText("<r><a></r>", XmlBounds(), text, &why));
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
