#include <QApplication>

#include <gtest/gtest.h>

// Runs the tests inside a QApplication so that code needing an application
// object (screens, processes, timers) finds one.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
