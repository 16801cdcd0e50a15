#include <QApplication>

#include <gtest/gtest.h>

// The window tests need an application object and the picture resources.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(images);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
