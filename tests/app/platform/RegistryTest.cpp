#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <vector>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/Registry.h"

namespace {

QByteArray fileBytes(const QString& path);

const char* const kProductKey = "SOFTWARE\\Orvantis\\Zelto";

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("ZELTO_REGISTRY_DIR", dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("ZELTO_REGISTRY_DIR"); }

    QJsonObject hiveJson(Registry::Hive hive)
    {
        QFile file(Registry::hiveFile(hive));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    void writeHiveText(Registry::Hive hive, const QByteArray& text)
    {
        QFile file(Registry::hiveFile(hive));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir dir;
};

TEST_F(RegistryTest, HivesLiveInTheOverrideFolder)
{
    EXPECT_EQ(Registry::hiveFile(Registry::CurrentUser), dir.path() + "/current_user.json");
    EXPECT_EQ(Registry::hiveFile(Registry::LocalMachine), dir.path() + "/local_machine.json");
}

TEST(RegistryLocationTest, DefaultHiveFolders)
{
    QTemporaryDir config;
    qunsetenv("ZELTO_REGISTRY_DIR");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(Registry::hiveFile(Registry::CurrentUser),
              config.path() + "/Orvantis/registry/current_user.json");
    EXPECT_EQ(Registry::hiveFile(Registry::LocalMachine),
              QString("/etc/xdg/Orvantis/registry/local_machine.json"));
}

TEST_F(RegistryTest, StringAndNumberRoundTrip)
{
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kProductKey, "ZD_CURID", "abc-123 ñ"));
    ASSERT_TRUE(Registry::writeNumber(Registry::LocalMachine, "SOFTWARE/Test", "SP", 1));
    ASSERT_TRUE(Registry::writeNumber(Registry::LocalMachine, "SOFTWARE/Test", "Big", 4294967295LL));

    QString text;
    qint64 number = 0;
    EXPECT_TRUE(Registry::readString(Registry::CurrentUser, kProductKey, "ZD_CURID", text));
    EXPECT_EQ(text, QString("abc-123 ñ"));
    EXPECT_TRUE(Registry::readNumber(Registry::LocalMachine, "SOFTWARE/Test", "SP", number));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(Registry::readNumber(Registry::LocalMachine, "SOFTWARE/Test", "Big", number));
    EXPECT_EQ(number, 4294967295LL);

    // The hives are separate files.
    EXPECT_FALSE(Registry::readString(Registry::LocalMachine, kProductKey, "ZD_CURID", text));
    EXPECT_FALSE(Registry::keyExists(Registry::CurrentUser, "SOFTWARE/Test"));

    // Overwriting replaces the value, also with another type.
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kProductKey, "ZD_CURID", "second"));
    EXPECT_TRUE(Registry::readString(Registry::CurrentUser, kProductKey, "ZD_CURID", text));
    EXPECT_EQ(text, QString("second"));
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kProductKey, "ZD_CURID", "one"));
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, "software/ORVANTIS/zelto/", "zd_curid", "two"));

    const struct { const char* key; const char* name; } rows[] = {
        { "SOFTWARE\\Orvantis\\Zelto", "ZD_CURID" },
        { "software\\orvantis\\zelto", "zd_curid" },
        { "Software/Orvantis/Zelto", "Zd_CurId" },
        { "\\SOFTWARE\\\\Orvantis/Zelto\\", "ZD_CURID" },
    };
    for (const auto& row : rows) {
        QString text;
        EXPECT_TRUE(Registry::readString(Registry::CurrentUser, row.key, row.name, text)) << row.key;
        EXPECT_EQ(text, QString("two")) << row.key;
        EXPECT_TRUE(Registry::valueExists(Registry::CurrentUser, row.key, row.name)) << row.key;
    }

    // One key and one value, spelled as first written.
    const QJsonObject root = hiveJson(Registry::CurrentUser);
    EXPECT_EQ(root.keys(), QStringList({ "SOFTWARE", "SOFTWARE/Orvantis", "SOFTWARE/Orvantis/Zelto" }));
    EXPECT_EQ(root.value("SOFTWARE/Orvantis/Zelto").toObject().keys(), QStringList({ "ZD_CURID" }));
}

