#pragma once

#include <QString>

#include <vector>

class QDomElement;
class QXmlStreamWriter;

// One value of a SOAP 1.1 rpc/encoded message: a simple XML Schema value
// (string, int, boolean), a struct of named members or a SOAP-encoded array.
// Reading a member that is not there gives an invalid value, so that a
// parser can walk an answer and test each step with isValid().
class QtSoapType
{
public:
    enum Kind { Invalid, Simple, Struct, Array };

    QtSoapType() = default;

    static QtSoapType string(const QString& name, const QString& value);
    static QtSoapType integer(const QString& name, int value);
    static QtSoapType boolean(const QString& name, bool value);
    static QtSoapType structure(const QString& name);
    // `itemType` is the XML Schema type of the items ("int", "string").
    static QtSoapType array(const QString& name, const QString& itemType);

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Invalid; }
    const QString& name() const { return m_name; }
    // The local part of the xsi:type ("string", "int", "Array", ...).
    const QString& typeName() const { return m_type; }

    // Simple values. The typed readers refuse text of another type.
    QString toString() const { return m_text; }
    bool toInt(int& value) const;
    bool toBool(bool& value) const;
    void setValue(const QString& text) { m_text = text; }

    // Members of a struct or items of an array, in document order.
    int count() const { return static_cast<int>(m_items.size()); }
    const QtSoapType& at(int index) const;
    // The first member of that name; an invalid value when there is none.
    const QtSoapType& operator[](const QString& name) const;
    QtSoapType* find(const QString& name);
    void append(const QtSoapType& item);

    void write(QXmlStreamWriter& writer) const;
    // Items nested deeper than this are read as invalid values.
    static constexpr int MaxDepth = 32;
    static QtSoapType fromElement(const QDomElement& element, int depth = 0);

private:
    static const QtSoapType& invalid();

    Kind m_kind = Invalid;
    QString m_name;
    QString m_type;
    QString m_itemType;
    QString m_text;
    std::vector<QtSoapType> m_items;
};
