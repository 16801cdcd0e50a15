// The ZIP reader: archives written by the test writer and by the zip
// command, opened, listed and extracted.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <sys/mman.h>

#include "ZipWriter.h"
#include "offline/UnZip.h"
#include "FileContents.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(bytes.size(), file.write(bytes));
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

ZipEntryLayout entry(const QByteArray& name, const QByteArray& data, int method = 8)
{
    ZipEntryLayout entry;
    entry.name = name;
    entry.data = data;
    entry.method = method;
    return entry;
}

QStringList names(const QList<UnZip::EntryInfo>& entries)
{
    QStringList list;
    for (const UnZip::EntryInfo& info : entries)
        list << info.name;
    return list;
}

// Every file below `folder`, by relative path.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDir root(folder);
    const QStringList found = [&] {
        QStringList list;
        std::function<void(const QString&)> walk = [&](const QString& path) {
            const QFileInfoList infos = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QFileInfo& info : infos) {
                if (info.isDir())
                    walk(info.filePath());
                else
                    list << info.filePath();
            }
        };
        walk(folder);
        return list;
    }();
    for (const QString& path : found)
        files[root.relativeFilePath(path)] = readAll(path);
    return files;
}

struct OpenCase
{
    const char* name;
    QByteArray archive;
    int expected;
    QStringList entries;
    int skipped = 0;
    QByteArray comment = QByteArray();
};

std::vector<OpenCase> openCases()
{
    const QByteArray empty = zipwriter::endRecord(0, 0, 0, QByteArray());
    QByteArray longComment(65535, 'c');
    longComment[0] = 'L';
    ZipEntryLayout implode = entry("b", "imploded", 12);
    ZipEntryLayout zip64 = entry("d", "needs 4.5");
    zip64.versionNeeded = 45;
    ZipEntryLayout noName = entry("", "no name");
    const QByteArray two = writeZip({ entry("a", "one"), entry("c", "two") });
    // The end record's directory offset moved to the last byte of the file.
    QByteArray shortDirectory = two;
    qToLittleEndian(quint32(two.size() - 1), shortDirectory.data() + two.size() - 6);
    // The end record stands before the directory, so that the directory
    // ends with the file after its first record.
    const QByteArray one = writeZip({ entry("a", "one") });
    const int directoryAt = int(qFromLittleEndian<quint32>(one.constData() + one.size() - 6));
    const QByteArray directory = one.mid(directoryAt, one.size() - 22 - directoryAt);
    const QByteArray cutSecond = one.left(directoryAt)
        + zipwriter::endRecord(1, quint32(directory.size()), quint32(directoryAt + 22), QByteArray()) + directory;

    return {
        { "empty archive", empty, UnZip::Ok, {} },
        { "comment of one byte", writeZip({ entry("a", "x") }, "!"), UnZip::Ok, { "a" }, 0, "!" },
        { "comment of 65535 bytes", writeZip({ entry("a", "x") }, longComment), UnZip::Ok, { "a" }, 0,
          longComment },
        { "entries listed by name", writeZip({ entry("z/last", "1"), entry("a/first", "2"), entry("m", "3") }),
          UnZip::Ok, { "a/first", "m", "z/last" } },
        { "unsupported entries are skipped", writeZip({ entry("a", "1"), implode, zip64, noName, entry("e", "5") }),
          UnZip::Ok, { "a", "e" }, 3 },
        { "shorter than an end record", QByteArray("PK\x05\x06 short"), UnZip::InvalidArchive, {} },
        { "no end record", randomBytes(5000, 3).replace("PK", "pk"), UnZip::InvalidArchive, {} },
        { "truncated archive", two.left(two.size() - 10), UnZip::InvalidArchive, {} },
        { "directory past the end", shortDirectory, UnZip::Corrupted, {} },
        { "directory cut after one entry", cutSecond, UnZip::PartiallyCorrupted, {} },
    };
}

TEST(UnZipTest, OpensAndListsArchives)
{
    for (const OpenCase& row : openCases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        writeFile(dir.filePath("a.zip"), row.archive);
        UnZip zip;
        EXPECT_EQ(row.expected, zip.open(dir.filePath("a.zip")));
        EXPECT_EQ(row.entries, names(zip.entries()));
        EXPECT_EQ(row.skipped, zip.skippedCount());
        EXPECT_EQ(QString::fromLatin1(row.comment), zip.archiveComment());
        if (row.expected == UnZip::Ok) {
            EXPECT_EQ(UnZip::Ok, zip.extractTo(dir.filePath("out")));
        } else {
            EXPECT_EQ(UnZip::NoOpenArchive, zip.extractTo(dir.filePath("out")));
        }
    }
    UnZip zip;
    EXPECT_EQ(UnZip::FileNotFound, zip.open("/no/such/archive.zip"));
    EXPECT_EQ(UnZip::NoOpenArchive, zip.extractTo(QDir::tempPath()));
}