TEST_F(RegistryTest, MissingAndMistypedValuesAreNotRead)
{
    writeHiveText(Registry::CurrentUser,
                  R"({"SOFTWARE": {}, "SOFTWARE/K": {"s": "text", "n": 7, "f": 1.5, "b": true, "l": [1], "w": 8.0,
                      "u": 18446744073709551615, "d": 9007199254740993}})");
    QString text = "unchanged";
    qint64 number = 42;

    EXPECT_FALSE(Registry::readString(Registry::CurrentUser, "SOFTWARE/K", "n", text));
    EXPECT_FALSE(Registry::readString(Registry::CurrentUser, "SOFTWARE/K", "b", text));
    EXPECT_FALSE(Registry::readString(Registry::CurrentUser, "SOFTWARE/K", "missing", text));
    EXPECT_FALSE(Registry::readString(Registry::CurrentUser, "SOFTWARE/Missing", "s", text));
    EXPECT_FALSE(Registry::readString(Registry::CurrentUser, "", "s", text));
    EXPECT_EQ(text, QString("unchanged"));

    EXPECT_FALSE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/K", "s", number));
    EXPECT_FALSE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/K", "f", number));
    EXPECT_FALSE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/K", "l", number));
    EXPECT_FALSE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/K", "b", number));
    EXPECT_FALSE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/K", "u", number));
    EXPECT_FALSE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/K", "d", number));
    EXPECT_EQ(number, 42);
    // A whole number written with a fraction part is still a number.
    EXPECT_TRUE(Registry::readNumber(Registry::CurrentUser, "SOFTWARE/K", "w", number));
    EXPECT_EQ(number, 8);

    // A value of a foreign type still exists.
    EXPECT_TRUE(Registry::valueExists(Registry::CurrentUser, "SOFTWARE/K", "b"));
    EXPECT_FALSE(Registry::valueExists(Registry::CurrentUser, "SOFTWARE/K", "missing"));

    // Without any hive file nothing exists.
    EXPECT_FALSE(Registry::keyExists(Registry::LocalMachine, "SOFTWARE"));
    EXPECT_FALSE(Registry::valueExists(Registry::LocalMachine, "SOFTWARE", "x"));
}

TEST_F(RegistryTest, KeysAndValuesAreCreatedAndDeleted)
{
    EXPECT_FALSE(Registry::createKey(Registry::CurrentUser, "/"));
    ASSERT_TRUE(Registry::createKey(Registry::CurrentUser, "A\\B\\C"));
    EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser, "a"));
    EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser, "a/b"));
    EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser, "a/b/c"));
    EXPECT_TRUE(Registry::createKey(Registry::CurrentUser, "a/b"));   // already there

    // Only a key without subkeys can go, and only once.
    EXPECT_FALSE(Registry::deleteKey(Registry::CurrentUser, "A/B"));
    EXPECT_TRUE(Registry::deleteKey(Registry::CurrentUser, "a/B/c"));
    EXPECT_FALSE(Registry::deleteKey(Registry::CurrentUser, "A/B/C"));
    EXPECT_TRUE(Registry::keyExists(Registry::CurrentUser, "A/B"));

    // A key named like the start of another is not its parent.
    ASSERT_TRUE(Registry::createKey(Registry::CurrentUser, "A/BC"));
    EXPECT_TRUE(Registry::deleteKey(Registry::CurrentUser, "A/B"));

    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, "A", "v", "x"));
    EXPECT_TRUE(Registry::deleteValue(Registry::CurrentUser, "a", "V"));
    EXPECT_FALSE(Registry::deleteValue(Registry::CurrentUser, "a", "V"));
    EXPECT_FALSE(Registry::valueExists(Registry::CurrentUser, "A", "v"));
    EXPECT_FALSE(Registry::deleteValue(Registry::CurrentUser, "Z", "v"));
}

TEST_F(RegistryTest, WritesReplaceTheFileAtomically)
{
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kProductKey, "ZD_CURID", "old"));
    const QString path = Registry::hiveFile(Registry::CurrentUser);

    // A hard link keeps the old file: a write in place would change it too.
    const QString link = dir.path() + "/before.json";
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, kProductKey, "ZD_CURID", "new"));

    QFile before(link);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_TRUE(before.readAll().contains("\"old\""));
    QString text;
    EXPECT_TRUE(Registry::readString(Registry::CurrentUser, kProductKey, "ZD_CURID", text));
    EXPECT_EQ(text, QString("new"));

    // No temporary file is left behind; the lock file beside the hive stays
    // for the next writer.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({ "before.json", "current_user.json", "current_user.json.lock" }));
}

