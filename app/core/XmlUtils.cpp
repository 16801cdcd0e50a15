#include "core/XmlUtils.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QString>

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
