/*
 * Makes saves fail on purpose and collects the messages the user gets for them. The fault goes in
 * at the flush step of AtomicSave, a failed Settings save leads to a message window, and a timer
 * reads that window and closes it. The expected result is one message per folder, however often
 * saving to it fails. The notice, the fault and the environment variable belong to the whole
 * process, so Restore resets them at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <cerrno>
#include <string>

#include "AtomicSave.h"
#include "DialogTestSupport.h"
#include "core/Settings.h"
#include "core/UnsavedDataNotice.h"
#include "desktop/AutoRun.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/UnsavedDataMessage.h"

namespace {

// Every save of the settings and of the autostart entry fails for want of space.
int noSpaceForTheUsersFiles(AtomicSave::Step step, const std::string& path)
{
    // The length is compared first, as the subtraction would wrap round for a path shorter than
    // the ending. The leading slash makes the whole file name count: "/data/settings.xml" matches,
    // "/data/mysettings.xml" does not. A result of 0 lets the step go on.
    const auto endsWith = [&path](const std::string& end) {
        return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    return step == AtomicSave::Step::Flush && (endsWith("/settings.xml") || endsWith("/zelto.desktop")) ? ENOSPC
                                                                                                       : 0;
}

// Puts back what the test changed, also when it stops early.
struct Restore
{
    // Read when the object is built, so Restore must be declared before the variable is changed. A
    // null value means it was not set at all, which differs from set but empty.
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    ~Restore()
    {
        AtomicSave::setFault(nullptr);
        UnsavedDataNotice::instance()->reset();
        if (config.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config);
    }
};

} // namespace

TEST(UnsavedDataMessage, TellsEachFolderOnceInTheInterfaceLanguage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    Restore restore;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    const QString data = home.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data));
    // Folders told by an earlier test would otherwise count as told already.
    UnsavedDataNotice::instance()->reset();
    AtomicSave::setFault(noSpaceForTheUsersFiles);
    dialogtest::ScopedLanguage english(Language::English);
    ASSERT_TRUE(english.loaded);

    QWidget owner;
    owner.show();
    UnsavedDataMessage teller(&owner);
    QStringList shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A modal message runs an event loop of its own in which this timer still ticks, so it can
        // be answered from here. Closing it at once keeps the next tick from noting the same
        // window again.
        auto* message = qobject_cast<MessageWindow*>(QApplication::activeModalWidget());
        if (!message)
            return;
        shown << message->findChild<QLabel*>("labelTitleNewPasswordSent")->text() + " | "
                     + message->findChild<QLabel*>("labelTextNewPasswordSent")->text();
        message->done(0);
    });
    poll.start();

    Settings settings;
    settings.setDataDir(data);
    EXPECT_FALSE(settings.save());
    // Two failures before the loop runs must give one message, and the third, after it has been
    // read, none.
    EXPECT_FALSE(settings.save());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 30000));
    EXPECT_FALSE(settings.save());
    // Ticking autostart in Preferences with its folder full: that folder is
    // told, and the data folder not again.
    settings.setAutoRun(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 30000));
    // The entry could not be written, so autostart must not be reported as on.
    EXPECT_FALSE(isAutoRunEnabled());
    settings.setAutoRun(true);
    EXPECT_FALSE(settings.save());

    const QString text = "Zelto cannot save your settings in the folder %1. Your changes will be lost when you quit.";
    EXPECT_EQ(shown.at(0), "Your settings cannot be saved | " + text.arg(QDir(data).absolutePath()));
    EXPECT_EQ(shown.at(1), "Your settings cannot be saved | " + text.arg(home.filePath("config/autostart")));
    // Nothing more comes once the loop has run again.
    bool ran = false;
    // 100 ms leaves room for several ticks of the 20 ms timer, enough to catch a late third
    // message.
    QTimer::singleShot(100, [&] { ran = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 30000));
    EXPECT_EQ(shown.size(), 2);
}