// The files set aside beside the user's hive, by name.
QStringList setAsideFiles(const QString& folder)
{
    return QDir(folder).entryList({ "current_user.json.broken-*" }, QDir::Files | QDir::Hidden, QDir::Name);
}

// A user's hive that cannot be read is renamed aside with its bytes, told,
// and a new hive starts in its place: reads find nothing, writes work.
TEST_F(RegistryTest, UnreadableUserHiveIsSetAsideAndANewOneStarts)
{
    QByteArray oversized = "{\"K\": {\"v\": \"";
    oversized += QByteArray(4 * 1024 * 1024, 'x') + "\"}}";
    const struct
    {
        const char* name;
        QByteArray text;
    } rows[] = {
        { "cut short", "{\"SOFTWARE\": {\"v\": \"x\"" },
        { "nested 1,001 deep", QByteArray(1001, '[') + QByteArray(1001, ']') },
        { "objects nested 1,001 deep", QByteArray().append("{\"a\":").repeated(1001) + "1" + QByteArray(1001, '}') },
        { "an array", "[1, 2]" },
        { "larger than 4 MiB", oversized },
    };
    static QStringList told;
    Registry::setLogFunction([](const QString& text) { told << text; });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        told.clear();
        for (const QString& name : setAsideFiles(dir.path()))
            QFile::remove(dir.filePath(name));
        writeHiveText(Registry::CurrentUser, row.text);

        QString text;
        EXPECT_FALSE(Registry::readString(Registry::CurrentUser, "SOFTWARE", "v", text));
        const QStringList aside = setAsideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(fileBytes(dir.filePath(aside.front())), row.text);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().contains(aside.front())) << told.front().toStdString();

        EXPECT_FALSE(QFileInfo::exists(Registry::hiveFile(Registry::CurrentUser)));
        ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, "SOFTWARE", "w", "y"));
        EXPECT_TRUE(Registry::readString(Registry::CurrentUser, "SOFTWARE", "w", text));
        EXPECT_EQ(text, QString("y"));
        EXPECT_EQ(hiveJson(Registry::CurrentUser).keys(), QStringList({ "SOFTWARE" }));
    }
    Registry::setLogFunction(nullptr);
}

// The hive is never written larger than it may be read: such a change is
// refused and the hive keeps what it had.
TEST_F(RegistryTest, AChangeThatWouldPassTheSizeCapIsNotSaved)
{
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, "SOFTWARE", "v", "x"));
    EXPECT_FALSE(Registry::writeString(Registry::CurrentUser, "SOFTWARE", "w", QString(4 * 1024 * 1024, 'y')));
    QString text;
    EXPECT_TRUE(Registry::readString(Registry::CurrentUser, "SOFTWARE", "v", text));
    EXPECT_EQ(text, QString("x"));
    EXPECT_FALSE(Registry::valueExists(Registry::CurrentUser, "SOFTWARE", "w"));
    EXPECT_TRUE(setAsideFiles(dir.path()).isEmpty());
}

// A set-aside file never replaces an earlier one.
TEST_F(RegistryTest, EarlierSetAsideFilesAreKept)
{
    for (const QByteArray& text : { QByteArray("{"), QByteArray("["), QByteArray("{\"a\"") }) {
        writeHiveText(Registry::CurrentUser, text);
        EXPECT_FALSE(Registry::keyExists(Registry::CurrentUser, "SOFTWARE"));
    }
    QList<QByteArray> kept;
    for (const QString& name : setAsideFiles(dir.path()))
        kept << fileBytes(dir.filePath(name));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, QList<QByteArray>({ "[", "{", "{\"a\"" }));
}

