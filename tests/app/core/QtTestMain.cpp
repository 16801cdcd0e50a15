#include "FreshProcess.h"

#include <QApplication>

#include <gtest/gtest.h>

// Runs the tests inside a QApplication so that code needing an application
// object (screens, processes, timers) finds one. A case that needs a process
// of its own runs again in a copy of this program without one.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (FreshProcess::inside()) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
