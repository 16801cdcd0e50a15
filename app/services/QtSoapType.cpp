/*
 * Holds one SOAP value as a tree and converts it to and from XML. The factories build values for a
 * request, append nests them, and write emits them recursively; fromElement does the reverse for
 * an answer. The kind decides which parts count: text for simple values, items for structs and
 * arrays. Lookups that fail return a shared invalid value instead of an error, so chained reads
 * need only one test at the end.
 */
#include "services/QtSoapType.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include "services/SoapNamespaces.h"

namespace {

QString localName(const QString& qualified)
{
    // "xsd:int" gives "int"; a name without a colon comes back whole.
    const int colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

QString elementName(const QDomElement& element)
{
    // The DOM leaves localName() empty for elements parsed without namespaces, so the prefix is
    // then cut from the tag name.
    return element.localName().isEmpty() ? localName(element.tagName()) : element.localName();
}

}  // namespace

QtSoapType QtSoapType::string(const QString& name, const QString& value)
{
    QtSoapType type;
    type.m_kind = Simple;
    type.m_name = name;
    type.m_type = QStringLiteral("string");
    type.m_text = value;
    return type;
}

QtSoapType QtSoapType::integer(const QString& name, int value)
{
    QtSoapType type = string(name, QString::number(value));
    type.m_type = QStringLiteral("int");
    return type;
}

QtSoapType QtSoapType::boolean(const QString& name, bool value)
{
    QtSoapType type = string(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    type.m_type = QStringLiteral("boolean");
    return type;
}

QtSoapType QtSoapType::structure(const QString& name)
{
    QtSoapType type;
    type.m_kind = Struct;
    type.m_name = name;
    type.m_type = QStringLiteral("Struct");
    return type;
}

QtSoapType QtSoapType::array(const QString& name, const QString& itemType)
{
    QtSoapType type;
    type.m_kind = Array;
    type.m_name = name;
    type.m_type = QStringLiteral("Array");
    type.m_itemType = itemType;
    return type;
}

bool QtSoapType::toInt(int& value) const
{
    // Goes by the text, not by the declared type. " 42 " gives 42, while "4x" and 3000000000,
    // which overflows int, fail and leave value untouched.
    if (m_kind != Simple)
        return false;
    bool ok = false;
    const int parsed = m_text.trimmed().toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

bool QtSoapType::toBool(bool& value) const
{
    if (m_kind != Simple)
        return false;
    // Only these four spellings count, in lower case; "TRUE" fails and leaves value untouched.
    const QString text = m_text.trimmed();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

const QtSoapType& QtSoapType::invalid()
{
    // One static object, so the references handed out by at() and operator[] stay valid after a
    // failed lookup.
    static const QtSoapType none;
    return none;
}

const QtSoapType& QtSoapType::at(int index) const
{
    if (index < 0 || index >= count())
        return invalid();
    return m_items[static_cast<size_t>(index)];
}

const QtSoapType& QtSoapType::operator[](const QString& name) const
{
    if (m_kind != Struct && m_kind != Array)
        return invalid();
    for (const QtSoapType& item : m_items) {
        if (item.m_name == name)
            return item;
    }
    return invalid();
}

QtSoapType* QtSoapType::find(const QString& name)
{
    // The pointer leads into m_items: a later append may move the items and leave it dangling, so
    // use it at once.
    for (QtSoapType& item : m_items) {
        if (item.m_name == name)
            return &item;
    }
    return nullptr;
}

void QtSoapType::append(const QtSoapType& item)
{
    // On a simple or invalid value the item is dropped without notice.
    if (m_kind == Struct || m_kind == Array)
        m_items.push_back(item);
}

void QtSoapType::write(QXmlStreamWriter& writer) const
{
    if (m_kind == Invalid)
        return;
    writer.writeStartElement(m_name);
    switch (m_kind) {
    case Simple:
        writer.writeAttribute(SoapNamespaces::schemaInstance(), QStringLiteral("type"),
                              QStringLiteral("xsd:") + m_type);
        writer.writeCharacters(m_text);
        break;
    case Struct:
        for (const QtSoapType& item : m_items)
            item.write(writer);
        break;
    case Array:
        writer.writeAttribute(SoapNamespaces::schemaInstance(), QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
        // Three items of type "int" give "xsd:int[3]". The count is taken from the items present,
        // but their own types are not compared with m_itemType.
        writer.writeAttribute(SoapNamespaces::encoding(), QStringLiteral("arrayType"),
                              QStringLiteral("xsd:%1[%2]").arg(m_itemType).arg(count()));
        for (const QtSoapType& item : m_items)
            item.write(writer);
        break;
    case Invalid:
        break;
    }
    writer.writeEndElement();
}

QtSoapType QtSoapType::fromElement(const QDomElement& element, int depth)
{
    // The outermost element has depth 0, so depth 32 is still read and 33 is not. This also bounds
    // the recursion.
    if (element.isNull() || depth > MaxDepth)
        return QtSoapType();
    const QString xsiType = element.attributeNS(SoapNamespaces::schemaInstance(), QStringLiteral("type"));
    // Either mark is enough. It keeps an array without items an Array; by its missing children
    // alone it would read as a simple value.
    const bool array = localName(xsiType) == QLatin1String("Array")
                       || element.hasAttributeNS(SoapNamespaces::encoding(), QStringLiteral("arrayType"));
    const QDomElement first = element.firstChildElement();
    QtSoapType type;
    type.m_name = elementName(element);
    type.m_type = localName(xsiType);
    if (array || !first.isNull()) {
        type.m_kind = array ? Array : Struct;
        for (QDomElement child = first; !child.isNull(); child = child.nextSiblingElement()) {
            QtSoapType item = fromElement(child, depth + 1);
            // One unreadable child makes its parent invalid, and so on up to the top: a tree
            // nested too deeply is refused whole, not returned with gaps.
            if (!item.isValid())
                return QtSoapType();
            type.m_items.push_back(std::move(item));
        }
        return type;
    }
    // An element without child elements is simple even when empty; its text is then empty but the
    // value is valid.
    type.m_kind = Simple;
    type.m_text = element.text();
    return type;
}