// The machine's hive is the installer's: one that cannot be read reads as
// empty, is never overwritten and stays where it is.
TEST_F(RegistryTest, UnreadableMachineHiveIsLeftAsItIs)
{
    const QByteArray broken = QByteArray(1001, '[') + QByteArray(1001, ']');
    writeHiveText(Registry::LocalMachine, broken);
    static int told = 0;
    told = 0;
    Registry::setLogFunction([](const QString&) { ++told; });

    QString text;
    EXPECT_FALSE(Registry::readString(Registry::LocalMachine, "SOFTWARE", "v", text));
    EXPECT_FALSE(Registry::keyExists(Registry::LocalMachine, "SOFTWARE"));
    EXPECT_FALSE(Registry::writeString(Registry::LocalMachine, "SOFTWARE", "w", "y"));
    EXPECT_GE(told, 1);
    Registry::setLogFunction(nullptr);

    QFile file(Registry::hiveFile(Registry::LocalMachine));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
    EXPECT_TRUE(setAsideFiles(dir.path()).isEmpty());
}

void setModifiedLongAgo(const QString& path)
{
    const timespec times[2] = { { 0, UTIME_OMIT }, { ::time(nullptr) - 3600, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A large hive is read once while it stays the same file; a change by
// another program (a new file renamed in, or one written in place) is seen
// at the next call.
TEST_F(RegistryTest, AnUnchangedHiveIsNotReadAgain)
{
    QByteArray text = "{\"SOFTWARE/Key17\": {\"v\": \"value number 17\"}, \"SOFTWARE/Many\": {";
    for (int i = 0; i < 60000; ++i)
        text += "\"v" + QByteArray::number(i) + "\": \"value number " + QByteArray::number(i) + "\",";
    text += "\"last\": 0}, \"SOFTWARE\": {\"v\": \"first\"}}";
    ASSERT_LT(text.size(), 4 * 1024 * 1024);
    const QString path = Registry::hiveFile(Registry::CurrentUser);
    writeHiveText(Registry::CurrentUser, text);
    setModifiedLongAgo(path);

    QString value;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Registry::readString(Registry::CurrentUser, "SOFTWARE", "v", value));
    const qint64 firstNs = clock.nsecsElapsed();
    EXPECT_EQ(value, QString("first"));
    clock.restart();
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(Registry::readString(Registry::CurrentUser, "SOFTWARE/Key17", "v", value));
    const qint64 laterNs = clock.nsecsElapsed();
    EXPECT_EQ(value, QString("value number 17"));
    // Reading the file again each time would cost about 40 times the first.
    EXPECT_LT(laterNs, 8 * firstNs) << "first " << firstNs << " ns, 40 more " << laterNs << " ns";

    // Another program renames a new file in.
    {
        QFile next(dir.filePath("next.json"));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write("{\"SOFTWARE\": {\"v\": \"second\"}}");
    }
    setModifiedLongAgo(dir.filePath("next.json"));
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("next.json")).constData(), QFile::encodeName(path).constData()),
              0);
    ASSERT_TRUE(Registry::readString(Registry::CurrentUser, "SOFTWARE", "v", value));
    EXPECT_EQ(value, QString("second"));

    // Another program writes the file in place, with the same size and just now.
    writeHiveText(Registry::CurrentUser, "{\"SOFTWARE\": {\"v\": \"third!\"}}");
    ASSERT_TRUE(Registry::readString(Registry::CurrentUser, "SOFTWARE", "v", value));
    EXPECT_EQ(value, QString("third!"));
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

TEST(RegistryFolderTest, UserHiveIsPrivate)
{
    QTemporaryDir base;
    const QString folder = base.path() + "/reg/nested";
    qputenv("ZELTO_REGISTRY_DIR", folder.toUtf8());
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, "K", "v", "x"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/current_user.json"), 0600u);
    EXPECT_EQ(modeOf(folder + "/current_user.json.lock"), 0600u);
    // A hive left readable by an earlier version becomes private at the
    // next write.
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "/current_user.json").constData(), 0644), 0);
    ASSERT_TRUE(Registry::writeNumber(Registry::CurrentUser, "K", "n", 1));
    EXPECT_EQ(modeOf(folder + "/current_user.json"), 0600u);
    qunsetenv("ZELTO_REGISTRY_DIR");
}

