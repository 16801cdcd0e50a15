// The depth and the SVG copies of a page's markup are read by a scan of its
// tags, so that a page too deep is cut and an SVG that fans out is refused
// before the web engine builds either.
#include <gtest/gtest.h>

#include <QByteArray>

#include "services/MarkupScan.h"

namespace {

// Levels of groups, each using the one below `fanOut` times.
QByteArray fanOut(int levels, int fanOut, const QByteArray& reference)
{
    // Level 0 holds two elements, the group and its rect, and refers to nothing, so each chain of
    // references ends here.
    QByteArray svg = "<g id=\"l0\"><rect width=\"1\" height=\"1\"/></g>";
    // The groups stand side by side, so the markup grows by addition while the copies multiply: 12
    // levels of 10 are only 120 references in the text, yet the top group reaches level 0 along
    // 10^12 paths.
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + QByteArray::number(level) + "\">";
        // replace() changes the array it is called on, so each round works on a fresh copy of the
        // template. Every "ID" in it becomes the name of the level below, as "#ID" becomes "#l0"
        // at level 1.
        for (int i = 0; i < fanOut; ++i)
            svg += QByteArray(reference).replace("ID", "l" + QByteArray::number(level - 1));
        svg += "</g>";
    }
    return svg;
}

QByteArray svgDocument(const QByteArray& body)
{
    // The wrapper adds one level and one element to what the body holds, and binds the xlink
    // prefix that some bodies use.
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
           + body + "</svg>";
}

struct Row {
    const char* name;
    QByteArray text;
    MarkupScan::Syntax syntax;
    // The byte offset of the first start tag that would open a level beyond the limit.
    qint64 cutAt;  // -1: not cut
    // The most elements open at once. In XML a self-closed element adds no level: svg, g and a
    // rect written as empty make 2.
    int depth;
    // Elements written plus those copied by references; a count past the limit is reported as the
    // limit plus one.
    qint64 svgElements;
    bool entities;
};

constexpr int kDepth = 512;
constexpr int kSvg = 100000;