TEST(UnZipTest, ListsEntryDetails)
{
    ZipEntryLayout stored = entry("docs/readme.txt", "stored text", 0);
    stored.comment = "a comment";
    ZipEntryLayout secret = entry("secret", "hidden");
    secret.password = "pw";
    QTemporaryDir dir;
    writeFile(dir.filePath("a.zip"), writeZip({ stored, entry("docs/", ""), secret }));
    UnZip zip;
    ASSERT_EQ(UnZip::Ok, zip.open(dir.filePath("a.zip")));
    const QList<UnZip::EntryInfo> entries = zip.entries();
    ASSERT_EQ(3, entries.size());
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_EQ("docs/readme.txt", entries[1].name);
    EXPECT_EQ("a comment", entries[1].comment);
    EXPECT_EQ(UnZip::Stored, entries[1].method);
    EXPECT_EQ(11u, entries[1].size);
    EXPECT_EQ(11u, entries[1].compressedSize);
    EXPECT_EQ(zipwriter::crc("stored text"), entries[1].crc);
    EXPECT_EQ(QDateTime(QDate(2021, 3, 14), QTime(12, 34, 56), Qt::LocalTime), entries[1].modified);
    EXPECT_FALSE(entries[1].encrypted);
    EXPECT_EQ(UnZip::Deflated, entries[2].method);
    EXPECT_TRUE(entries[2].encrypted);
    EXPECT_EQ(UnZip::Ok, zip.open(dir.filePath("a.zip")));  // reopening closes first
    zip.close();
    EXPECT_TRUE(zip.entries().isEmpty());
    zip.close();
}

struct ExtractCase
{
    const char* name;
    QList<ZipEntryLayout> entries;
    int expected;
    std::map<QString, QByteArray> files;  // everything below the target folder afterwards
    int options = UnZip::KeepFolders;
    QString password = QString();
};

