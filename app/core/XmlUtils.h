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

// True when the text is well-formed XML whose elements lie at most
// `maxDepth` deep (the document element is 1). Read with a stream reader,
// which keeps no tree and does not recurse. False otherwise, with the
// reason in `why` when given.
bool xmlNestingWithin(const QByteArray& text, int maxDepth, QString* why = nullptr);