TEST(MarkupScan, CountsDepthAndSvgCopiesAsTheEngineWouldBuildThem)
{
    // At 5 bytes a tag, 512 divs fill bytes 0 to 2559, so the cut falls at 2560.
    const QByteArray deepDivs = QByteArray("<div>").repeated(100000);
    // The root takes one of the 512 levels, so 511 groups fit and the cut falls 3 * 511 = 1533
    // bytes after the first of them.
    const QByteArray deepXml = "<?xml version=\"1.0\"?><root>" + QByteArray("<g>").repeated(600) + "</root>";
    const QByteArray thumbnail =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"90\" viewBox=\"0 0 120 90\">\n"
        "<rect width=\"120\" height=\"90\" fill=\"#eef\"/>\n<polygon points=\"20,50 60,15 100,50\" fill=\"#c44\"/>\n"
        "<rect x=\"30\" y=\"50\" width=\"60\" height=\"35\" fill=\"#c44\" opacity=\"0.7\"/>\n"
        "<rect x=\"52\" y=\"62\" width=\"16\" height=\"23\" fill=\"#fff\"/>\n</svg>\n";
    // Each new row must end the open paragraph, cell and row; otherwise 2,000 rows would nest past
    // the limit. The deepest path is table, tr, td, p.
    const QByteArray sloppyTable =
        "<table>" + QByteArray("<tr><td>cell<td><p>text<p>more").repeated(2000) + "</table>";
    const QByteArray sloppyLists = QByteArray("<ul><li>one<li>two<dl><dt>a<dd>b</dl><select><option>x<option>y"
                                              "</select></ul>").repeated(1000);
    // Each 5,000 bytes are 1,000 divs, enough to force a cut if they were read as tags.
    const QByteArray hidden = "<!-- " + deepDivs.left(5000) + " --><script>var s = \"" + deepDivs.left(5000)
                              + "\";</script><textarea>" + deepDivs.left(5000) + "</textarea><p>after";
    const QByteArray voids = QByteArray("<br><img src=\"a.png\"><input><hr/><meta charset=utf-8>").repeated(2000);
    // HTML ignores the slash on a div, so each 6-byte tag opens a level and the cut falls at 6 *
    // 512 = 3072.
    const QByteArray selfClosingDivs = QByteArray("<div/>").repeated(600);
    const QByteArray inlineFanOut = "<html><body><p>before</p><svg width=\"10\" height=\"10\">"
                                    + fanOut(7, 10, "<use href=\"#ID\"/>") + "</svg></body></html>";
    // Were links counted as copies, 2,000 of them to a part of 2,001 elements would far exceed the
    // SVG limit; the expected count is 0.
    const QByteArray anchors = "<div id=\"top\">" + QByteArray("<p>text</p>").repeated(2000) + "</div>"
                               + QByteArray("<a href=\"#top\">top</a>").repeated(2000);
    // Only the svg and the g are counted: the use inside the entity's value adds nothing, and the
    // declaration is reported by its own flag.
    const QByteArray entityDocument =
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY u \"<use href='#a'/>\">]><svg><g id=\"a\"/>&u;</svg>";
    const QByteArray htmlDocumentType = "<!DOCTYPE html><html><body><p>text</p></body></html>";
    const QByteArray cycle = svgDocument("<g id=\"a\"><use href=\"#a\"/><use href=\"#b\"/></g><g id=\"b\">"
                                         "<use href=\"#a\"/></g>");
    // In the row of the SVG left open, the first paragraph ends the SVG, so 200,000 paragraphs add
    // neither depth nor SVG elements to svg, rect and g.
    const Row rows[] = {
        { "100,000 nested divs", deepDivs, MarkupScan::Html, 5 * kDepth, kDepth, 0, false },
        { "nested XML", deepXml, MarkupScan::Xml, deepXml.indexOf("<g>") + 3 * (kDepth - 1), kDepth, 0, false },
        { "empty divs written as XML, which HTML nests", selfClosingDivs, MarkupScan::Html, 6 * kDepth, kDepth, 0,
          false },
        { "a thumbnail of the image search", thumbnail, MarkupScan::Xml, -1, 1, 5, false },
        { "a table that leaves its ends out", sloppyTable, MarkupScan::Html, -1, 4, 0, false },
        { "lists and options that leave their ends out", sloppyLists, MarkupScan::Html, -1, 4, 0, false },
        { "tags in comments, scripts and text areas", hidden, MarkupScan::Html, -1, 1, 0, false },
        { "void elements", voids, MarkupScan::Html, -1, 0, 0, false },
        { "an SVG of 10^12 uses", svgDocument(fanOut(12, 10, "<use xlink:href=\"#ID\"/>")), MarkupScan::Xml, -1, 2,
          kSvg + 1, false },
        { "uses written with character references",
          svgDocument(fanOut(12, 10, "<use xlink:href=\"&#35;ID\"/>")), MarkupScan::Xml, -1, 2, kSvg + 1, false },
        { "fills that refer to patterns", svgDocument(fanOut(12, 10, "<rect fill=\"url('#ID')\"/>")),
          MarkupScan::Xml, -1, 2, kSvg + 1, false },
        { "a few uses", svgDocument(fanOut(3, 4, "<use href=\"#ID\"/>")), MarkupScan::Xml, -1, 2,
          // svg + (l0: 2) + (l1: 1 + 4 * 3) + (l2: 1 + 4 * 14) + (l3: 1 + 4 * 58)
          1 + 2 + 13 + 57 + 233, false },
        // A use of its own group copies nothing: svg, a (itself, its use of
        // itself, its use of b, with b's copy), b.
        { "uses in a cycle", cycle, MarkupScan::Xml, -1, 2, 1 + (1 + 1 + 3) + 2, false },
        { "SVG in an HTML page that fans out", inlineFanOut, MarkupScan::Html, -1, 4, kSvg + 1, false },
        { "an SVG left open before the page goes on", "<svg><rect/><g>" + QByteArray("<p>text</p>").repeated(200000),
          MarkupScan::Html, -1, 2, 3, false },
        { "links in HTML to a large part of the page", anchors, MarkupScan::Html, -1, 2, 0, false },
        { "an XML document type that declares entities", entityDocument, MarkupScan::Xml, -1, 1, 2, true },
        { "an HTML document type", htmlDocumentType, MarkupScan::Html, -1, 3, 0, false },
        { "a tag cut by the end of the text", QByteArray("<div><p class=\"x"), MarkupScan::Html, -1, 1, 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MarkupScan scan = MarkupScan::scan(row.text, row.syntax, kDepth, kSvg);
        EXPECT_EQ(scan.cutAt, row.cutAt);
        EXPECT_EQ(scan.depth, row.depth);
        EXPECT_EQ(scan.svgElements, row.svgElements);
        EXPECT_EQ(scan.declaresEntities, row.entities);
    }
}

// Whatever bytes come, the scan ends within the text.
TEST(MarkupScan, ReadsEveryPrefixOfTrickyMarkup)
{
    const QByteArray texts[] = {
        "<!DOCTYPE x [<!ENTITY a '>'>]><svg><g id='a'><use href='#a' fill=\"url(#\"/></g></svg>",
        "<div a=\"1\" b='2' c=3 / d><!--><!---><![CDATA[<div>]]><?pi <div> ?><script></scrip></script>",
        "<svg><use href=\"&#x23;&amp;&num;\"/><use href=\"#\"/><rect fill=\"url()\"/></svg></div></p><",
    };
    for (const QByteArray& text : texts) {
        // Starting at 0 and including the full size, this covers the empty text and a cut at each
        // byte of a quote, comment, reference or tag.
        for (int length = 0; length <= text.size(); ++length) {
            for (MarkupScan::Syntax syntax : { MarkupScan::Html, MarkupScan::Xml }) {
                // Small limits, so that texts this short can reach them.
                const MarkupScan scan = MarkupScan::scan(text.left(length), syntax, 2, 10);
                // An uncut text gives -1, which passes as well.
                EXPECT_LE(scan.cutAt, qint64(length));
                EXPECT_LE(scan.depth, 2);
            }
        }
    }
}

} // namespace