std::vector<ExtractCase> extractCases()
{
    const QByteArray big = randomBytes(300 * 1024, 1) + QByteArray(200 * 1024, 'z');
    ZipEntryLayout bigStored = entry("big.stored", big, 0);
    ZipEntryLayout bigDeflated = entry("big.deflated", big);
    ZipEntryLayout withSignature = entry("descriptor", "with a signature");
    withSignature.descriptor = true;
    ZipEntryLayout withoutSignature = entry("no-signature", "without one");
    withoutSignature.descriptor = true;
    withoutSignature.descriptorSignature = false;
    ZipEntryLayout broken = entry("b-broken", QByteArray(5000, 'x') + randomBytes(3000, 2));
    broken.flipDataByte = 40;
    ZipEntryLayout badCrc = entry("a-bad-crc", "crc lies");
    badCrc.storedCrc = 1234;
    ZipEntryLayout locked = entry("locked", "secret text");
    locked.password = "open sesame";
    ZipEntryLayout lockedDescriptor = entry("locked-too", "more secret text");
    lockedDescriptor.password = "open sesame";
    lockedDescriptor.descriptor = true;
    ZipEntryLayout lockedStored = entry("locked-stored", "stored secret", 0);
    lockedStored.password = "open sesame";
    ZipEntryLayout bomb = entry("bomb", QByteArray(4 * 1024 * 1024, '\0'));
    bomb.centralSize = 1000;
    bomb.localSize = 1000;
    ZipEntryLayout shortSize = entry("short", "twelve bytes");
    shortSize.centralSize = 20;
    shortSize.localSize = 20;
    ZipEntryLayout renamed = entry("named", "data");
    renamed.localName = QByteArray("other");
    ZipEntryLayout inconsistent = entry("sizes", "data");
    inconsistent.localSize = 3;
    ZipEntryLayout encryptedEmpty = entry("tiny", "");
    encryptedEmpty.method = 0;
    encryptedEmpty.password = "p";
    encryptedEmpty.cutStored = 5;
    // Two entries sharing one local header's data.
    ZipEntryLayout first = entry("one", QByteArray(100000, 'o'));
    ZipEntryLayout overlap = entry("two", QByteArray(100000, 'o'));
    overlap.headerOffset = 0;
    overlap.localName = QByteArray("two");

    using Files = std::map<QString, QByteArray>;
    return {
        { "stored and deflated above the buffer size", { bigStored, bigDeflated, entry("dir/", "") },
          UnZip::Ok, Files{ { "big.stored", big }, { "big.deflated", big } } },
        { "folders are kept", { entry("a/b/c.txt", "deep"), entry("top", "top") }, UnZip::Ok,
          Files{ { "a/b/c.txt", "deep" }, { "top", "top" } } },
        { "folders are flattened", { entry("a/b/c.txt", "deep"), entry("a/", "") }, UnZip::Ok,
          Files{ { "c.txt", "deep" } }, UnZip::FlattenFolders },
        { "check only writes nothing", { entry("a/b.txt", "x"), entry("a/", "") }, UnZip::Ok, Files{},
          UnZip::CheckOnly },
        { "check only finds a broken entry", { broken }, UnZip::ZlibError, Files{}, UnZip::CheckOnly },
        { "data descriptors", { withSignature, withoutSignature }, UnZip::Ok,
          Files{ { "descriptor", "with a signature" }, { "no-signature", "without one" } } },
        { "broken deflate data", { entry("a", "fine"), broken, entry("c", "never") }, UnZip::ZlibError,
          Files{ { "a", "fine" } } },
        { "crc mismatch stops in name order", { entry("b", "after"), badCrc }, UnZip::Corrupted, Files{} },
        { "right password", { locked, lockedDescriptor, lockedStored }, UnZip::Ok,
          Files{ { "locked", "secret text" }, { "locked-too", "more secret text" },
                 { "locked-stored", "stored secret" } },
          UnZip::KeepFolders, "open sesame" },
        { "wrong password skips the entry", { locked, entry("plain", "plain") }, UnZip::Ok,
          Files{ { "plain", "plain" } }, UnZip::KeepFolders, "wrong" },
        { "no password, last entry skipped", { entry("a", "plain"), locked }, UnZip::Skip, Files{ { "a", "plain" } } },
        { "encryption header cut short", { encryptedEmpty }, UnZip::Corrupted, Files{}, UnZip::KeepFolders, "p" },
        { "inflates past its size", { entry("a", "fine"), bomb }, UnZip::Corrupted, Files{ { "a", "fine" } } },
        { "shorter than its size", { shortSize }, UnZip::Corrupted, Files{} },
        { "local name differs", { renamed }, UnZip::HeaderConsistencyError, Files{} },
        { "local size differs", { inconsistent }, UnZip::HeaderConsistencyError, Files{} },
        { "overlapping entries", { first, overlap }, UnZip::HeaderConsistencyError, Files{} },
        { "climbs with ..", { entry("a", "fine"), entry("../x", "evil") }, UnZip::UnsafeEntryName, Files{} },
        { "climbs from a folder", { entry("a/../../x", "evil"), entry("b", "fine") }, UnZip::UnsafeEntryName,
          Files{} },
        { "climbs with a backslash", { entry("b", "fine"), entry("..\\x", "evil") }, UnZip::UnsafeEntryName,
          Files{} },
        { "absolute name", { entry("/etc/x", "evil"), entry("b", "fine") }, UnZip::UnsafeEntryName, Files{} },
        { "drive letter", { entry("C:/x", "evil") }, UnZip::UnsafeEntryName, Files{} },
    };
}

