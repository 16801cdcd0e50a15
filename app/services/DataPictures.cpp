/*
 * Finds the data: addresses in a text, decodes the content of each and replaces those refusal()
 * objects to. withinBudget() looks for colons, checks the word before them, works out where the
 * address ends and copies the text between replacements to the output. refusal() judges the
 * content either as markup or as a picture, and lowers the caller's remaining pixels for a
 * measured picture it lets through.
 */
#include "services/DataPictures.h"

#include "services/ImageHeader.h"
#include "services/MarkupScan.h"

namespace {

bool endsAddress(char c)
{
    return c == '"' || c == '\'' || c == ')' || c == '<' || c == '>' || c == ' ' || c == '\t' || c == '\n'
           || c == '\r' || c == '\f';
}

// Setting bit 0x20 folds ASCII capitals, so "DATA" matches "data"; the word itself must be given
// in lower-case letters. A text that ends before the word does is no match. `at` must not be
// negative, which the caller checks first.
bool isLower(const QByteArray& text, int at, const char* word)
{
    for (int i = 0; word[i]; ++i) {
        if (at + i >= text.size() || (text[at + i] | 0x20) != word[i])
            return false;
    }
    return true;
}


// Why the engine must not get this address's content; empty when it may.
QString refusal(const QByteArray& mediaType, const QByteArray& content, const PageLimits& limits,
                quint64* pixelsLeft)
{
    const QByteArray type = mediaType.split(';').first().trimmed().toLower();
    // Whatever its type says, what the engine may take for markup is
    // checked as markup.
    if (type == "text/html" || type.contains("xml") || type.contains("xsl") || MarkupScan::looksLikeMarkup(content)) {
        // The transform check gets a copy, so that the scan below reads the content as it came.
        QByteArray untransformed = content;
        if (MarkupScan::withoutTransforms(untransformed) > 0)
            return QStringLiteral("markup that asks for a style-sheet transform");
        // A type of text/html is scanned as HTML even when the content opens with an XML
        // declaration; for other types either the type or that declaration selects XML.
        const bool xml = type != "text/html"
                         && (type.contains("xml") || type.contains("xsl") || content.trimmed().startsWith("<?xml"));
        const MarkupScan scan = MarkupScan::scan(content, xml ? MarkupScan::Xml : MarkupScan::Html,
                                                 limits.markupDepth, limits.svgElements);
        if (scan.cutAt >= 0)
            return QStringLiteral("markup deeper than %1 elements").arg(limits.markupDepth);
        if (scan.svgElements > limits.svgElements)
            return QStringLiteral("markup whose SVG makes more than %1 elements").arg(limits.svgElements);
        if (scan.declaresEntities)
            return QStringLiteral("markup whose document type declares entities");
        // Markup is settled here: it is not measured as a picture and takes nothing from
        // pixelsLeft.
        return QString();
    }
    const ImageHeader picture = ImageHeader::read(content);
    if (picture.status == ImageHeader::Known && picture.pixels > quint64(limits.imagePixels))
        return QStringLiteral("a %1 picture of %2 x %3 pixels, more than %4 pixels")
            .arg(QLatin1String(picture.format))
            .arg(picture.width)
            .arg(picture.height)
            .arg(limits.imagePixels);
    // Only a picture that fits is charged. With 4000000 pixels left, one of 3000000 leaves
    // 1000000; a following one of 2000000 is refused and the 1000000 remain for smaller ones.
    if (picture.status == ImageHeader::Known && pixelsLeft) {
        if (picture.pixels > *pixelsLeft)
            return QStringLiteral("a %1 picture of %2 x %3 pixels, past the pixels of pictures of its page")
                .arg(QLatin1String(picture.format))
                .arg(picture.width)
                .arg(picture.height);
        *pixelsLeft -= picture.pixels;
    }
    // Shorter than any picture's header: nothing the engine decodes.
    if (picture.status == ImageHeader::Malformed || (picture.status == ImageHeader::NeedMore && content.size() >= 12))
        return QStringLiteral("a %1 picture whose size cannot be read").arg(QLatin1String(picture.format));
    return QString();
}

}  // namespace

QByteArray DataPictures::withinBudget(const QByteArray& text, const PageLimits& limits, QStringList* refused,
                                      quint64* pixelsLeft)
{
    QByteArray out;
    int copied = 0;
    for (int at = text.indexOf(':'); at >= 0; at = text.indexOf(':', at + 1)) {
        const int start = at - 4;
        if (start < 0 || !isLower(text, start, "data"))
            continue;
        // The media type and its parameters, up to the comma.
        const int comma = text.indexOf(',', at);
        // Allows at most 255 characters between colon and comma, so a colon in ordinary text is
        // not paired with a comma far away.
        if (comma < 0 || comma - at > 256)
            continue;
        const QByteArray header = text.mid(at + 1, comma - at - 1);
        bool plain = true;
        for (char c : header)
            plain = plain && !endsAddress(c);
        if (!plain)
            continue;
        // A quoted address ends at its quote (markup may stand in it), one
        // in url( at its parenthesis, any other at a blank or a tag's end.
        const char opener = start > 0 ? text[start - 1] : '\0';
        int end = comma + 1;
        if (opener == '"' || opener == '\'') {
            // A quote that is never closed makes the address run to the end of the text.
            end = text.indexOf(opener, comma + 1);
            if (end < 0)
                end = text.size();
        } else {
            while (end < text.size() && !endsAddress(text[end]))
                ++end;
        }
        const QByteArray data = text.mid(comma + 1, end - comma - 1);
        const bool base64 = header.toLower().endsWith(";base64");
        const QString why = refusal(header, base64 ? QByteArray::fromBase64(data) : QByteArray::fromPercentEncoding(data),
                                    limits, pixelsLeft);
        if (why.isEmpty()) {
            // The loop searches from at + 1, which is the end of this address, so a colon inside
            // its data is not taken for another address.
            at = end - 1;
            continue;
        }
        if (refused)
            *refused << why;
        // In <img src="data:image/png;base64,AAAA"> the address starts at 10 and ends at 36, its
        // closing quote. Characters 0 to 9 are copied, "data:," is added, and copying goes on from
        // 36, so the quotes stay in place.
        out += text.mid(copied, start - copied) + "data:,";
        copied = end;
        at = end - 1;
    }
    // An address ends after its comma, so 0 here means that nothing was replaced.
    if (copied == 0)
        return text;
    return out + text.mid(copied);
}
