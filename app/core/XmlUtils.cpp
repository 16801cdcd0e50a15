#include "core/XmlUtils.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QString>
#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <cstring>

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

namespace {

template <typename Text>
bool nestingWithin(const Text& text, int maxDepth, QString* why)
{
    QXmlStreamReader reader(text);
    // Prefixes are the DOM reader's concern; this pass only counts.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // The reader would expand every reference anew, and how deep an
            // entity's elements lie cannot be told without expanding it: a
            // few kilobytes of references make gigabytes of text.
            if (!reader.entityDeclarations().isEmpty()) {
                if (why)
                    *why = QStringLiteral("a document type that declares entities");
                return false;
            }
            break;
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

inline ushort code(char c)
{
    return uchar(c);
}

inline ushort code(QChar c)
{
    return c.unicode();
}

bool isXmlSpace(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Counts what the markup would make, one pass over the characters: QChars,
// or bytes of an encoding that writes markup as ASCII does.
template <typename Char>
class MarkupScan
{
public:
    MarkupScan(const Char* begin, const Char* end, const XmlBounds& bounds)
        : m_at(begin), m_end(end), m_bounds(bounds)
    {
    }

    bool run(QString* why)
    {
        while (m_at < m_end && m_problem.isEmpty()) {
            if (code(*m_at) != '<')
                text();
            else if (startsWith("<!--"))
                skipPast(4, "-->");
            else if (startsWith("<![CDATA["))
                skipPast(9, "]]>");
            else if (startsWith("<?"))
                skipPast(2, "?>");
            else if (startsWith("<!"))
                declaration();
            else if (startsWith("</"))
                skipPast(2, ">", false);
            else
                startTag();
        }
        if (why)
            *why = m_problem;
        return m_problem.isEmpty();
    }

private:
    bool startsWith(const char* markup) const
    {
        const Char* at = m_at;
        for (; *markup; ++markup, ++at) {
            if (at == m_end || code(*at) != ushort(*markup))
                return false;
        }
        return true;
    }

    void node()
    {
        if (++m_nodes > m_bounds.maxNodes)
            m_problem = QStringLiteral("more than %1 elements and other nodes").arg(m_bounds.maxNodes);
    }

    void attribute(int& ofElement)
    {
        if (++ofElement > maxXmlAttributesPerElement)
            m_problem = QStringLiteral("more than %1 attributes on one element").arg(maxXmlAttributesPerElement);
        else if (++m_attributes > m_bounds.maxAttributes)
            m_problem = QStringLiteral("more than %1 attributes").arg(m_bounds.maxAttributes);
    }

    // Whitespace alone makes no node of the DOM.
    void text()
    {
        bool blank = true;
        for (; m_at < m_end && code(*m_at) != '<'; ++m_at)
            blank = blank && isXmlSpace(code(*m_at));
        if (!blank)
            node();
    }

    void skipPast(int opening, const char* closing, bool isNode = true)
    {
        if (isNode)
            node();
        m_at += opening;
        while (m_at < m_end && !startsWith(closing))
            ++m_at;
        m_at = qMin(m_end, m_at + int(qstrlen(closing)));
    }

    // Whether `c` opens, lies in or closes a quoted value; `quote` is the
    // quote character of the value being read, 0 outside one.
    static bool quoted(ushort c, ushort& quote)
    {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            return true;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            return true;
        }
        return false;
    }

    // <!DOCTYPE ...>: an internal subset is where entities are declared.
    // Allowed, its declarations are scanned as markup of their own.
    void declaration()
    {
        ushort quote = 0;
        for (m_at += 2; m_at < m_end; ++m_at) {
            const ushort c = code(*m_at);
            if (quoted(c, quote))
                continue;
            if (c == '[' && !m_bounds.internalSubsetAllowed) {
                m_problem = QStringLiteral("a document type with declarations");
                return;
            } else if (c == '>') {
                ++m_at;
                return;
            }
        }
    }

    // Each attribute has one '=' outside the quoted values.
    void startTag()
    {
        node();
        int attributes = 0;
        ushort quote = 0;
        for (++m_at; m_at < m_end && m_problem.isEmpty(); ++m_at) {
            const ushort c = code(*m_at);
            if (quoted(c, quote))
                continue;
            if (c == '=') {
                attribute(attributes);
            } else if (c == '>') {
                ++m_at;
                return;
            }
        }
    }

    const Char* m_at;
    const Char* const m_end;
    const XmlBounds& m_bounds;
    qint64 m_nodes = 0;
    qint64 m_attributes = 0;
    QString m_problem;
};

// Without a byte-order mark, a document in UTF-16 or UTF-32 still starts
// with '<' in one of these layouts.
QTextCodec* codecByLayout(const QByteArray& bytes)
{
    static const struct {
        const char* start;
        int length;
        const char* codec;
    } layouts[] = {
        { "\0\0\0<", 4, "UTF-32BE" }, { "<\0\0\0", 4, "UTF-32LE" }, { "\0<", 2, "UTF-16BE" }, { "<\0", 2, "UTF-16LE" },
    };
    for (const auto& layout : layouts) {
        if (bytes.size() >= layout.length && memcmp(bytes.constData(), layout.start, size_t(layout.length)) == 0)
            return QTextCodec::codecForName(layout.codec);
    }
    return nullptr;
}

// The encoding an XML declaration at the start of the text names; empty
// when it names none.
QString declaredEncoding(const QString& start)
{
    if (!start.startsWith(QLatin1String("<?xml")))
        return QString();
    const int end = start.indexOf(QLatin1String("?>"));
    if (end < 0)
        return QString();
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    return encoding.match(start.left(end)).captured(2);
}

// Within how many bytes an XML declaration has ended.
constexpr int declarationBytes = 1024;

// The codec by a byte-order mark or by the layout of the first characters.
QTextCodec* codecByBytes(const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, nullptr);
    return codec ? codec : codecByLayout(bytes);
}

// The codec an XML reader takes the bytes in; null for UTF-8.
QTextCodec* xmlCodec(const QByteArray& bytes)
{
    if (QTextCodec* codec = codecByBytes(bytes))
        return codec;
    const QString name = declaredEncoding(QString::fromLatin1(bytes.left(declarationBytes)));
    return name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
}

// Encodings in which the byte of an ASCII character is that character and
// is part of no other: their bytes can be scanned as they are.
bool asciiTransparent(const QTextCodec* codec)
{
    enum { UsAscii = 3, Latin1 = 4, Utf8 = 106 };
    return !codec || codec->mibEnum() == Utf8 || codec->mibEnum() == UsAscii || codec->mibEnum() == Latin1;
}

// The encodings answers are taken in. Others are refused, not decoded:
// several write markup in ways no scan of the bytes sees (UTF-7 writes '<'
// as "+ADw-", ISO-2022-JP has two-byte characters that begin with '"'),
// and the services answer in UTF-8.
bool answerEncoding(const QTextCodec* codec)
{
    enum { Utf16BE = 1013, Utf16LE = 1014, Utf16 = 1015 };
    return asciiTransparent(codec) || codec->mibEnum() == Utf16BE || codec->mibEnum() == Utf16LE
           || codec->mibEnum() == Utf16;
}

QString decoded(QTextCodec* codec, const QByteArray& bytes)
{
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    QString text = codec->toUnicode(bytes);
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    return text;
}

bool refuse(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

QString notOurs(const QString& encoding)
{
    return QStringLiteral("an answer in %1, not in UTF-8, UTF-16 or ISO-8859-1").arg(encoding);
}

} // namespace

QString xmlText(const QByteArray& bytes)
{
    return decoded(xmlCodec(bytes), bytes);
}

bool xmlCostWithin(const QString& text, const XmlBounds& bounds, QString* why)
{
    return MarkupScan<QChar>(text.constData(), text.constData() + text.size(), bounds).run(why);
}

bool xmlCostWithin(const QByteArray& bytes, const XmlBounds& bounds, QString* why)
{
    // Answers are large and nearly always UTF-8: they are not copied to be
    // scanned.
    if (asciiTransparent(xmlCodec(bytes)))
        return MarkupScan<char>(bytes.constData(), bytes.constData() + bytes.size(), bounds).run(why);
    return xmlCostWithin(xmlText(bytes), bounds, why);
}

bool xmlWithinBounds(const QString& text, const XmlBounds& bounds, QString* why)
{
    return xmlCostWithin(text, bounds, why) && nestingWithin(text, bounds.maxDepth, why);
}

bool xmlWithinBounds(const QByteArray& bytes, const XmlBounds& bounds, QString* why)
{
    return xmlCostWithin(bytes, bounds, why) && nestingWithin(bytes, bounds.maxDepth, why);
}

bool xmlAnswerText(const QByteArray& bytes, const XmlBounds& bounds, QString& text, QString* why)
{
    text.clear();
    // The encoding the bytes show and the one the declaration names both
    // have to be one of ours: a reader may follow either.
    QTextCodec* codec = codecByBytes(bytes);
    QString head = codec ? codec->toUnicode(bytes.left(declarationBytes))
                         : QString::fromLatin1(bytes.left(declarationBytes));
    if (head.startsWith(QChar(QChar::ByteOrderMark)))
        head.remove(0, 1);
    const QString declared = declaredEncoding(head);
    if (!declared.isEmpty()) {
        QTextCodec* named = QTextCodec::codecForName(declared.toLatin1());
        if (!named)
            return refuse(why, QStringLiteral("an answer in the unknown encoding %1").arg(declared));
        if (!answerEncoding(named))
            return refuse(why, notOurs(declared));
        if (!codec)
            codec = named;
    }
    if (!answerEncoding(codec))
        return refuse(why, notOurs(QString::fromLatin1(codec->name())));
    // A flood of markup is refused before a copy is made of it.
    if (asciiTransparent(codec)
        && !MarkupScan<char>(bytes.constData(), bytes.constData() + bytes.size(), bounds).run(why))
        return false;
    QString characters = decoded(codec, bytes);
    if (!xmlWithinBounds(characters, bounds, why))
        return false;
    text = std::move(characters);
    return true;
}

bool xmlNestingWithin(const QByteArray& text, int maxDepth, QString* why)
{
    return nestingWithin(text, maxDepth, why);
}

bool xmlNestingWithin(const QString& text, int maxDepth, QString* why)
{
    return nestingWithin(text, maxDepth, why);
}
