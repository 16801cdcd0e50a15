#include "JpegDecoder.h"

#include <QtGlobal>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// One decompression. libjpeg's error exit must not return: it jumps back to
// decode(), past libjpeg's own frames only. What decode() changes after
// setjmp lives here, on the heap, so that it is still valid after the jump.
struct Session {
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    jpeg_progress_mgr progress {};
    std::jmp_buf jump;
    int maxScans = 0;
    bool tooManyScans = false;
    bool outOfMemory = false;
    char message[JMSG_LENGTH_MAX] = {};
    QImage image;
    std::vector<JSAMPLE> row;
    bool created = false;
};

Session* sessionOf(j_common_ptr info)
{
    return static_cast<Session*>(info->client_data);
}

void errorExit(j_common_ptr info)
{
    Session* session = sessionOf(info);
    (*info->err->format_message)(info, session->message);
    // Past max_memory_to_use, libjpeg would spill to a backing store, which
    // it does not have.
    session->outOfMemory = info->err->msg_code == JERR_NO_BACKING_STORE || info->err->msg_code == JERR_OUT_OF_MEMORY;
    std::longjmp(session->jump, 1);
}

// Warnings (a cut file, stray bytes) leave the picture as libjpeg makes it.
void outputMessage(j_common_ptr) {}

void progressMonitor(j_common_ptr info)
{
    Session* session = sessionOf(info);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > session->maxScans) {
        session->tooManyScans = true;
        std::longjmp(session->jump, 1);
    }
}

// The start-of-scan markers of a JPEG stream, counted without decoding:
// marker segments are skipped by their length, and entropy-coded data is
// passed over to its next marker (FF 00 is a stuffed byte, FF D0..D7 a
// restart). Stops counting past `most`; a cut stream counts what it has.
int countScans(const QByteArray& bytes, int most)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    int scans = 0;
    qsizetype at = 2;  // past SOI
    bool inScan = false;
    while (at + 1 < size) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (inScan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7))) {
            at += 2;
            continue;
        }
        inScan = false;
        if (marker == 0xD9)  // EOI
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (at + 3 >= size)
            break;
        const int length = (data[at + 2] << 8) | data[at + 3];
        if (marker == 0xDA) {
            if (++scans > most)
                return scans;
            inScan = true;
        }
        at += 2 + qMax(length, 2);
    }
    return scans;
}

// Adobe's CMYK and YCCK pictures are stored inverted, as Qt reads them.
void cmykToRgb(const JSAMPLE* in, QRgb* out, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const int k = in[3];
        out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// Returns false after a jump; the session says why.
bool decode(Session& session, const QByteArray& bytes, int maxSide, qint64 memoryBytes, const QSize& shown,
            QString& why)
{
    if (setjmp(session.jump)) {
        if (session.tooManyScans)
            why = QStringLiteral("more than %1 scans").arg(session.maxScans);
        else if (session.outOfMemory)
            why = QStringLiteral("more than %1 MB of memory").arg(memoryBytes / (1024 * 1024));
        else
            why = QStringLiteral("not a readable JPEG: %1").arg(QString::fromLocal8Bit(session.message));
        return false;
    }
    jpeg_decompress_struct& info = session.info;
    jpeg_create_decompress(&info);
    session.created = true;
    info.mem->max_memory_to_use = static_cast<long>(memoryBytes);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > JDIMENSION(maxSide) || info.image_height > JDIMENSION(maxSide)) {
        why = QStringLiteral("%1 x %2 pixels, more than %3 a side")
                  .arg(info.image_width)
                  .arg(info.image_height)
                  .arg(maxSide);
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
#else
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_XRGB;
#endif
    if (shown.isValid()) {
        // Scaled in the inverse DCT: far fewer pixels made and kept.
        unsigned denominator = 1;
        while (denominator < 8 && info.image_width / (denominator * 2) >= JDIMENSION(shown.width())
               && info.image_height / (denominator * 2) >= JDIMENSION(shown.height()))
            denominator *= 2;
        info.scale_num = 1;
        info.scale_denom = denominator;
    }
    info.progress = &session.progress;
    jpeg_start_decompress(&info);
    session.image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (session.image.isNull()) {
        why = QStringLiteral("no memory for %1 x %2 pixels").arg(info.output_width).arg(info.output_height);
        return false;
    }
    if (cmyk)
        session.row.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        auto* line = reinterpret_cast<QRgb*>(session.image.scanLine(y));
        JSAMPROW target = cmyk ? session.row.data() : reinterpret_cast<JSAMPROW>(line);
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
            break;
        if (cmyk)
            cmykToRgb(session.row.data(), line, info.output_width);
    }
    return true;
}

} // namespace

JpegDecoder::JpegDecoder(int maxSide, int maxScans, qint64 memoryBytes, const QSize& shown)
    : m_maxSide(maxSide)
    , m_maxScans(maxScans)
    , m_memoryBytes(memoryBytes)
    , m_shown(shown)
{
}

QImage JpegDecoder::read(const QByteArray& bytes)
{
    m_why.clear();
    // Each scan is a pass over the whole picture: too many are refused
    // before the decoder is even set up.
    if (countScans(bytes, m_maxScans) > m_maxScans) {
        m_why = QStringLiteral("more than %1 scans").arg(m_maxScans);
        return QImage();
    }
    auto session = std::make_unique<Session>();
    session->maxScans = m_maxScans;
    session->info.err = jpeg_std_error(&session->errors);
    session->errors.error_exit = errorExit;
    session->errors.output_message = outputMessage;
    session->progress.progress_monitor = progressMonitor;
    session->info.client_data = session.get();
    const bool read = decode(*session, bytes, m_maxSide, m_memoryBytes, m_shown, m_why);
    if (session->created)
        jpeg_destroy_decompress(&session->info);
    return read ? session->image : QImage();
}
