// The image program: decodes one image from outside (a cover) out of the
// application's process, so that no picture can crash the application,
// fill its memory or hold up its window. It reads the bytes from its
// standard input and writes the ready line, then the image in the format of
// DecodedImage; a refusal is one line on standard error and exit code 3.
//
//   zelto_image <most pixels a side> <most JPEG scans> <memory limit in bytes, 0: none> <time limit in ms>
//               [<shown width> <shown height>]
//
// With a shown size (both above 0), a larger image is scaled down to at
// most that on each side before it is written (a JPEG is decoded at a
// reduced scale where it can be), so the application keeps no more pixels
// than it shows.
//
// Only PNG and JPEG are read, each by its own reader chosen by the bytes'
// signature; no other image reader of the system is ever asked. The memory
// limit is what decoding may add to the program's address space. The
// application ends the program past its time limit; the limit here only
// ends a program whose application is gone.

#include "Confinement.h"
#include "DecodedImage.h"
#include "JpegDecoder.h"
#include "FdIo.h"
#include "Pipes.h"
#include "PngDecoder.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr int kRefused = 3;
// Covers are downloaded with a cap of 2 MiB; more on the input is no cover.
constexpr int kMaxInputBytes = 16 * 1024 * 1024;

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
const char kJpegSignature[] = "\xff\xd8\xff";

bool writeAll(const char* data, qint64 size)
{
    return FdIo::sendAll(STDOUT_FILENO, data, static_cast<size_t>(size));
}

int refuse(const QString& why)
{
    const QByteArray line = why.toUtf8().left(400) + '\n';
    if (::write(STDERR_FILENO, line.constData(), size_t(line.size())) < 0)
        return kRefused;
    return kRefused;
}

// The decoders' own complaints would only bury the one line that says why
// an image was refused.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

bool startsWith(const QByteArray& bytes, const char* signature)
{
    const size_t length = std::strlen(signature);
    return size_t(bytes.size()) >= length && std::memcmp(bytes.constData(), signature, length) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long long maxSide = 0;
    unsigned long long maxScans = 0;
    unsigned long long memoryLimit = 0;
    unsigned long long timeLimitMs = 0;
    unsigned long long shownWidth = 0;
    unsigned long long shownHeight = 0;
    if ((argc != 5 && argc != 7) || !Confinement::parseCount(argv[1], maxSide) || !Confinement::parseCount(argv[2], maxScans) || !Confinement::parseCount(argv[3], memoryLimit)
        || !Confinement::parseCount(argv[4], timeLimitMs) || maxSide == 0 || maxSide > 65535 || maxScans == 0 || maxScans > 1000000)
        return 2;
    if (argc == 7
        && (!Confinement::parseCount(argv[5], shownWidth) || !Confinement::parseCount(argv[6], shownHeight)
            || shownWidth > 65535 || shownHeight > 65535))
        return 2;
    const QSize shown = shownWidth > 0 && shownHeight > 0 ? QSize(int(shownWidth), int(shownHeight)) : QSize();
    Confinement::tieToCaller(timeLimitMs);

    qInstallMessageHandler(dropMessage);
    std::string input;
    if (!Pipes::readAll(STDIN_FILENO, input, kMaxInputBytes))
        return refuse(QStringLiteral("more than %1 bytes").arg(kMaxInputBytes));
    const QByteArray bytes = QByteArray::fromRawData(input.data(), static_cast<int>(input.size()));
    Confinement::limitAddressSpace(memoryLimit);
    if (!writeAll(DecodedImage::ReadyLine.constData(), DecodedImage::ReadyLine.size()))
        return 2;

    QImage image;
    QString why;
    if (startsWith(bytes, kPngSignature)) {
        PngDecoder png{ int(maxSide), shown };
        image = png.read(bytes);
        why = png.why();
    } else if (startsWith(bytes, kJpegSignature)) {
        JpegDecoder jpeg{ int(maxSide), int(maxScans), qint64(std::min<unsigned long long>(memoryLimit, 1ULL << 40)),
                          shown };
        image = jpeg.read(bytes);
        why = jpeg.why();
    } else {
        return refuse(QStringLiteral("neither PNG nor JPEG"));
    }
    if (image.isNull())
        return refuse(why);
    if (shown.isValid() && (image.width() > shown.width() || image.height() > shown.height())) {
        // Each side at most the shown one; the window stretches it to fit.
        image = image.scaled(std::min(image.width(), shown.width()), std::min(image.height(), shown.height()),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return refuse(QStringLiteral("no memory for the pixels"));
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return refuse(QStringLiteral("no memory for the pixels"));
    const QByteArray head = DecodedImage::head(image);
    bool written = writeAll(head.constData(), head.size());
    for (int y = 0; written && y < image.height(); ++y)
        written = writeAll(reinterpret_cast<const char*>(image.constScanLine(y)), qint64(image.width()) * 4);
    _exit(written ? 0 : 2);
}
