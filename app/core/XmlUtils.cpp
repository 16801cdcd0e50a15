#include "core/XmlUtils.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QString>
#include <QXmlStreamReader>

bool domAttributeNoCase(const QDomElement& element, const QString& name, QString& value)
{
    if (element.isNull())
        return false;
    if (element.hasAttribute(name)) {
        value = element.attribute(name);
        return true;
    }
    const QDomNamedNodeMap attributes = element.attributes();
    QString chosen;
    bool found = false;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const QString attributeName = attribute.name();
        if (attributeName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found || attributeName < chosen) {
            chosen = attributeName;
            value = attribute.value();
            found = true;
        }
    }
    return found;
}

bool tagNameEqualsNoCase(const QDomElement& element, const QString& name)
{
    return !element.isNull() && element.tagName().compare(name, Qt::CaseInsensitive) == 0;
}

bool xmlNestingWithin(const QByteArray& text, int maxDepth, QString* why)
{
    QXmlStreamReader reader(text);
    // Prefixes are the DOM reader's concern; this pass only counts.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) {
                if (why)
                    *why = QStringLiteral("elements nested deeper than %1 levels").arg(maxDepth);
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        // Whatever the DOM reader would make of the rest, this one could not
        // count it.
        if (why)
            *why = QStringLiteral("%1 at line %2, column %3")
                       .arg(reader.errorString())
                       .arg(reader.lineNumber())
                       .arg(reader.columnNumber());
        return false;
    }
    return true;
}
