/*
 * Checks that setting a broken file aside also prunes the older copies of that name and leaves the
 * rest of the folder alone. A temporary folder is filled with old copies and look-alikes, one call
 * to setAsideBrokenFile follows, and the listing afterwards is compared with the expected
 * survivors. The look-alikes have to exist before that call, since the pruning is seen through it.
 */
#include "platform/BrokenFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Set-aside copies do not pile up: the newest few of each name stay.
TEST(BrokenFile, KeepsOnlyTheNewestSetAsideCopies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("time_tracker.json");
    // Older copies, out of order; "-10" comes after "-2" within a second.
    const QStringList older = { "time_tracker.json.broken-20200101T000000Z",
                                "time_tracker.json.broken-20200101T000000Z-2",
                                "time_tracker.json.broken-20200101T000000Z-10",
                                "time_tracker.json.broken-20190505T101010Z",
                                "time_tracker.json.broken-20210101T000000Z",
                                "time_tracker.json.broken-20220101T000000Z" };
    for (const QString& name : older)
        writeFile(dir.filePath(name), name.toUtf8());
    // Not ours to delete: another file's copies, a name we never make, a folder.
    const QStringList others = { "analytics.json.broken-20000101T000000Z", "time_tracker.json.broken-notes",
                                 "time_tracker.json.broken-20000101T000000Z.txt" };
    for (const QString& name : others)
        writeFile(dir.filePath(name), "keep");
    // Dated before the real copies and a folder besides: if it were counted among them, it would
    // be the first to go.
    ASSERT_TRUE(QDir(dir.path()).mkdir("time_tracker.json.broken-19990101T000000Z"));

    writeFile(path, "null\n");
    const QString setAside = setAsideBrokenFile(path);
    ASSERT_FALSE(setAside.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // The pattern also matches the look-alike ending in .txt, so the names in others are taken out
    // before comparing.
    QStringList kept = QDir(dir.path()).entryList({ "time_tracker.json.broken-2*" }, QDir::Files);
    for (const QString& name : others)
        kept.removeAll(name);
    kept.sort();
    // Six old copies and the new one make seven; five stay, so the 2019 copy and the unsuffixed
    // one of 2020 go. Within one second, no suffix is the oldest.
    QStringList expected = { "time_tracker.json.broken-20200101T000000Z-10",
                             "time_tracker.json.broken-20210101T000000Z",
                             "time_tracker.json.broken-20220101T000000Z",
                             QFileInfo(setAside).fileName() };
    expected << "time_tracker.json.broken-20200101T000000Z-2";
    expected.sort();
    ASSERT_EQ(kKeptBrokenFiles, 5);
    EXPECT_EQ(kept.join('\n').toStdString(), expected.join('\n').toStdString());
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QDir(dir.filePath("time_tracker.json.broken-19990101T000000Z")).exists());
}