// Four processes change one hive at the same time: every value of each is
// kept. Run as a writer (ZELTO_REGISTRY_WRITER set) the case writes its
// share instead.
TEST(RegistryProcessesTest, ConcurrentWritersKeepEveryValue)
{
    constexpr int kValues = 500;
    const QString writer = qEnvironmentVariable("ZELTO_REGISTRY_WRITER");
    if (!writer.isEmpty()) {
        for (int i = 0; i < kValues; ++i)
            ASSERT_TRUE(Registry::writeNumber(Registry::CurrentUser, "Shared", writer + QString::number(i), i));
        return;
    }
    QTemporaryDir base;
    const QStringList writers { "first", "second", "third", "fourth" };
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString& name : writers) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZELTO_REGISTRY_DIR", base.path());
        environment.insert("ZELTO_REGISTRY_WRITER", name);
        children.emplace_back(new QProcess);
        children.back()->setProcessEnvironment(environment);
        children.back()->setProcessChannelMode(QProcess::MergedChannels);
        children.back()->start(QFile::symLinkTarget("/proc/self/exe"),
                               { "--gtest_filter=RegistryProcessesTest.ConcurrentWritersKeepEveryValue" });
    }
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(600000)) << child->readAll().toStdString();
        const QByteArray output = child->readAll();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }

    qputenv("ZELTO_REGISTRY_DIR", base.path().toUtf8());
    QFile file(Registry::hiveFile(Registry::CurrentUser));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject values = QJsonDocument::fromJson(file.readAll()).object().value("Shared").toObject();
    EXPECT_EQ(values.size(), kValues * writers.size());
    QStringList lost;
    for (const QString& name : writers) {
        for (int i = 0; i < kValues; ++i) {
            qint64 value = -1;
            if (!Registry::readNumber(Registry::CurrentUser, "Shared", name + QString::number(i), value) || value != i)
                lost << name + QString::number(i);
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " lost, among them " << lost.mid(0, 5).join(", ").toStdString();
    qunsetenv("ZELTO_REGISTRY_DIR");
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A hive or lock file that is a link, or that another user owns, is neither
// read nor written: the file elsewhere keeps its bytes, the link stays.
TEST_F(RegistryTest, LinkedOrForeignFilesAreRefused)
{
    enum Kind { HiveLink, LockLink, ForeignHive, ForeignLock };
    struct Row
    {
        const char* name;
        Kind kind;
    };
    const Row rows[] = {
        { "hive is a link", HiveLink },
        { "lock file is a link", LockLink },
        { "hive of another user", ForeignHive },
        { "lock file of another user", ForeignLock },
    };
    const QString hive = Registry::hiveFile(Registry::CurrentUser);
    const QString lock = hive + ".lock";
    const QByteArray victimBytes = "{\"SOFTWARE/Orvantis/Zelto\": {\"ZD_CURID\": \"victim\"}}";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.path() + "/victim.json";
        QFile::remove(hive);
        QFile::remove(lock);
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(victimBytes);
        }
        const bool foreign = row.kind == ForeignHive || row.kind == ForeignLock;
        if (foreign && getuid() != 0) {
            std::cout << "[  SKIPPED ] " << row.name << ": only root can give a file to another user\n";
            continue;
        }
        const QString target = row.kind == HiveLink || row.kind == ForeignHive ? hive : lock;
        if (foreign) {
            ASSERT_TRUE(QFile::copy(victim, target));
            ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        } else {
            ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(target).constData()), 0);
        }

        QString text;
        if (row.kind == HiveLink || row.kind == ForeignHive) {
            EXPECT_FALSE(Registry::readString(Registry::CurrentUser, kProductKey, "ZD_CURID", text));
        }
        EXPECT_FALSE(Registry::writeString(Registry::CurrentUser, kProductKey, "ZD_CURID", "ours"));
        EXPECT_FALSE(Registry::createKey(Registry::CurrentUser, "Other"));
        EXPECT_EQ(fileBytes(victim), victimBytes);
        if (!foreign)
            EXPECT_TRUE(QFileInfo(target).isSymLink());
        else
            EXPECT_EQ(fileBytes(target), victimBytes);
    }
    QFile::remove(hive);
    QFile::remove(lock);
}

// The user's registry folder is private even when it was there before.
TEST(RegistryFolderTest, ExistingUserFolderBecomesPrivate)
{
    QTemporaryDir base;
    const QString folder = base.path() + "/reg";
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    qputenv("ZELTO_REGISTRY_DIR", folder.toUtf8());
    ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, "K", "v", "x"));
    EXPECT_EQ(modeOf(folder), 0700u);
    qunsetenv("ZELTO_REGISTRY_DIR");
}

} // namespace
