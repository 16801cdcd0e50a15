// The delta patch applier: patches written by the test writer, applied to
// files on disk.

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <zlib.h>

#include "PatchWriter.h"
#include "offline/DeltaPatch.h"
#include "FileContents.h"

namespace {

// Truncating means a shorter second write leaves no tail of the first. A failed ASSERT_* returns
// from this helper alone, so the calling test goes on and fails later on the missing bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(bytes.size(), file.write(bytes));
}

struct PatchCase
{
    const char* name;
    QByteArray old;
    QByteArray patch;
    // The code applyPatch() must return. It is independent of `result`: a refused patch can still
    // leave a new file behind, holding what was written before the fault was met.
    int expected;
    // What the new file holds afterwards; nullopt: it was never created.
    std::optional<QByteArray> result;
    // The old file on disk, when it differs from `old`; "-" for none.
    std::optional<QByteArray> oldOnDisk = std::nullopt;
};

QByteArray digits() { return QByteArrayLiteral("0123456789"); }

// Builds a triple that turns the old bytes from `at` on into `wanted`, then writes `extra`, then
// moves the old position by `seek`. `at` must equal the position the earlier triples lead to:
// after add(old, 0, "01", 3) that is 0 + 2 + 3 = 5, so the next one starts at 5.
PatchTriple add(const QByteArray& old, int at, const QByteArray& wanted, std::int32_t seek = 0,
                const QByteArray& extra = QByteArray())
{
    PatchTriple triple;
    triple.diff = diffBytes(old, at, wanted);
    triple.extra = extra;
    triple.seek = seek;
    return triple;
}

// With an empty diff the old position moves by `seek` alone, and the output comes wholly from the
// extra block.
PatchTriple copy(const QByteArray& extra, std::int32_t seek = 0)
{
    PatchTriple triple;
    triple.extra = extra;
    triple.seek = seek;
    return triple;
}

std::vector<PatchCase> patchCases()
{
    const QByteArray old = digits();
    // Well formed and matching `old`; rows below lengthen it, shorten it or pair it with another
    // old file, so that one fault at a time is tested.
    const QByteArray good = makePatch(old, "ab");
    PatchFields padded;
    padded.controlPadding = 1;
    PatchFields badTag;
    badTag.tag = "MBDIFF11";
    PatchFields usualCrc;
    usualCrc.setOldCrc = true;
    usualCrc.oldCrc = referenceCrc32(old);
    PatchFields wrongNewSize;
    wrongNewSize.newSize = 12345;
    // Lengths whose 32-bit sum wraps round to the real body length.
    QByteArray wrapping = writePatch(old, {});
    // Bytes 20 to 31 hold three big-endian lengths. 0xFFFFFFFF + 1 + 0 is 0x100000000, which is 0
    // in 32 bits and so equals the empty body; the sum has to be taken in a wider type to be
    // refused.
    wrapping.replace(20, 12, QByteArray::fromHex("FFFFFFFF" "00000001" "00000000"));
    PatchTriple pastDiff = add(old, 0, "01");
    // Claims 3 bytes where the diff block has 2 left. The old file has 10, so it is the end of the
    // diff block that is overrun, not the end of the old file.
    pastDiff.addLength = 3;
    PatchTriple pastExtra = copy("xy");
    pastExtra.copyLength = 3;

    // Faults in the header, sizes or checksum leave no new file (nullopt); faults in the control
    // data appear while triples are being applied, so earlier output stays. Seeks are checked
    // against 0 to 10: after adding "0" the position is 1, so a seek of 9 gives 10 and passes, 10
    // gives 11 and fails, and -3 after "01" gives -1 and fails. A seek of 8 gives 9, from where
    // adding 3 bytes would run to 12.
    return {
        { "empty patch makes an empty file", old, writePatch(old, {}), PatchOk, QByteArray() },
        { "empty old file", QByteArray(), writePatch(QByteArray(), { copy("new") }), PatchOk, QByteArray("new") },
        { "all extra", old, writePatch(old, { copy("hello") }), PatchOk, QByteArray("hello") },
        { "add bytes", old, writePatch(old, { add(old, 0, "ABCDEFGHIJ") }), PatchOk, QByteArray("ABCDEFGHIJ") },
        { "add, copy and seek forward", old,
          writePatch(old, { add(old, 0, "01", 3, "+"), add(old, 5, "56", 0, "!") }), PatchOk,
          QByteArray("01+56!") },
        { "negative seek reuses old bytes", old,
          writePatch(old, { add(old, 0, "0123", -4), add(old, 0, "0123", 6), add(old, 10, "", 0, "end") }),
          PatchOk, QByteArray("01230123end") },
        { "seek to exactly the end", old, writePatch(old, { add(old, 0, "0", 9) }), PatchOk, QByteArray("0") },
        { "new size is not compared", old, writePatch(old, { copy("x") }, wrongNewSize), PatchOk, QByteArray("x") },
        { "seek before the start", old, writePatch(old, { add(old, 0, "01", -3) }), PatchMalformed,
          QByteArray("01") },
        { "seek after the end", old, writePatch(old, { add(old, 0, "0", 10) }), PatchMalformed, QByteArray("0") },
        { "add past the old file", old,
          writePatch(old, { add(old, 0, "0", 8), PatchTriple{ QByteArray("abc"), {}, 0 } }), PatchMalformed,
          QByteArray("0") },
        { "add past the diff block", old, writePatch(old, { copy("k"), pastDiff }), PatchMalformed,
          QByteArray("k") },
        { "copy past the extra block", old, writePatch(old, { copy("k"), pastExtra }), PatchMalformed,
          QByteArray("k") },
        { "control length of 13", old, writePatch(old, { copy("k") }, padded), PatchMalformed, QByteArray() },
        { "bad tag", old, writePatch(old, {}, badTag), PatchMalformed, std::nullopt },
        { "lengths wrap round 32 bits", old, wrapping, PatchMalformed, std::nullopt },
        { "patch one byte long", old, good + "z", PatchMalformed, std::nullopt },
        { "patch one byte short", old, good.left(good.size() - 1), PatchMalformed, std::nullopt },
        { "patch shorter than its header", old, good.left(31), PatchIoError, std::nullopt },
        { "old file one byte longer", old, good, PatchMalformed, std::nullopt, old + "!" },
        { "old file with one byte changed", old, good, PatchWrongChecksum, std::nullopt,
          QByteArray("0123X56789") },
        { "usual CRC-32 in the checksum field", old, writePatch(old, {}, usualCrc), PatchWrongChecksum,
          std::nullopt },
    };
}

