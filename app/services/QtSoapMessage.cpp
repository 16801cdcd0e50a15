/*
 * Builds the XML of a SOAP request and reads the XML of an answer into the same kind of object.
 * For a request, setMethod comes first, arguments are added to it, and toXmlString writes the
 * envelope around them. For an answer, setContent starts from an empty message and ends with
 * either the response element as a struct or a fault. Both directions share m_method and
 * m_namespace, and a fault is marked by m_fault beside its code and text.
 */
#include "services/QtSoapMessage.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>

#include "core/XmlUtils.h"
#include "services/SoapNamespaces.h"

namespace {

QDomElement childNamed(const QDomElement& parent, const QString& ns, const QString& name)
{
    // Looks at direct children only and gives a null element when none matches. It relies on a
    // document parsed with namespaces, as localName() is empty otherwise.
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.namespaceURI() == ns && child.localName() == name)
            return child;
    }
    return QDomElement();
}

QtSoapMessage::FaultCode faultCodeOf(const QString& text)
{
    // Takes what follows the last colon, then what precedes the first dot:
    // "SOAP-ENV:Client.Authentication" gives "Client". The comparisons below are case-sensitive.
    const QString local = text.section(QLatin1Char(':'), -1).section(QLatin1Char('.'), 0, 0).trimmed();
    if (local == QLatin1String("VersionMismatch"))
        return QtSoapMessage::VersionMismatch;
    if (local == QLatin1String("MustUnderstand"))
        return QtSoapMessage::MustUnderstand;
    if (local == QLatin1String("Client"))
        return QtSoapMessage::Client;
    if (local == QLatin1String("Server"))
        return QtSoapMessage::Server;
    return QtSoapMessage::Other;
}

}  // namespace

QtSoapMessage::QtSoapMessage()
{
    clear();
}

void QtSoapMessage::clear()
{
    // An empty struct, not a default value: append ignores items on an invalid one.
    m_method = QtSoapType::structure(QString());
    m_namespace.clear();
    m_fault = false;
    m_faultCode = Other;
    m_faultString.clear();
}

void QtSoapMessage::setMethod(const QString& name, const QString& namespaceUri)
{
    // Starts a new struct, so arguments added before this call are lost.
    m_method = QtSoapType::structure(name);
    m_namespace = namespaceUri;
}

void QtSoapMessage::addMethodArgument(const QtSoapType& argument)
{
    m_method.append(argument);
}

bool QtSoapMessage::setArgumentValue(const QString& name, const QString& text)
{
    QtSoapType* argument = m_method.find(name);
    // Structs and arrays are refused. The declared type stays as it was, and the new text is not
    // checked against it.
    if (!argument || argument->kind() != QtSoapType::Simple)
        return false;
    argument->setValue(text);
    return true;
}

QByteArray QtSoapMessage::toXmlString() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(false);
    writer.writeStartDocument();
    // Declared before any element is open, these land on Envelope. The prefixes must stay as they
    // are, because QtSoapType::write puts "xsd:" and "SOAP-ENC:" into attribute values as plain
    // text.
    writer.writeNamespace(SoapNamespaces::envelope(), QStringLiteral("SOAP-ENV"));
    writer.writeNamespace(SoapNamespaces::encoding(), QStringLiteral("SOAP-ENC"));
    writer.writeNamespace(SoapNamespaces::schemaInstance(), QStringLiteral("xsi"));
    writer.writeNamespace(SoapNamespaces::schema(), QStringLiteral("xsd"));
    writer.writeStartElement(SoapNamespaces::envelope(), QStringLiteral("Envelope"));
    writer.writeAttribute(SoapNamespaces::envelope(), QStringLiteral("encodingStyle"), SoapNamespaces::encoding());
    writer.writeStartElement(SoapNamespaces::envelope(), QStringLiteral("Body"));
    writer.writeNamespace(m_namespace, QStringLiteral("ns1"));
    writer.writeStartElement(m_namespace, m_method.name());
    // Arguments carry no namespace.
    for (int i = 0; i < m_method.count(); ++i)
        m_method.at(i).write(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

bool QtSoapMessage::setContent(const QByteArray& xml)
{
    return setContent(xml, XmlBounds());
}

bool QtSoapMessage::setContent(const QByteArray& xml, const XmlBounds& bounds)
{
    clear();
    QDomDocument document;
    QString text;
    QString why;
    // The bounds are applied before the DOM is built, since building it is the cost they limit.
    // The true argument turns on namespace processing, which the lookups below need.
    if (!xmlAnswerText(xml, bounds, text, &why) || !document.setContent(text, true, &why)) {
        setFaultCode(Client);
        setFaultString(QStringLiteral("Invalid SOAP answer: %1").arg(why));
        return false;
    }
    const QDomElement envelope = document.documentElement();
    const QDomElement body = childNamed(envelope, SoapNamespaces::envelope(), QStringLiteral("Body"));
    if (envelope.namespaceURI() != SoapNamespaces::envelope() || envelope.localName() != QLatin1String("Envelope")
        || body.isNull()) {
        setFaultCode(Client);
        setFaultString(QStringLiteral("Invalid SOAP answer: no SOAP envelope and body"));
        return false;
    }
    const QDomElement fault = childNamed(body, SoapNamespaces::envelope(), QStringLiteral("Fault"));
    if (!fault.isNull()) {
        // A well-formed fault returns true: the result says the answer was readable, so callers
        // must ask isFault() as well.
        m_fault = true;
        m_faultCode = faultCodeOf(fault.firstChildElement(QStringLiteral("faultcode")).text());
        m_faultString = fault.firstChildElement(QStringLiteral("faultstring")).text();
        return true;
    }
    // Only the first element of the body is read. It comes out invalid when anything in it is
    // nested beyond QtSoapType::MaxDepth.
    const QDomElement response = body.firstChildElement();
    QtSoapType method = QtSoapType::fromElement(response);
    if (response.isNull() || !method.isValid()) {
        setFaultCode(Client);
        setFaultString(QStringLiteral("Invalid SOAP answer: no readable method element"));
        return false;
    }
    if (method.kind() == QtSoapType::Simple) {
        // A response element without members.
        method = QtSoapType::structure(method.name());
    }
    m_method = method;
    m_namespace = response.namespaceURI();
    return true;
}

void QtSoapMessage::setFaultCode(FaultCode code)
{
    // Either setter marks the message as a fault, even with the code Other or an empty text.
    m_fault = true;
    m_faultCode = code;
}

void QtSoapMessage::setFaultString(const QString& text)
{
    m_fault = true;
    m_faultString = text;
}
