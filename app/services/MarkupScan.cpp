/*
 * Walks HTML or XML text from front to back and measures how deeply its elements nest and how many
 * SVG elements it comes to once references are expanded. The scanner keeps a stack of open
 * elements; for HTML a rule table adds the closings that the markup leaves out, so that depth
 * follows the tree and not the mere tags. SVG elements are listed with parent and references
 * during the walk and weighed after it, since a reference may point forward. The walk ends early
 * when a limit is passed. Two helpers work on raw bytes: one tells whether they look like markup,
 * the other turns stylesheet instructions into comments.
 */
#include "services/MarkupScan.h"

#include <QTextCodec>

#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <utility>

namespace {

// What a start tag of HTML does to the elements open before it, as the
// engine's tree builder does it for usual pages.
enum class Closing { None, P, ListItem, DefinitionItem, Heading, Option, Optgroup, Cell, Row, Section };

// The defaults describe an element without special treatment. Unlisted HTML names get them from
// the lookup, and XML and SVG tags are given them outright.
struct HtmlRule {
    bool isVoid = false;
    bool rawText = false;  // its text holds no tags up to its own end tag
    bool closesP = false;
    Closing closing = Closing::None;
};

const QHash<QByteArray, HtmlRule>& htmlRules()
{
    // Built on first use and then shared. Indexing creates a default entry or finds the one there,
    // so the lists may overlap: "hr" ends up both void and closing a p.
    static const QHash<QByteArray, HtmlRule> rules = [] {
        QHash<QByteArray, HtmlRule> table;
        for (const char* name : { "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                                  "image", "input", "keygen", "link", "meta", "param", "source", "track", "wbr" })
            table[name].isVoid = true;
        for (const char* name : { "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                                  "noscript" })
            table[name].rawText = true;
        for (const char* name : { "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                                  "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "header", "hgroup",
                                  "hr", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "ul",
                                  "listing", "plaintext", "li", "dd", "dt", "h1", "h2", "h3", "h4", "h5", "h6" })
            table[name].closesP = true;
        for (const char* name : { "h1", "h2", "h3", "h4", "h5", "h6" })
            table[name].closing = Closing::Heading;
        table["li"].closing = Closing::ListItem;
        table["dt"].closing = Closing::DefinitionItem;
        table["dd"].closing = Closing::DefinitionItem;
        table["option"].closing = Closing::Option;
        table["optgroup"].closing = Closing::Optgroup;
        table["td"].closing = Closing::Cell;
        table["th"].closing = Closing::Cell;
        table["tr"].closing = Closing::Row;
        for (const char* name : { "tbody", "thead", "tfoot", "caption", "colgroup" })
            table[name].closing = Closing::Section;
        return table;
    }();
    return rules;
}

// Elements a search for an open list item, or for a p, stops at.
bool isSpecial(const QByteArray& name)
{
    static const QSet<QByteArray> special{
        "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote", "body", "br", "button",
        "caption", "center", "col", "colgroup", "dd", "details", "dir", "dl", "dt", "embed", "fieldset",
        "figcaption", "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head",
        "header", "hgroup", "hr", "html", "iframe", "img", "input", "li", "link", "listing", "main", "marquee",
        "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "param", "plaintext", "pre",
        "script", "section", "select", "source", "style", "summary", "table", "tbody", "td", "template", "textarea",
        "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp" };
    return special.contains(name);
}

bool breaksOutOfSvg(const QByteArray& name)
{
    // Lower-case names; the caller asks for HTML text alone, where names have been folded already.
    static const QSet<QByteArray> breaking{
        "b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "h1", "h2",
        "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr", "ol", "p", "pre",
        "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var" };
    return breaking.contains(name);
}

bool isPScopeEnd(const QByteArray& name)
{
    // A p outside one of these is not closed from inside it: in "<p><button><div>" the p stays
    // open.
    static const QSet<QByteArray> ends{ "applet", "caption", "html", "table", "td", "th", "marquee", "object",
                                        "template", "button" };
    return ends.contains(name);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

QByteArray localName(const QByteArray& name)
{
    // "svg:rect" gives "rect", and "xlink:href" gives "href"; a name with no colon is returned
    // whole.
    const int colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.mid(colon + 1);
}

// The characters a reference may be written with as character references;
// others are left as they are.
QByteArray decodeReferences(const QByteArray& value)
{
    if (!value.contains('&'))
        return value;
    QByteArray out;
    for (int i = 0; i < value.size(); ++i) {
        const int end = value[i] == '&' ? value.indexOf(';', i) : -1;
        // A lone "&", or one whose ";" is more than 12 bytes away, is copied as plain text.
        if (end < 0 || end - i > 12) {
            out += value[i];
            continue;
        }
        // Lower case lets "&#X23;" pass for "&#x23;"; its digits 23, read in base 16, give 35,
        // which is "#".
        const QByteArray entity = value.mid(i + 1, end - i - 1).toLower();
        bool ok = false;
        uint code = 0;
        if (entity.startsWith("#x"))
            code = entity.mid(2).toUInt(&ok, 16);
        else if (entity.startsWith('#'))
            code = entity.mid(1).toUInt(&ok, 10);
        static const QHash<QByteArray, char> named{ { "num", '#' }, { "amp", '&' },  { "lpar", '(' }, { "rpar", ')' },
                                                    { "quot", '"' }, { "apos", '\'' }, { "lt", '<' },   { "gt", '>' } };
        // Numbers from 1 to 127 become one byte. A larger number or an unknown name falls through
        // to the last branch and is copied as written.
        if (ok && code > 0 && code < 128)
            out += char(code);
        else if (named.contains(entity))
            out += named.value(entity);
        else
            out += value.mid(i, end - i + 1);
        // Resumes after the ";", so the output is not decoded a second time: "&amp;#35;" becomes
        // "&#35;", not "#".
        i = end;
    }
    return out;
}

// The ids an attribute value refers to: "#id" (an href), or url(#id) anywhere.
void addReferences(const QByteArray& name, const QByteArray& rawValue, bool linkElement, QVector<QByteArray>& to)
{
    const QByteArray value = decodeReferences(rawValue).trimmed();
    // On an "a" element an href is a link to follow, not content to copy, so it is passed over;
    // url() in its attributes still counts.
    if (!linkElement && localName(name) == "href" && value.startsWith('#')) {
        to.append(value.mid(1));
        return;
    }
    // One value may hold several: "fill:url(#a);stroke:url(#b)" adds both a and b.
    for (int at = value.indexOf("url("); at >= 0; at = value.indexOf("url(", at + 4)) {
        const int close = value.indexOf(')', at);
        if (close < 0)
            break;
        QByteArray target = value.mid(at + 4, close - at - 4).trimmed();
        // Quotes are dropped only as a matching pair, so url('#a') and url(#a) give the same id.
        if (target.size() >= 2 && (target[0] == '"' || target[0] == '\'') && target[target.size() - 1] == target[0])
            target = target.mid(1, target.size() - 2).trimmed();
        if (target.startsWith('#'))
            to.append(target.mid(1));
    }
}

// The parent is an index into the same list, -1 at the top. References stay as ids until the walk
// is over, because the element meant may come later.
struct SvgElement {
    int parent = -1;
    QVector<QByteArray> references;
};

// The SVG elements, each counting itself, its children and what its
// references copy; a reference back into itself copies nothing (the
// engine draws no such cycle). Iterative: a document may be deep.
qint64 countWithCopies(const QVector<SvgElement>& elements, const QHash<QByteArray, int>& ids, qint64 cap)
{
    const int count = elements.size();
    // One list of edges per element: its children, and the elements its references name. An id
    // named twice gives two edges and is counted twice; an id nobody has is dropped.
    QVector<QVector<int>> next(count);
    for (int i = 0; i < count; ++i) {
        if (elements[i].parent >= 0)
            next[elements[i].parent].append(i);
        for (const QByteArray& id : elements[i].references) {
            const auto found = ids.constFind(id);
            if (found != ids.constEnd())
                next[i].append(found.value());
        }
    }
    // Open means still on the stack. An edge to an Open element leads back to one being weighed,
    // which is how a cycle shows.
    enum State : char { Unseen, Open, Done };
    QVector<char> state(count, Unseen);
    QVector<qint64> weight(count, 0);
    qint64 total = 0;
    for (int root = 0; root < count; ++root) {
        if (elements[root].parent >= 0 || state[root] != Unseen)
            continue;
        // Each entry is an element and the position of its next edge; this takes the place of
        // recursion.
        QVector<std::pair<int, int>> stack{ { root, 0 } };
        state[root] = Open;
        while (!stack.isEmpty()) {
            auto& top = stack.last();
            const int node = top.first;
            if (top.second < next[node].size()) {
                const int child = next[node][top.second++];
                if (state[child] == Unseen) {
                    state[child] = Open;
                    stack.append({ child, 0 });
                }
                // Goes straight to the next round: the append above may have moved the stack's
                // storage, so `top` must not be used after it.
                continue;
            }
            // Reached once every edge has been followed. For an svg holding a g with one rect, and
            // a use of that g: rect 1, g 2, use 1 + 2 = 3, svg 1 + 2 + 3 = 6.
            qint64 sum = 1;
            for (int child : next[node]) {
                // An element not yet Done is part of a cycle and adds nothing. Capping at each
                // addition matters because chained references can double the count at every step,
                // which would soon overflow.
                if (state[child] == Done)
                    sum = std::min(cap, sum + weight[child]);
            }
            weight[node] = sum;
            state[node] = Done;
            stack.removeLast();
        }
        total = std::min(cap, total + weight[root]);
    }
    return total;
}

// Serves one run over one text, as position and results are not reset. m_open, m_openNames and
// m_svgOpen describe the same stack and must change together: startTag() pushes, pop() removes.
class Scanner
{
public:
    // The cap is one more than the limit, so a result equal to it means "too many": a limit of
    // 1000 gives 1001. Widening first keeps the largest int from overflowing.
    Scanner(const QByteArray& text, MarkupScan::Syntax syntax, int maxDepth, int maxSvgElements)
        : m_text(text), m_size(text.size()), m_xml(syntax == MarkupScan::Xml), m_maxDepth(maxDepth),
          m_cap(qint64(maxSvgElements) + 1)
    {
    }

    MarkupScan run()
    {
        // Each call of tag() has to move m_at forward or set one of the two stop conditions, or
        // this loop would not end.
        while (m_at < m_size && m_result.cutAt < 0 && !m_overBudget) {
            const int open = m_text.indexOf('<', int(m_at));
            if (open < 0)
                break;
            m_at = open;
            tag();
        }
        // Past the budget the list of elements is incomplete, so the cap stands for the result.
        // After a cut for depth, the elements before the cut are still weighed.
        if (m_overBudget)
            m_result.svgElements = m_cap;
        else
            m_result.svgElements = countWithCopies(m_svg, m_ids, m_cap);
        return m_result;
    }

private:
    struct Open {
        QByteArray name;
        int svg;  // its SVG element, or -1
    };

    bool startsWith(const char* prefix) const
    {
        // Looks at the text from m_at without moving; the length is checked before the bytes are
        // compared.
        const qint64 length = qint64(qstrlen(prefix));
        return m_at + length <= m_size && memcmp(m_text.constData() + m_at, prefix, size_t(length)) == 0;
    }

    // Moves past the first `end` from `from`; to the end of the text if none.
    void skipPast(const char* end, qint64 from)
    {
        const int found = m_text.indexOf(end, int(from));
        m_at = found < 0 ? m_size : found + qint64(qstrlen(end));
    }

    void tag()
    {
        if (startsWith("<!--")) {
            // "<!-->" and "<!--->" end at once in HTML.
            if (!m_xml && (startsWith("<!-->") || startsWith("<!--->"))) {
                // The ">" is byte 4 of the first form and byte 5 of the second, so this search
                // finds it.
                m_at = m_text.indexOf('>', int(m_at) + 4) + 1;
                return;
            }
            // Begins after the four opening bytes, so that the opener's own dashes are not taken
            // for the closing ones.
            skipPast("-->", m_at + 4);
            return;
        }
        if (startsWith("<![CDATA[")) {
            skipPast("]]>", m_at + 9);
            return;
        }
        // Has to follow the tests for comments and CDATA, which begin with "<!" too.
        if (startsWith("<!") || startsWith("<?")) {
            declaration();
            return;
        }
        if (m_at + 1 < m_size && m_text[int(m_at) + 1] == '/') {
            endTag();
            return;
        }
        if (m_at + 1 < m_size && isLetter(m_text[int(m_at) + 1])) {
            startTag();
            return;
        }
        ++m_at;  // a "<" in text
    }

    // A document type, with its internal subset; a processing instruction.
    void declaration()
    {
        // Quotes and brackets have a meaning in a document type only; anything else here ends at
        // its first ">".
        const bool doctype = m_text.mid(int(m_at) + 2, 7).toUpper() == "DOCTYPE";
        qint64 i = m_at + 2;
        char quote = 0;
        int brackets = 0;
        for (; i < m_size; ++i) {
            const char c = m_text[int(i)];
            // Inside quotes only the matching quote counts, so a ">" or "]" in an entity's value
            // ends nothing.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (doctype && (c == '"' || c == '\'')) {
                quote = c;
            } else if (doctype && c == '[') {
                ++brackets;
            } else if (doctype && c == ']') {
                brackets = std::max(0, brackets - 1);
            } else if (doctype && brackets > 0 && c == '<' && m_text.mid(int(i), 8) == "<!ENTITY") {
                // Noted for XML only, and the walk goes on: the flag does not stop it.
                if (m_xml)
                    m_result.declaresEntities = true;
            } else if (c == '>' && brackets == 0) {
                // Inside the brackets a ">" ends an inner declaration. In "<!DOCTYPE svg [<!ENTITY
                // a \"b\">]>" it is the last one that counts.
                break;
            }
        }
        // Keeps the position inside the text when no closing ">" was found.
        m_at = std::min(m_size, i + 1);
    }

    // Leaves `i` on the byte that ended the name. XML tells upper case from lower, so names are
    // folded for HTML alone.
    QByteArray name(qint64& i) const
    {
        const qint64 start = i;
        while (i < m_size && !isSpace(m_text[int(i)]) && m_text[int(i)] != '>' && m_text[int(i)] != '/')
            ++i;
        QByteArray read = m_text.mid(int(start), int(i - start));
        return m_xml ? read : read.toLower();
    }

    void endTag()
    {
        qint64 i = m_at + 2;
        const QByteArray ended = name(i);
        skipPast(">", i);
        // Without this test a stray end tag would match nothing below and empty the whole stack.
        // value() answers 0 for an absent name without adding it.
        if (m_openNames.value(ended) == 0)
            return;  // an end tag with no start: nothing to close
        // Elements left open inside go too: in "<b><i></b>" both i and b are closed.
        while (!m_open.isEmpty()) {
            const QByteArray popped = m_open.last().name;
            pop();
            if (popped == ended)
                break;
        }
    }

    // Every removal from the stack goes through here, so that the name counts and the number of
    // open svg elements stay right.
    void pop()
    {
        const Open last = m_open.takeLast();
        // The entry is removed at zero, because closeP() and popToTable() take its mere presence
        // to mean that such an element is open.
        if (--m_openNames[last.name] == 0)
            m_openNames.remove(last.name);
        if (localName(last.name) == "svg")
            --m_svgOpen;
    }

    // The order matters: read the whole tag, apply the implied closings, test the depth, record
    // the SVG element, and only then push. Testing the depth sooner would count elements that this
    // tag closes.
    void startTag()
    {
        const qint64 start = m_at;
        qint64 i = m_at + 1;
        const QByteArray tagName = name(i);
        // In HTML, these tags end an SVG left open, as the engine ends it.
        if (!m_xml && m_svgOpen > 0 && breaksOutOfSvg(tagName)) {
            while (m_svgOpen > 0)
                pop();
        }
        // With an svg open, each tag inside counts as SVG, whatever its name.
        const bool svg = m_svgOpen > 0 || localName(tagName) == "svg";
        const bool linkElement = localName(tagName) == "a";
        // Its attributes: the id, the references, how it ends.
        QByteArray id;
        QVector<QByteArray> references;
        bool selfClosing = false;
        for (;;) {
            while (i < m_size && (isSpace(m_text[int(i)]) || m_text[int(i)] == '/')) {
                // Set anew for each byte, so only a "/" directly before the ">" counts: "<g/>"
                // closes itself, "<g / >" does not.
                selfClosing = m_text[int(i)] == '/';
                ++i;
            }
            if (i >= m_size) {
                m_at = m_size;
                return;  // the text ends inside the tag: the engine drops it
            }
            if (m_text[int(i)] == '>') {
                ++i;
                break;
            }
            selfClosing = false;
            const qint64 nameStart = i;
            while (i < m_size && !isSpace(m_text[int(i)]) && m_text[int(i)] != '=' && m_text[int(i)] != '>'
                   && m_text[int(i)] != '/')
                ++i;
            // A name may start with "=" or "/" in HTML; it takes at least one byte.
            if (i == nameStart)
                ++i;
            const QByteArray attribute = m_text.mid(int(nameStart), int(i - nameStart)).toLower();
            while (i < m_size && isSpace(m_text[int(i)]))
                ++i;
            QByteArray value;
            if (i < m_size && m_text[int(i)] == '=') {
                ++i;
                while (i < m_size && isSpace(m_text[int(i)]))
                    ++i;
                if (i < m_size && (m_text[int(i)] == '"' || m_text[int(i)] == '\'')) {
                    const char quote = m_text[int(i)];
                    const int close = m_text.indexOf(quote, int(i) + 1);
                    // With no closing quote the value takes the rest of the text; `i` then lies
                    // past the end and the next round drops the tag.
                    const qint64 end = close < 0 ? m_size : close;
                    value = m_text.mid(int(i) + 1, int(end - i - 1));
                    i = end + 1;
                } else {
                    const qint64 valueStart = i;
                    // A "/" belongs to an unquoted value: "<g id=a/>" has the id "a/" and stays
                    // open.
                    while (i < m_size && !isSpace(m_text[int(i)]) && m_text[int(i)] != '>')
                        ++i;
                    value = m_text.mid(int(valueStart), int(i - valueStart));
                }
            }
            // Outside SVG the attributes are read just to find the tag's real end, since a quoted
            // value may contain ">".
            if (svg) {
                if (attribute == "id")
                    id = value.trimmed();
                else
                    addReferences(attribute, value, linkElement, references);
            }
        }
        // Set before the returns below, so that a dropped tag is still left behind.
        m_at = i;

        const HtmlRule rule = m_xml || svg ? HtmlRule() : htmlRules().value(tagName);
        // Closing comes before the depth test: "<ul><li>a<li>b" stays at depth 2, as the second li
        // replaces the first.
        if (!closeBefore(rule))
            return;  // a table's part outside any table: the engine drops it
        // Self-closing counts in XML and in SVG; in HTML only void elements end at once.
        const bool opens = !(rule.isVoid || (selfClosing && (m_xml || svg)));
        // With a maximum of 3, a fourth open element is the one that cuts. cutAt is the offset of
        // its "<", so the text before it stays within the limit. Elements that end at once hold
        // nothing and are not tested.
        if (opens && m_open.size() + 1 > m_maxDepth) {
            m_result.cutAt = start;
            m_at = start;
            return;
        }
        int record = -1;
        if (svg) {
            record = addSvgElement(id, references);
            // The budget is spent; run() sees the flag and stops.
            if (record < 0)
                return;
        }
        if (!opens)
            return;
        m_open.append({ tagName, record });
        ++m_openNames[tagName];
        if (localName(tagName) == "svg")
            ++m_svgOpen;
        m_result.depth = std::max(m_result.depth, int(m_open.size()));
        if (rule.rawText)
            skipRawText(tagName);
    }

    // Closes what the engine closes before the start tag of `rule`;
    // false when the engine drops the tag.
    bool closeBefore(const HtmlRule& rule)
    {
        if (rule.closing == Closing::ListItem)
            closeItem({ "li" });
        else if (rule.closing == Closing::DefinitionItem)
            closeItem({ "dt", "dd" });
        if (rule.closesP)
            closeP();
        switch (rule.closing) {
        case Closing::Heading:
            // Only a heading directly on top is closed: "<h1><h2>" closes the h1, "<h1><b><h2>"
            // leaves it open.
            if (!m_open.isEmpty() && htmlRules().value(m_open.last().name).closing == Closing::Heading)
                pop();
            return true;
        case Closing::Option:
            popIfTop("option");
            return true;
        case Closing::Optgroup:
            // The option goes first, as it lies inside the optgroup, which is on top only once the
            // option is gone.
            popIfTop("option");
            popIfTop("optgroup");
            return true;
        case Closing::Cell:
            return popToTable({ "tr", "tbody", "thead", "tfoot", "table" });
        case Closing::Row:
            return popToTable({ "tbody", "thead", "tfoot", "table" });
        case Closing::Section:
            return popToTable({ "table" });
        default:
            return true;
        }
    }

    void popIfTop(const char* name)
    {
        if (!m_open.isEmpty() && m_open.last().name == name)
            pop();
    }

    // An open item of these names, above any other special element but
    // address, div and p, is closed with what is open inside it.
    void closeItem(std::initializer_list<const char*> names)
    {
        // Searches from the innermost element outwards and gives up at an SVG element.
        for (int k = m_open.size() - 1; k >= 0 && m_open[k].svg < 0; --k) {
            const QByteArray& name = m_open[k].name;
            for (const char* item : names) {
                if (name == item) {
                    popTo(k);
                    // Returns at once: `name` refers to a stack entry, and popTo() has just
                    // removed it.
                    return;
                }
            }
            // A list inside an item shields it: in "<li><ul><li>" the ul ends the search and the
            // outer li stays open.
            if (isSpecial(name) && name != "address" && name != "div" && name != "p")
                return;
        }
    }

    void closeP()
    {
        // Spares a walk through the stack for each block tag when no p is open.
        if (!m_openNames.contains("p"))
            return;
        for (int k = m_open.size() - 1; k >= 0 && m_open[k].svg < 0; --k) {
            if (m_open[k].name == "p") {
                popTo(k);
                return;
            }
            if (isPScopeEnd(m_open[k].name))
                return;
        }
    }

    // Up to the nearest of `context`, in a table; false outside any table.
    bool popToTable(std::initializer_list<const char*> context)
    {
        if (!m_openNames.contains("table"))
            return false;
        const auto inContext = [&context](const QByteArray& name) {
            for (const char* part : context) {
                if (name == part)
                    return true;
            }
            return false;
        };
        // "table" is in each list passed in, so an inner table's cells do not close anything of
        // the outer one. In "<table><tr><td><b>x<td>" the b and the first td go, and the tr stays.
        while (!m_open.isEmpty() && m_open.last().svg < 0 && !inContext(m_open.last().name))
            pop();
        return true;
    }

    // Closes the element at `index` and everything open inside it.
    void popTo(int index)
    {
        while (m_open.size() > index)
            pop();
    }

    // Answers the new element's index, or -1 once the budget is past
    // whatever the references copy.
    int addSvgElement(const QByteArray& id, const QVector<QByteArray>& references)
    {
        // A running count of elements and references, whether or not an id is found later. It
        // bounds the memory of the list during the walk, before copies are weighed.
        m_counted += 1 + references.size();
        if (m_counted >= m_cap) {
            m_overBudget = true;
            return -1;
        }
        int parent = -1;
        // The nearest open element with a record becomes the parent. HTML elements carry -1 and
        // are passed over, so an outermost svg finds none and stays at the top.
        for (int k = m_open.size() - 1; k >= 0 && parent < 0; --k)
            parent = m_open[k].svg;
        m_svg.append({ parent, references });
        const int index = m_svg.size() - 1;
        // Of several elements with one id, the first keeps it.
        if (!id.isEmpty() && !m_ids.contains(id))
            m_ids.insert(id, index);
        return index;
    }

    // Up to the element's own end tag, which closes it then.
    void skipRawText(const QByteArray& tagName)
    {
        const QByteArray end = "</" + tagName;
        for (qint64 i = m_at;;) {
            const int found = m_text.indexOf("</", int(i));
            if (found < 0) {
                m_at = m_size;
                return;
            }
            if (m_text.mid(found, end.size()).toLower() == end) {
                // Stops on the "<" and not after the tag, so that run() hands it to endTag(),
                // which takes the element off the stack.
                m_at = found;
                return;  // the end tag is read as one
            }
            i = found + 2;
        }
    }

    // A reference, not a copy: the text must outlive the scanner.
    const QByteArray& m_text;
    const qint64 m_size;
    const bool m_xml;
    const int m_maxDepth;
    const qint64 m_cap;
    qint64 m_at = 0;
    QVector<Open> m_open;
    // How many elements of each name are open; a name with none has no entry.
    QHash<QByteArray, int> m_openNames;
    int m_svgOpen = 0;
    QVector<SvgElement> m_svg;
    QHash<QByteArray, int> m_ids;
    // Elements and references so far, compared with m_cap.
    qint64 m_counted = 0;
    bool m_overBudget = false;
    MarkupScan m_result;
};

}  // namespace

MarkupScan MarkupScan::scan(const QByteArray& text, Syntax syntax, int maxDepth, int maxSvgElements)
{
    return Scanner(text, syntax, maxDepth, maxSvgElements).run();
}

bool MarkupScan::looksLikeMarkup(const QByteArray& bytes)
{
    // A bounded look: text with more than 256 bytes of leading blanks is not taken for markup.
    QByteArray text = bytes.left(256);
    // A text of two or four bytes a character, by its mark or its first
    // character: looked at as UTF-8.
    const bool wide = text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF") || text.left(4).contains('\0');
    if (wide) {
        // The codec comes from the byte order mark if there is one. Otherwise a zero first byte
        // means big-endian, as "<" is 00 3C there and 3C 00 in little-endian.
        QTextCodec* codec = QTextCodec::codecForUtfText(text, QTextCodec::codecForName(text.startsWith('\0') ? "UTF-16BE" : "UTF-16LE"));
        text = codec->toUnicode(text).toUtf8();
    }
    int at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'
                                || text[at] == '\f'))
        ++at;
    // Empty or blank text is not markup.
    return at < text.size() && text[at] == '<';
}

// Edits the caller's text in place and returns how many instructions were turned into comments.
// Those taken as CSS are left alone.
int MarkupScan::withoutTransforms(QByteArray& text)
{
    static const QByteArray target("<?xml-stylesheet");
    int turned = 0;
    for (int at = text.indexOf(target); at >= 0; at = text.indexOf(target, at + 1)) {
        const int close = text.indexOf("?>", at + target.size());
        // An instruction that is never closed runs to the end of the text.
        const int end = close < 0 ? text.size() : close + 2;
        const QByteArray pseudo = text.mid(at + target.size(), end - at - target.size());
        // The engine takes a sheet with no type, or text/css, as CSS.
        QByteArray type;
        int named = -1;
        for (int from = pseudo.indexOf("type"); from >= 0 && named < 0; from = pseudo.indexOf("type", from + 1)) {
            // Only a "type" after a blank, or at the very start, is taken as the attribute's name,
            // so the end of a longer name does not match.
            const char before = from > 0 ? pseudo[from - 1] : ' ';
            if (before == ' ' || before == '\t' || before == '\n' || before == '\r')
                named = from;
        }
        if (named >= 0) {
            int quote = named + 4;
            while (quote < pseudo.size() && (pseudo[quote] == ' ' || pseudo[quote] == '=' || pseudo[quote] == '\t'
                                             || pseudo[quote] == '\n' || pseudo[quote] == '\r'))
                ++quote;
            if (quote < pseudo.size() && (pseudo[quote] == '"' || pseudo[quote] == '\'')) {
                const int closing = pseudo.indexOf(pseudo[quote], quote + 1);
                // A length of -1 makes mid() take the rest when the closing quote is absent.
                type = pseudo.mid(quote + 1, closing < 0 ? -1 : closing - quote - 1).trimmed();
            } else {
                type = "?";
            }
        }
        if (type.isEmpty() || type == "text/css")
            continue;
        // "<!--" and "-->" in place of the instruction, blanks between.
        text.replace(at, end - at, "<!--" + QByteArray(end - at - 7, ' ') + "-->");
        // The comment is as long as what it replaces: 4 + (n - 7) + 3 = n bytes, so 40 stay 40 and
        // offsets into the text still hold. The target alone has 16 bytes, so the number of blanks
        // cannot be negative.
        ++turned;
    }
    return turned;
}
