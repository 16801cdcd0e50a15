/*
 * Finds a marker inside a larger file and copies what follows it into a temporary file. The copy
 * first has the marker checked, which opens and closes the file on its own, then opens the file
 * again and copies blocks until a read brings nothing. A failure on the way gives an empty path,
 * and a partial copy is unlinked.
 */
#include "EmbeddedImage.h"

#include "FdIo.h"
#include "ZeltoEpub.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

const char* const EmbeddedImage::marker = ZeltoEpub::kMarker;
const unsigned EmbeddedImage::markerSize = ZeltoEpub::kMarkerSize;

bool EmbeddedImage::hasMarkerAt(const std::string& path, long long offset)
{
    if (offset < 0) {
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[ZeltoEpub::kMarkerSize];
    // A file that ends inside the marker fails the exact read, so the comparison sees only a full
    // head.
    const bool found = FdIo::readExactlyAt(fd, head, markerSize, static_cast<off_t>(offset))
        && std::memcmp(head, marker, markerSize) == 0;
    close(fd);
    return found;
}

std::string EmbeddedImage::copyToTemporaryFile(const std::string& path, long long offset)
{
    if (!hasMarkerAt(path, offset)) {
        return "";
    }
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return "";
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelto-image-XXXXXX";
    std::vector<char> templ(name.begin(), name.end());
    templ.push_back('\0');
    // mkostemp() writes the chosen name over the X's, hence the writable, NUL-ended array.
    const int out = mkostemp(templ.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return "";
    }
    name = templ.data();

    bool ok = true;
    std::vector<char> buffer(1 << 20);
    off_t position = static_cast<off_t>(offset) + markerSize;
    for (;;) {
        const ssize_t n = FdIo::readSomeAt(in, buffer.data(), buffer.size(), position);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (!FdIo::writeAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
        position += n;
    }
    close(in);
    // A delayed write error can surface at close, so a failed close spoils the copy too.
    if (close(out) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(name.c_str());
        return "";
    }
    return name;
}