TEST(UnZipTest, ExtractsAndRefusesEntries)
{
    for (const ExtractCase& row : extractCases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        writeFile(dir.filePath("a.zip"), writeZip(row.entries));
        UnZip zip;
        zip.usePassword(row.password);
        ASSERT_EQ(UnZip::Ok, zip.open(dir.filePath("a.zip")));
        const QString target = dir.filePath("deep/target");
        QDir().mkpath(target);
        EXPECT_EQ(row.expected, zip.extractTo(target, row.options));
        EXPECT_EQ(row.files, filesBelow(target));
        // Nothing beside the target folder or the archive.
        EXPECT_EQ(QStringList({ "a.zip", "deep" }), QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
        EXPECT_EQ(QStringList({ "target" }), QDir(dir.filePath("deep")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
        EXPECT_FALSE(QFile::exists("/etc/x") && readAll("/etc/x") == "evil");
    }
}

// Entry names are UTF-8 when the entry says so (flag bit 11), else the
// format's code page 437; either normalization form comes out as written.
TEST(UnZipTest, EntryNamesAreReadInTheirEncoding)
{
    const quint16 utf8 = 0x800;
    const QString precomposed = QStringLiteral("caf\u00e9.txt");
    const QString decomposed = QStringLiteral("cafe\u0301.txt");
    struct Row {
        const char* name;
        QByteArray raw;
        quint16 flags;
        QString expected;  // empty: the archive is refused
    };
    const Row rows[] = {
        { "UTF-8, precomposed", precomposed.toUtf8(), utf8, precomposed },
        { "UTF-8, decomposed", decomposed.toUtf8(), utf8, decomposed },
        { "UTF-8 in a folder", QStringLiteral("d\u00e9p\u00f4t/\u65e5\u672c.txt").toUtf8(), utf8,
          QStringLiteral("d\u00e9p\u00f4t/\u65e5\u672c.txt") },
        { "code page 437", QByteArray("caf\x82.txt"), 0, precomposed },
        { "code page 437, other letters", QByteArray("\x94l \xe1\xa4.txt"), 0, QStringLiteral("\u00f6l \u00df\u00f1.txt") },
        { "UTF-8 bytes without the flag are code page 437", precomposed.toUtf8(), 0,
          QStringLiteral("caf\u251c\u2310.txt") },
        { "plain ASCII either way", QByteArray("plain.txt"), utf8, QStringLiteral("plain.txt") },
        { "invalid UTF-8 under the flag", QByteArray("caf\xe9.txt"), utf8, QString() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZipEntryLayout named = entry(row.raw, "text");
        named.flags = row.flags;
        QTemporaryDir dir;
        writeFile(dir.filePath("a.zip"), writeZip({ named }));
        UnZip zip;
        ASSERT_EQ(UnZip::Ok, zip.open(dir.filePath("a.zip")));
        const QString target = dir.filePath("target");
        QDir().mkpath(target);
        if (row.expected.isEmpty()) {
            EXPECT_EQ(UnZip::UnsafeEntryName, zip.extractTo(target, UnZip::KeepFolders));
            EXPECT_TRUE(filesBelow(target).empty());
            continue;
        }
        EXPECT_EQ(QStringList{ row.expected }, names(zip.entries()));
        ASSERT_EQ(UnZip::Ok, zip.extractTo(target, UnZip::KeepFolders));
        EXPECT_EQ((std::map<QString, QByteArray>{ { row.expected, "text" } }), filesBelow(target));
    }
}

TEST(UnZipTest, ReplacesFilesWithoutDisturbingTheirReaders)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("t");
    const QByteArray oldBytes = QByteArray(8192, 'o');
    writeFile(target + "/dict.tcb", oldBytes);
    writeFile(target + "/keep.txt", "kept");
    writeFile(target + "/fails", "the old file");

    // A reader that has the old file open and mapped, as the engine has.
    QFile reader(target + "/dict.tcb");
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    uchar* mapped = reader.map(0, oldBytes.size());
    ASSERT_NE(nullptr, mapped);

    ZipEntryLayout broken = entry("fails", QByteArray(5000, 'n'));
    broken.flipDataByte = 10;
    writeFile(dir.filePath("a.zip"), writeZip({ entry("dict.tcb", QByteArray(9000, 'N')), broken }));
    UnZip zip;
    ASSERT_EQ(UnZip::Ok, zip.open(dir.filePath("a.zip")));
    EXPECT_NE(UnZip::Ok, zip.extractTo(target));

    EXPECT_EQ(QByteArray(9000, 'N'), readAll(target + "/dict.tcb"));
    EXPECT_EQ(oldBytes, QByteArray(reinterpret_cast<const char*>(mapped), oldBytes.size()));
    EXPECT_TRUE(reader.seek(0));
    EXPECT_EQ(oldBytes, reader.readAll());
    EXPECT_EQ(QByteArray("kept"), readAll(target + "/keep.txt"));
    // A failed entry leaves the file it would have replaced, and no
    // temporary file.
    EXPECT_EQ(QByteArray("the old file"), readAll(target + "/fails"));
    EXPECT_EQ(QStringList({ "dict.tcb", "fails", "keep.txt" }), QDir(target).entryList(QDir::Files | QDir::Hidden));
}

// What the entries to be extracted add up to is weighed against the bound
// and the free space before the first file is written; entries left out
// do not count.
TEST(UnZipTest, TotalSizeAndFreeSpaceAreCheckedBeforeWriting)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.zip"), writeZip({ entry("first", QByteArray(1000, 'a')),
                                                zipwriter::deflatedZeros("second", 30 * 1000 * 1000) }));
    const qint64 total = 1000 + 30 * 1000 * 1000;
    const struct
    {
        const char* name;
        qint64 maxTotal;  // 0: no bound
        qint64 free;      // -1: unknown
        bool firstOnly;
        int expected;
    } rows[] = {
        { "past the bound", total - 1, -1, false, UnZip::TooLarge },
        { "at the bound", total, -1, false, UnZip::Ok },
        { "past the bound, the large entry left out", 2000, -1, true, UnZip::Ok },
        { "no room", 0, 20 * 1000 * 1000, false, UnZip::NotEnoughSpace },
        { "room for the small entry only", 0, 1024 * 1024, true, UnZip::Ok },
        { "too large and no room", 1000, 0, false, UnZip::TooLarge },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString target = dir.filePath(QString("t-%1").arg(&row - rows));
        UnZip zip;
        zip.setMaxTotalBytes(row.maxTotal);
        const qint64 free = row.free;
        zip.setFreeSpaceQuery([free](const QString&) { return free; });
        ASSERT_EQ(UnZip::Ok, zip.open(dir.filePath("a.zip")));
        const int result = row.firstOnly ? zip.extractEntriesTo(target, { "first" }) : zip.extractTo(target);
        EXPECT_EQ(row.expected, result);
        const std::map<QString, QByteArray> files = filesBelow(target);
        if (row.expected != UnZip::Ok)
            EXPECT_TRUE(files.empty());
        else
            EXPECT_EQ(row.firstOnly ? 1u : 2u, files.size());
        QDir(target).removeRecursively();
    }
}

