#include "services/PageContentReply.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <QThreadPool>

#include <limits>
#include <memory>
#include <new>

#include "log/AppLog.h"
#include "platform/WindowTurns.h"
#include "platform/WindowWatch.h"
#include "services/DataPictures.h"
#include "services/ImageHeader.h"
#include "services/MarkupScan.h"
#include "services/PagePictureBudget.h"

namespace {

// What an answer that passes as it comes may hold for the engine; the
// transfer waits while that much is waiting here and in the transfer.
constexpr qint64 kPassingBytes = 64 * 1024;

// A picture's size comes within its first bytes; past these it is not
// looked for (each look reads the held bytes again).
constexpr int kPictureHeaderBytes = 4 * 1024 * 1024;

AppLogger* log()
{
    return AppLog::instance()->network();
}

QByteArray mimeType(const QByteArray& contentType)
{
    return contentType.split(';').first().trimmed().toLower();
}

QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (parameter.toLower().startsWith("charset="))
            return parameter.mid(8).trimmed().replace('"', "").replace('\'', "");
    }
    return QByteArray();
}

enum class Kind { Markup, StyleSheet, Sniffed, Script, Other };

// What the engine may parse as markup: named so, or named nothing useful
// (then the engine sniffs, and so do we).
Kind kindOf(const QByteArray& mime)
{
    if (mime == "text/html" || mime == "application/xhtml+xml" || mime == "image/svg+xml" || mime == "text/xml"
        || mime == "application/xml" || mime.endsWith("+xml"))
        return Kind::Markup;
    if (mime == "text/css")
        return Kind::StyleSheet;
    // Shown, if ever, as text: never parsed as a document.
    if (mime.endsWith("javascript") || mime.endsWith("ecmascript") || mime == "application/json")
        return Kind::Script;
    if (mime.isEmpty() || mime == "application/octet-stream" || mime == "text/plain" || mime == "unknown/unknown"
        || mime == "application/unknown" || mime == "*/*")
        return Kind::Sniffed;
    return Kind::Other;
}

MarkupScan::Syntax syntaxOf(const QByteArray& mime, const QString& path, const QByteArray& text)
{
    if (mime == "text/html")
        return MarkupScan::Html;
    // The engine takes any XML type for XML (text/xsl among them).
    if (kindOf(mime) == Kind::Markup || mime.contains("xml") || mime.contains("xsl"))
        return MarkupScan::Xml;
    const QString lower = path.toLower();
    for (const char* extension : { ".svg", ".svgz", ".xml", ".xhtml", ".xht" }) {
        if (lower.endsWith(QLatin1String(extension)))
            return MarkupScan::Xml;
    }
    return text.trimmed().startsWith("<?xml") ? MarkupScan::Xml : MarkupScan::Html;
}

// The codec of a text whose encoding does not keep ASCII as ASCII (UTF-16,
// UTF-32, EBCDIC, ...), by its content type or its first bytes; null for
// the others, which the scan reads as they are.
QTextCodec* wideCodec(const QByteArray& charset, const QByteArray& text)
{
    QTextCodec* codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset);
    if (!codec) {
        if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF") || text.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
            codec = QTextCodec::codecForUtfText(text);
        else if (text.startsWith(QByteArray("<\0", 2)))
            codec = QTextCodec::codecForName("UTF-16LE");
        else if (text.startsWith(QByteArray("\0<", 2)))
            codec = QTextCodec::codecForName("UTF-16BE");
    }
    if (!codec)
        return nullptr;
    const QString probe = QStringLiteral("<a href='#'>");
    return codec->fromUnicode(probe) == probe.toLatin1() ? nullptr : codec;
}

}  // namespace

