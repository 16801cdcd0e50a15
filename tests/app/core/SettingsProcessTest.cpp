#include "core/MessageCipher.h"
#include "core/Settings.h"

#include "FreshProcess.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Cases that need a fresh process: a system locale chosen before Qt first
// reads it, and no application object yet. Each runs alone in a new copy of
// the test program.

TEST(SettingsProcess, DatesDoNotDependOnTheLocale)
{
    if (!FreshProcess::inside())
        return FreshProcess::runCurrentTest();
    // Qt reads the system locale once, on first use; nothing has read it yet.
    qputenv("LC_ALL", "de_DE.UTF-8");
    ASSERT_EQ(QLocale::system().name(), QString("de_DE"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("ZELTO_REGISTRY_DIR", dir.filePath("registry").toUtf8());

    Settings settings;
    settings.setDataDir(dir.path());
    settings.setLastSearchTime(QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6, 789)));
    settings.setFirstLoginTime(QDateTime(QDate(2020, 12, 13), QTime(23, 0, 1)));
    settings.save();
    Settings read;
    read.setDataDir(dir.path());
    read.load();

    QFile file(dir.filePath("settings.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text;
    ASSERT_TRUE(openMessage(file.readAll(), text));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(text));
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.firstChildElement("General").attribute("LastSearchTime"), QString("Sun Feb 3 04:05:06 2019"));
    EXPECT_EQ(root.firstChildElement("FirstTime").attribute("FirstLoginTime"), QString("Sun Dec 13 23:00:01 2020"));
    EXPECT_EQ(read.lastSearchTime(), QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6)));
    EXPECT_EQ(read.firstLoginTime(), QDateTime(QDate(2020, 12, 13), QTime(23, 0, 1)));
}

// The store may be created before the GUI, or in a program without one.
TEST(SettingsProcess, WindowPlaceFallsBackToFixedDefaultsWithoutScreen)
{
    if (!FreshProcess::inside())
        return FreshProcess::runCurrentTest();
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    Settings early;
    EXPECT_EQ(early.mainWindowXPosition(), 0);
    EXPECT_EQ(early.mainWindowYPosition(), 0);
    EXPECT_EQ(early.mainWindowWidth(), 480);
    EXPECT_EQ(early.mainWindowHeight(), 400);

    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Settings console;
    EXPECT_EQ(console.mainWindowXPosition(), 0);
    EXPECT_EQ(console.mainWindowYPosition(), 0);
}
