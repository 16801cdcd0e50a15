// A quit proves a program folder on trial only when it is the user's: made
// while the user's own input is handled, never by the program's own code.
#include "core/QtSingleApplication.h"

#include "FreshProcess.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

TEST(QuitByUser, OnlyTheUsersOwnInputAsksToQuit)
{
    if (!FreshProcess::inside())
        return FreshProcess::runCurrentTest();
    int argc = 1;
    char name[] = "quit_test";
    char* argv[] = { name, nullptr };
    QtSingleApplication app(argc, argv);
    QPushButton quit(QStringLiteral("Salir"));
    QObject::connect(&quit, &QPushButton::clicked, [] { QtSingleApplication::quitByUser(); });
    quit.show();

    // The program's own code runs the quit, as a menu action triggered from
    // a timer would.
    QTimer::singleShot(0, &quit, [&quit] { quit.click(); });
    EXPECT_EQ(0, app.exec());
    EXPECT_FALSE(app.quitAskedByUser());

    // The user clicks it.
    QTimer::singleShot(0, &quit, [&quit] { QTest::mouseClick(&quit, Qt::LeftButton); });
    EXPECT_EQ(0, app.exec());
    EXPECT_TRUE(app.quitAskedByUser());
}