PageContentReply::PageContentReply(QNetworkReply* inner, const PageLimits& limits,
                                   std::shared_ptr<PagePictureBudget> pictures, QObject* parent)
    : BufferedReply(parent), m_inner(inner), m_limits(limits), m_pictures(std::move(pictures))
{
    // Not a child: the manager deletes every reply it finds among its
    // children's children when it goes, and this one deletes `inner`.
    inner->setParent(nullptr);
    inner->setReadBufferSize(kPassingBytes);
    setRequest(inner->request());
    setUrl(inner->url());
    setOperation(inner->operation());
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    connect(inner, &QNetworkReply::metaDataChanged, this, &PageContentReply::takeHeaders);
    connect(inner, &QNetworkReply::readyRead, this, &PageContentReply::takeBody);
    connect(inner, &QNetworkReply::finished, this, &PageContentReply::innerFinished);
    connect(inner, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
}

PageContentReply::~PageContentReply()
{
    if (m_inner) {
        m_inner->disconnect(this);
        m_inner->abort();
        m_inner->deleteLater();
    }
}

void PageContentReply::bufferRead()
{
    // More of a passing answer once the engine has taken this, from the
    // event loop (never inside the engine's read).
    if (m_mode == Passing && m_inner && m_buffer.size() < kPassingBytes / 2 && m_inner->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, "takeBody", Qt::QueuedConnection);
}

void PageContentReply::abort()
{
    if (m_ended)
        return;
    m_buffer.clear();
    m_held.clear();
    if (m_inner) {
        m_inner->disconnect(this);
        m_inner->abort();
    }
    QNetworkReply::close();
    finish(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void PageContentReply::close()
{
    abort();
}

void PageContentReply::takeHeaders()
{
    if (m_ended || !m_inner)
        return;
    if (WindowTurns::putOff(this, [this] { takeHeaders(); }))
        return;
    m_headersTaken = true;
    for (const QByteArray& name : m_inner->rawHeaderList())
        setRawHeader(name, m_inner->rawHeader(name));
    for (QNetworkRequest::Attribute attribute :
         { QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
           QNetworkRequest::RedirectionTargetAttribute }) {
        const QVariant value = m_inner->attribute(attribute);
        if (value.isValid())
            setAttribute(attribute, value);
    }
    decide();
}

void PageContentReply::takeBody()
{
    if (m_ended || !m_inner)
        return;
    if (WindowTurns::putOff(this, [this] { takeBody(); }))
        return;
    if (m_mode == Passing) {
        if (m_buffer.size() < kPassingBytes)
            deliver(m_inner->read(kPassingBytes - m_buffer.size()));
        return;
    }
    const QByteArray arrived = m_inner->readAll();
    if (arrived.isEmpty())
        return;
    m_held += arrived;
    decide();
}

// What the body is, once the headers and its first bytes are known: a
// picture by its signature whatever its type (the engine decodes by it),
// else markup by its type or, untyped, by its first character.
void PageContentReply::decide()
{
    if (m_ended || !m_headersTaken || m_held.isEmpty())
        return;
    if (m_mode == Undecided)
        m_mode = Picture;
    if (m_mode == Picture)
        checkPicture(false);
}

void PageContentReply::notPicture(bool atEnd)
{
    // What the engine may take for a document is checked as one, whatever
    // its type says.
    const Kind kind = kindOf(mimeType(rawHeader("Content-Type")));
    if (kind == Kind::Markup || kind == Kind::StyleSheet
        || (kind != Kind::Script && MarkupScan::looksLikeMarkup(m_held))) {
        m_mode = Markup;
        return;
    }
    if (kind != Kind::Script && m_held.trimmed().isEmpty() && !atEnd)
        return;  // only blanks so far
    m_mode = Passing;
    const QByteArray held = std::move(m_held);
    m_held.clear();
    deliver(held);
}

void PageContentReply::checkPicture(bool atEnd)
{
    const ImageHeader header = ImageHeader::read(m_held);
    switch (header.status) {
    case ImageHeader::NeedMore:
        // Too short for any picture: nothing the engine could decode.
        if (atEnd && m_held.size() < 12) {
            notPicture(atEnd);
            return;
        }
        if (atEnd)
            refuse(QStringLiteral("a %1 picture cut before its size").arg(QLatin1String(header.format)));
        else if (m_held.size() > kPictureHeaderBytes)
            refuse(QStringLiteral("a %1 picture whose size is not in its first %2 bytes")
                       .arg(QLatin1String(header.format))
                       .arg(kPictureHeaderBytes));
        return;
    case ImageHeader::Malformed:
        refuse(QStringLiteral("a %1 picture whose header cannot be read").arg(QLatin1String(header.format)));
        return;
    case ImageHeader::Known:
        if (header.pixels > quint64(m_limits.imagePixels)) {
            refuse(QStringLiteral("a %1 picture of %2 x %3 pixels, more than %4 pixels")
                       .arg(QLatin1String(header.format))
                       .arg(header.width)
                       .arg(header.height)
                       .arg(m_limits.imagePixels));
            return;
        }
        if (m_pictures && !m_pictures->take(header.pixels)) {
            refuse(QStringLiteral("a %1 picture of %2 x %3 pixels, past the %4 pixels of pictures of its page")
                       .arg(QLatin1String(header.format))
                       .arg(header.width)
                       .arg(header.height)
                       .arg(m_pictures->pixels()));
            return;
        }
        break;
    case ImageHeader::NotImage:
        notPicture(atEnd);
        return;
    }
    m_mode = Passing;
    const QByteArray held = std::move(m_held);
    m_held.clear();
    deliver(held);
}

namespace {

// The markup as the engine will get it, and what its scan found.
struct PreparedMarkup {
    QByteArray text;
    QByteArray contentType;  // empty: as it came
    MarkupScan scan;
    QStringList refusedData;  // data: addresses taken out
    int transforms = 0;       // style-sheet transforms taken out
    quint64 dataPixels = 0;   // of the data: pictures kept
};

// A style sheet has no tags to count, but may hold data: addresses.
PreparedMarkup prepareMarkup(QByteArray text, const QByteArray& contentType, const QString& path,
                             const PageLimits& limits, quint64 pixelsLeft)
{
    PreparedMarkup prepared;
    const QByteArray mime = mimeType(contentType);
    // The scan reads bytes that keep ASCII; a wider text is read as UTF-8,
    // and handed on so, with its content type saying it.
    if (QTextCodec* codec = wideCodec(charsetOf(contentType), text)) {
        text = codec->toUnicode(text).toUtf8();
        prepared.contentType = (mime.isEmpty() ? QByteArray("text/html") : mime) + "; charset=utf-8";
    }
    const quint64 pixelsBefore = pixelsLeft;
    text = DataPictures::withinBudget(text, limits, &prepared.refusedData, &pixelsLeft);
    prepared.dataPixels = pixelsBefore - pixelsLeft;
    if (kindOf(mime) != Kind::StyleSheet)
        prepared.transforms = MarkupScan::withoutTransforms(text);
    if (kindOf(mime) != Kind::StyleSheet)
        prepared.scan = MarkupScan::scan(text, syntaxOf(mime, path, text), limits.markupDepth, limits.svgElements);
    prepared.text = std::move(text);
    return prepared;
}

}  // namespace

// A large page takes seconds to scan: done on a thread of the pool, the
// answer comes back through the event loop.
void PageContentReply::checkMarkup()
{
    m_mode = Scanning;
    const QPointer<PageContentReply> self(this);
    const QByteArray text = std::move(m_held);
    m_held.clear();
    const QByteArray contentType = rawHeader("Content-Type");
    const QString path = url().path();
    const PageLimits limits = m_limits;
    // What the page's pictures left when the scan began; scans at the same
    // time may each take it.
    const quint64 pixelsLeft = m_pictures ? m_pictures->left() : std::numeric_limits<quint64>::max();
    QThreadPool::globalInstance()->start([self, text, contentType, path, limits, pixelsLeft] {
        // A scan that cannot get its memory refuses this answer only.
        std::shared_ptr<PreparedMarkup> prepared;
        try {
            prepared = std::make_shared<PreparedMarkup>(prepareMarkup(text, contentType, path, limits, pixelsLeft));
        } catch (const std::bad_alloc&) {
            prepared.reset();
        }
        // Posted to the application, which outlives the reply.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, prepared] {
                const auto handOn = [self, prepared] {
                    if (!self)
                        return;
                    // The engine parses, styles and lays the page out as it
                    // is handed on: work the window's watch counts.
                    WindowWatch::Work work;
                    if (!prepared)
                        self->refuse(QStringLiteral("markup that could not be scanned, out of memory"));
                    else
                        self->markupScanned(prepared->text, prepared->contentType, prepared->scan,
                                            prepared->refusedData, prepared->transforms, prepared->dataPixels);
                };
                if (self && !WindowTurns::putOff(self, handOn))
                    handOn();
            },
            Qt::QueuedConnection);
    });
}

void PageContentReply::markupScanned(QByteArray text, const QByteArray& contentType, const MarkupScan& scan,
                                     const QStringList& refusedData, int transforms, quint64 dataPixels)
{
    if (m_ended)
        return;
    if (m_pictures)
        m_pictures->charge(dataPixels);
    if (transforms > 0)
        log()->warn(QStringLiteral("Page style-sheet transform not run, %1 taken out: %2").arg(transforms).arg(url().toString()));
    for (const QString& why : refusedData)
        log()->warn(QStringLiteral("Page content refused, %1 in a data: address: %2").arg(why, url().toString()));
    if (scan.declaresEntities) {
        refuse(QStringLiteral("markup whose document type declares entities"));
        return;
    }
    if (scan.svgElements > m_limits.svgElements) {
        refuse(QStringLiteral("markup whose SVG makes more than %1 elements").arg(m_limits.svgElements));
        return;
    }
    if (!contentType.isEmpty())
        setRawHeader("Content-Type", contentType);
    if (scan.cutAt >= 0) {
        log()->warn(QStringLiteral("Page markup cut at %1 elements deep, after %2 of its %3 bytes: %4")
                        .arg(m_limits.markupDepth)
                        .arg(scan.cutAt)
                        .arg(text.size())
                        .arg(url().toString()));
        text.truncate(int(scan.cutAt));
    }
    if (hasRawHeader("Content-Length"))
        setRawHeader("Content-Length", QByteArray::number(text.size()));
    m_mode = Passing;
    QPointer<PageContentReply> alive(this);
    deliver(text);
    if (alive && !m_ended)
        finish(m_innerError, m_innerErrorText);
}

void PageContentReply::deliverHeaders()
{
    if (m_headersDelivered || !m_headersTaken)
        return;
    m_headersDelivered = true;
    emit metaDataChanged();
}

void PageContentReply::deliver(const QByteArray& bytes)
{
    QPointer<PageContentReply> alive(this);
    deliverHeaders();
    if (!alive || m_ended || bytes.isEmpty())
        return;
    m_buffer += bytes;
    emit readyRead();
}

void PageContentReply::innerFinished()
{
    if (m_ended || !m_inner)
        return;
    if (WindowTurns::putOff(this, [this] { innerFinished(); }))
        return;
    // The rest, whatever the engine still holds.
    if (m_mode == Passing)
        deliver(m_inner->readAll());
    else
        takeBody();
    if (m_ended)
        return;
    if (m_mode == Undecided && m_headersTaken && !m_held.isEmpty())
        m_mode = Picture;
    // A transfer that failed before a picture's size was read shows nothing.
    if (m_mode == Picture && m_inner->error() != NoError
        && ImageHeader::read(m_held).status != ImageHeader::NotImage)
        m_held.clear();
    if (m_mode == Picture && !m_held.isEmpty())
        checkPicture(true);
    m_innerError = m_inner->error();
    m_innerErrorText = m_inner->errorString();
    if (m_mode == Markup && !m_ended) {
        checkMarkup();
        return;  // it finishes once scanned
    }
    if (m_ended)
        return;
    QPointer<PageContentReply> alive(this);
    deliverHeaders();
    if (!alive || m_ended)
        return;
    finish(m_innerError, m_innerErrorText);
}

void PageContentReply::refuse(const QString& why)
{
    log()->warn(QStringLiteral("Page content refused, %1: %2").arg(why, url().toString()));
    m_held.clear();
    m_buffer.clear();
    if (m_inner) {
        m_inner->disconnect(this);
        m_inner->abort();
    }
    finish(UnknownContentError, QStringLiteral("Refused: %1").arg(why));
}
