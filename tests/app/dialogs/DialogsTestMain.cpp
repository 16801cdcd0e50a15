#include <QApplication>

#include <gtest/gtest.h>

#include "services/CoverDecoder.h"

// The dialog tests need an application object; the dialogs register their
// own pictures and pages.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Covers are decoded by the build's image program, whatever the
    // current folder.
    CoverDecoder::setProgramPath(QStringLiteral(ZELTO_PROGRAM_DIR "/zelto_image"));
    return RUN_ALL_TESTS();
}