TEST(DeltaPatchTest, AppliesAndRefusesPatches)
{
    for (const PatchCase& row : patchCases()) {
        SCOPED_TRACE(row.name);
        // A fresh folder per row, so that a new file left by one row cannot pass for the output of
        // the next.
        QTemporaryDir dir;
        const QString oldPath = dir.filePath("old"), patchPath = dir.filePath("patch"), newPath = dir.filePath("new");
        writeFile(oldPath, row.oldOnDisk ? *row.oldOnDisk : row.old);
        writeFile(patchPath, row.patch);
        EXPECT_EQ(row.expected, applyPatch(oldPath, patchPath, newPath));
        // Checks both ways: a row with nullopt fails if a new file was created, even an empty one.
        EXPECT_EQ(row.result.has_value(), QFile::exists(newPath));
        if (row.result) {
            EXPECT_EQ(*row.result, readAll(newPath));
        }
        // Old file and patch are only read.
        EXPECT_EQ(row.oldOnDisk ? *row.oldOnDisk : row.old, readAll(oldPath));
        EXPECT_EQ(row.patch, readAll(patchPath));
    }
}

TEST(DeltaPatchTest, MissingFilesAndAFullDisk)
{
    QTemporaryDir dir;
    const QByteArray old = digits();
    const QString oldPath = dir.filePath("old"), patchPath = dir.filePath("patch");
    writeFile(oldPath, old);
    writeFile(patchPath, makePatch(old, "new file"));

    EXPECT_EQ(PatchIoError, applyPatch(oldPath, dir.filePath("none"), dir.filePath("a")));
    EXPECT_EQ(PatchIoError, applyPatch(dir.filePath("none"), patchPath, dir.filePath("b")));
    // The old file has to be opened before the new one is created, or a failed run would leave an
    // empty file here.
    EXPECT_FALSE(QFile::exists(dir.filePath("b")));
    // A malformed patch is refused before the old file is looked at.
    writeFile(dir.filePath("long"), makePatch(old, "x") + "z");
    EXPECT_EQ(PatchMalformed, applyPatch(dir.filePath("none"), dir.filePath("long"), dir.filePath("c")));
    // Missing parent folders are not created for the new file.
    EXPECT_EQ(PatchIoError, applyPatch(oldPath, patchPath, dir.filePath("no/such/folder/new")));
    // Writes that fail once they reach the disk.
    if (QFile::exists("/dev/full")) {
        // This Linux device opens normally but fails writes with "no space left", so the error has
        // to come from writing or flushing, not from opening.
        EXPECT_EQ(PatchShortWrite, applyPatch(oldPath, patchPath, "/dev/full"));
    }

    // An existing new file is replaced, not appended to.
    writeFile(dir.filePath("existing"), QByteArray(100, 'q'));
    // "new file" has 8 bytes against the 100 already there; without truncation 92 of the old ones
    // would remain behind it.
    EXPECT_EQ(PatchOk, applyPatch(oldPath, patchPath, dir.filePath("existing")));
    EXPECT_EQ(QByteArray("new file"), readAll(dir.filePath("existing")));
    EXPECT_TRUE(QFile(dir.filePath("existing")).permissions() & QFileDevice::WriteOwner);
}

