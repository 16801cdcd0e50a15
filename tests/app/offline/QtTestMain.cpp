#include <QCoreApplication>

#include <gtest/gtest.h>

// The tests run inside an application object, on its thread, so that
// queued replies reach the GUI thread as in the program.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
