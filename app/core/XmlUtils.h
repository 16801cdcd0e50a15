#pragma once

class QByteArray;
class QDomElement;
class QString;

// Case-insensitive look-ups for the readers of our XML files.

// The value of the element's attribute whose name equals `name` ignoring
// case. The DOM does not keep attribute order, so when several spellings
// are present the exact one wins, then the first in code-point order.
bool domAttributeNoCase(const QDomElement& element, const QString& name, QString& value);

// The element's tag name equals `name` ignoring case.
bool tagNameEqualsNoCase(const QDomElement& element, const QString& name);

// Deepest element nesting that texts from outside may have before a DOM is
// built of them: the DOM builder recurses once per level and a few kilobytes
// of nested elements would exhaust the stack.
constexpr int maxXmlNesting = 256;

// What turning a text from outside into a DOM may cost. The DOM builder
// spends some hundred bytes and several microseconds on every node and
// attribute, so a flat text of tiny elements costs it far more than its
// size suggests: 63 MB of <a/> held it for minutes and took gigabytes. The
// largest answers we read (a result page of a few hundred entries of 19
// members, a content list of a few hundred contents with their cover
// addresses, an update manifest of a few thousand files) stay below 15,000
// of either; the defaults leave a wide margin above that.
constexpr int defaultMaxXmlNodes = 50000;
constexpr int defaultMaxXmlAttributes = 50000;
// Stream readers compare each attribute of an element with the ones before
// it, so the attributes of one element are bounded on their own.
constexpr int maxXmlAttributesPerElement = 256;

struct XmlBounds {
    int maxDepth = maxXmlNesting;
    // Elements, texts, comments and processing instructions together.
    int maxNodes = defaultMaxXmlNodes;
    // Namespace declarations included.
    int maxAttributes = defaultMaxXmlAttributes;
    // Whether a document type may declare entities of its own. The DOM
    // builder expands each reference anew: a few kilobytes of them make
    // gigabytes of text.
    bool internalSubsetAllowed = false;
};

// The characters of XML bytes as an XML reader takes them: by the
// byte-order mark or the layout of the first characters, else by the
// encoding the XML declaration names, else UTF-8.
QString xmlText(const QByteArray& bytes);

// A scan of the markup that neither parses nor builds anything: true when
// the text holds at most the bounds' nodes and attributes, no element with
// more than maxXmlAttributesPerElement attributes and, unless the bounds
// allow one, no document type with declarations of its own. Says nothing
// of whether the text is well-formed. False otherwise, with the reason in
// `why` when given. Bytes are scanned in the encoding xmlText reads them in.
bool xmlCostWithin(const QString& text, const XmlBounds& bounds, QString* why = nullptr);
bool xmlCostWithin(const QByteArray& bytes, const XmlBounds& bounds, QString* why = nullptr);

// xmlCostWithin, then xmlNestingWithin with the bounds' depth: what a text
// from outside passes before a DOM is built of it.
bool xmlWithinBounds(const QString& text, const XmlBounds& bounds, QString* why = nullptr);
bool xmlWithinBounds(const QByteArray& bytes, const XmlBounds& bounds, QString* why = nullptr);

// An answer from the network as the characters a DOM is to be built of:
// decoded once, as xmlText does, then checked with xmlWithinBounds. The DOM
// is built of `text`, never of the bytes, so that its builder reads what was
// counted instead of decoding the bytes again by rules of its own. Answers
// are UTF-8, UTF-16, ISO-8859-1 or US-ASCII, both by their bytes and by what
// their declaration names; any other encoding is refused. False, with the
// reason in `why` when given and `text` left empty, otherwise.
bool xmlAnswerText(const QByteArray& bytes, const XmlBounds& bounds, QString& text, QString* why = nullptr);

// True when the text is well-formed XML whose elements lie at most
// `maxDepth` deep (the document element is 1) and whose document type
// declares no entities, which are never expanded to be measured. Read with
// a stream reader, which keeps no tree and does not recurse. False
// otherwise, with the reason in `why` when given.
bool xmlNestingWithin(const QByteArray& text, int maxDepth, QString* why = nullptr);
bool xmlNestingWithin(const QString& text, int maxDepth, QString* why = nullptr);
