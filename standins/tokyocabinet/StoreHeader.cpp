#include "StoreHeader.h"

#include <tcutil.h>
#include <tchdb.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Where Tokyo Cabinet keeps its fields in the head, and its own bounds.
const char kMagic[] = "ToKyO CaBiNeT";
const std::size_t kTypeAt = 32;
const std::size_t kAlignmentPowerAt = 34;
const std::size_t kFreePoolPowerAt = 35;
const std::size_t kOptionsAt = 36;
const std::size_t kBucketCountAt = 40;
const std::size_t kRecordCountAt = 48;
const std::size_t kFileSizeAt = 56;
const std::size_t kFirstRecordAt = 64;
const unsigned kMaxAlignmentPower = 16;
const unsigned kMaxFreePoolPower = 20;
// The free block pool's base region, between the buckets and the records.
const uint64_t kFreePoolBase = 64;
const unsigned kKnownOptions = HDBTLARGE | HDBTDEFLATE | HDBTBZIP | HDBTTCBS | HDBTEXCODEC;

// Debian builds Tokyo Cabinet to write its numbers big-endian on every
// machine, so that files move between them.
uint64_t bigEndian64(const unsigned char* at)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | at[i];
    return value;
}

bool refuse(std::string& why, const std::string& text)
{
    why = text;
    return false;
}

}  // namespace

const char* const StoreHeader::NotTokyoCabinet = "not a Tokyo Cabinet file";

bool StoreHeader::isSound(const std::string& path, std::string& why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat info;
    unsigned char head[Size];
    ssize_t got = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        got = info.st_size == 0 ? 0 : pread(fd, head, sizeof head, 0);
    }
    ::close(fd);
    if (got < 0)
        return true;
    if (info.st_size == 0)
        return true;
    return isSound(head, static_cast<std::size_t>(got), static_cast<uint64_t>(info.st_size), why);
}

bool StoreHeader::isSound(const unsigned char* head, std::size_t size, uint64_t fileSize, std::string& why)
{
    if (size < sizeof kMagic - 1 || std::memcmp(head, kMagic, sizeof kMagic - 1) != 0)
        return refuse(why, NotTokyoCabinet);
    if (size < Size || fileSize < Size)
        return refuse(why, "shorter than its head");
    if (head[kTypeAt] != TCDBTBTREE)
        return refuse(why, "not a B+ tree file");
    const unsigned alignmentPower = head[kAlignmentPowerAt];
    if (alignmentPower > kMaxAlignmentPower)
        return refuse(why, "alignment power " + std::to_string(alignmentPower));
    const unsigned freePoolPower = head[kFreePoolPowerAt];
    if (freePoolPower > kMaxFreePoolPower)
        return refuse(why, "free block pool power " + std::to_string(freePoolPower));
    const unsigned options = head[kOptionsAt];
    if (options & ~kKnownOptions)
        return refuse(why, "unknown options " + std::to_string(options));
    const uint64_t recordedSize = bigEndian64(head + kFileSizeAt);
    if (recordedSize < Size || recordedSize > fileSize)
        return refuse(why, "file size " + std::to_string(recordedSize) + " of a file of " + std::to_string(fileSize));
    // Tokyo Cabinet divides by the bucket count and maps the bucket array
    // behind the head: at least one bucket, and all of them inside the file.
    const uint64_t bucketCount = bigEndian64(head + kBucketCountAt);
    const uint64_t bucketBytes = (options & HDBTLARGE) ? 8 : 4;
    if (bucketCount == 0 || bucketCount > (recordedSize - Size) / bucketBytes)
        return refuse(why, "bucket count " + std::to_string(bucketCount));
    const uint64_t firstRecord = bigEndian64(head + kFirstRecordAt);
    if (firstRecord < Size + bucketCount * bucketBytes + kFreePoolBase || firstRecord > recordedSize)
        return refuse(why, "first record at " + std::to_string(firstRecord));
    // Each record takes bytes of the file.
    const uint64_t recordCount = bigEndian64(head + kRecordCountAt);
    if (recordCount > fileSize)
        return refuse(why, "record count " + std::to_string(recordCount));
    return true;
}