TEST(DeltaPatchTest, ChecksumIsTheComplementOfCrc32)
{
    // The published check value of CRC-32 over "123456789" is 0xCBF43926.
    const QByteArray check("123456789");
    const auto bytes = reinterpret_cast<const unsigned char*>(check.constData());
    EXPECT_EQ(0xCBF43926u, referenceCrc32(check));
    // 0x340BC6D9 is 0xCBF43926 with its bits inverted.
    EXPECT_EQ(0x340BC6D9u, patchChecksum(bytes, size_t(check.size())));
    // The CRC-32 of no bytes is 0, so its complement has all 32 bits set.
    EXPECT_EQ(0xFFFFFFFFu, patchChecksum(bytes, 0));

    QByteArray random(70000, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& c : random)
        c = char(generator.bounded(256));
    const auto randomBytes = reinterpret_cast<const unsigned char*>(random.constData());
    EXPECT_EQ(~referenceCrc32(random), patchChecksum(randomBytes, size_t(random.size())));
    // zlib serves as a second reference, so that a mistake in referenceCrc32() cannot hide the
    // same mistake in patchChecksum().
    EXPECT_EQ(~std::uint32_t(crc32(0, randomBytes, uInt(random.size()))),
              patchChecksum(randomBytes, size_t(random.size())));
}

TEST(DeltaPatchTest, RebuildsALargeFileFromScatteredChanges)
{
    QRandomGenerator generator(11);
    QByteArray old(600 * 1024, '\0');
    for (char& c : old)
        c = char(generator.bounded(256));
    QByteArray wanted = old;
    for (int i = 0; i < 500; ++i)
        wanted[int(generator.bounded(wanted.size()))] = char(generator.bounded(256));
    // The old file has 614400 bytes and the wanted one 654400. The last 40000 have no old
    // counterpart and must come from the extra block.
    wanted.append(QByteArray(40000, 'T'));

    // Three runs: the first half by adding, a block of the old file used
    // twice through a negative seek, then the rest.
    const int half = wanted.size() / 2;
    QList<PatchTriple> triples;
    // Here `half` is 327200. The old position reaches 327200, and the seek takes it back to
    // 326200, where the next triple starts.
    triples << add(old, 0, wanted.left(half), -1000);
    // Adds 1000 old bytes unchanged, which brings the position back to 327200 with no seek needed,
    // then puts in 8 bytes that are in neither file.
    triples << add(old, half - 1000, old.mid(half - 1000, 1000), 0, "inserted");
    const QByteArray tail = wanted.mid(half);
    // The old bytes left after the middle: 614400 - 327200 = 287200. The tail of 327200 is split
    // there into 287200 added bytes and 40000 extra ones, since adding further would pass the end
    // of the old file.
    const int fromOld = old.size() - half;
    triples << add(old, half, tail.left(fromOld), 0, tail.mid(fromOld));
    QByteArray expected = wanted.left(half) + old.mid(half - 1000, 1000) + "inserted" + tail;

    QTemporaryDir dir;
    writeFile(dir.filePath("old"), old);
    writeFile(dir.filePath("patch"), writePatch(old, triples));
    ASSERT_EQ(PatchOk, applyPatch(dir.filePath("old"), dir.filePath("patch"), dir.filePath("new")));
    EXPECT_EQ(expected, readAll(dir.filePath("new")));
}

} // namespace
