#pragma once

class QDomElement;
class QString;

// Case-insensitive look-ups for the readers of our XML files.

// The value of the element's attribute whose name equals `name` ignoring
// case. The DOM does not keep attribute order, so when several spellings
// are present the exact one wins, then the first in code-point order.
bool domAttributeNoCase(const QDomElement& element, const QString& name, QString& value);

// The element's tag name equals `name` ignoring case.
bool tagNameEqualsNoCase(const QDomElement& element, const QString& name);
