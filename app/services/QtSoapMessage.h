#pragma once

#include <QByteArray>
#include <QString>

#include "services/QtSoapType.h"

struct XmlBounds;

// A SOAP 1.1 message: the request the client builds (a method element with
// its arguments) or the answer it reads (the method's response element, or
// a fault). Answers are parsed with QtXml; a body that is not a SOAP
// envelope, or that would cost the DOM more than its bounds allow (nesting,
// nodes, attributes), reads as a Client fault.
class QtSoapMessage
{
public:
    enum FaultCode { VersionMismatch, MustUnderstand, Client, Server, Other };

    QtSoapMessage();

    void clear();

    // --- Requests ---
    void setMethod(const QString& name, const QString& namespaceUri);
    const QString& methodName() const { return m_method.name(); }
    const QString& methodNamespace() const { return m_namespace; }
    void addMethodArgument(const QtSoapType& argument);
    const QtSoapType& arguments() const { return m_method; }
    // Replaces the text of a simple argument; false when there is none.
    bool setArgumentValue(const QString& name, const QString& text);
    // The envelope as UTF-8 text, without indentation.
    QByteArray toXmlString() const;

    // --- Answers ---
    // False, with a Client fault, when the text is not a SOAP envelope or
    // lies beyond the bounds (the defaults of XmlBounds without them).
    bool setContent(const QByteArray& xml);
    bool setContent(const QByteArray& xml, const XmlBounds& bounds);
    // The response element as a struct of its members, and its first member.
    const QtSoapType& method() const { return m_method; }
    const QtSoapType& returnValue() const { return m_method.at(0); }

    bool isFault() const { return m_fault; }
    // Other unless the answer or the transport set a fault code.
    FaultCode faultCode() const { return m_faultCode; }
    const QString& faultString() const { return m_faultString; }
    void setFaultCode(FaultCode code);
    void setFaultString(const QString& text);

private:
    QtSoapType m_method;
    QString m_namespace;
    bool m_fault = false;
    FaultCode m_faultCode = Other;
    QString m_faultString;
};