TEST(UnZipTest, ExtractionFailuresOnTheFileSystem)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.zip"), writeZip({ entry("sub/file", "x"), entry("top", "y") }));
    UnZip zip;
    ASSERT_EQ(UnZip::Ok, zip.open(dir.filePath("a.zip")));
    // The target's folder is missing and may not be created.
    EXPECT_EQ(UnZip::OpenFailed, zip.extractTo(dir.filePath("missing"), UnZip::FlattenFolders | UnZip::NoTargetFolderCreation));
    // A file stands where a folder is needed.
    writeFile(dir.filePath("blocked/sub"), "a file");
    EXPECT_EQ(UnZip::CreateDirFailed, zip.extractTo(dir.filePath("blocked")));
}

// Archives made by Info-ZIP's zip, with and without a password.
TEST(UnZipTest, ReadsArchivesOfTheZipCommand)
{
    const QString zipCommand = QStandardPaths::findExecutable("zip");
    if (zipCommand.isEmpty())
        GTEST_SKIP() << "the zip command is not installed (scripts/setup-deps.sh installs it)";
    QTemporaryDir dir;
    const QByteArray big = randomBytes(100 * 1024, 5) + QByteArray(400 * 1024, 'r');
    writeFile(dir.filePath("src/contents/a.txt"), "alpha\n");
    writeFile(dir.filePath("src/contents/sub/big.bin"), big);
    writeFile(dir.filePath("src/contents/empty"), "");
    for (const QString& password : { QString(), QStringLiteral("s3cret") }) {
        SCOPED_TRACE(password.toStdString());
        QProcess process;
        process.setWorkingDirectory(dir.filePath("src"));
        QStringList arguments{ "-q", "-r" };
        if (!password.isEmpty())
            arguments << "-P" << password;
        const QString archive = dir.filePath(password.isEmpty() ? "plain.zip" : "locked.zip");
        process.start(zipCommand, arguments << archive << "contents");
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(0, process.exitCode()) << process.readAllStandardError().constData();

        UnZip zip;
        ASSERT_EQ(UnZip::Ok, zip.open(archive));
        EXPECT_EQ(QStringList({ "contents/", "contents/a.txt", "contents/empty", "contents/sub/",
                                "contents/sub/big.bin" }),
                  names(zip.entries()));
        if (!password.isEmpty()) {
            zip.usePassword("wrong");
            const QString wrong = dir.filePath("wrong");
            // The one-byte password check passes a wrong password for about
            // one archive in 256 (zip picks its headers at random); only the
            // CRC then refuses an entry, as corrupted, and an empty entry has
            // none to fail.
            const int refused = zip.extractTo(wrong);
            EXPECT_TRUE(refused == UnZip::Skip || refused == UnZip::Corrupted) << refused;
            auto extracted = filesBelow(wrong);
            extracted.erase("contents/empty");
            EXPECT_EQ((std::map<QString, QByteArray>{}), extracted);
            zip.usePassword(password);
        }
        const QString out = dir.filePath("out" + password);
        EXPECT_EQ(UnZip::Ok, zip.extractTo(out));
        EXPECT_EQ((std::map<QString, QByteArray>{ { "contents/a.txt", "alpha\n" }, { "contents/empty", "" },
                                                  { "contents/sub/big.bin", big } }),
                  filesBelow(out));
    }
}

} // namespace
