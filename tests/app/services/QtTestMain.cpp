#include <QCoreApplication>

#include <gtest/gtest.h>

#include "services/CoverDecoder.h"
#include "services/ProxyAutoConfig.h"

namespace {

// PAC scripts and covers go to the build's programs, whatever the current
// folder.
class ProgramsOfTheBuild : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ProxyAutoConfig::setProgramPath(ZELTO_PROGRAM_DIR "/zelto_pac");
        CoverDecoder::setProgramPath(ZELTO_PROGRAM_DIR "/zelto_image");
    }
    void TearDown() override
    {
        ProxyAutoConfig::setProgramPath(QString());
        CoverDecoder::setProgramPath(QString());
    }
};

} // namespace

// Runs the tests inside an application object so that code needing one
// (timers, queued signals) finds it.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ProgramsOfTheBuild);
    return RUN_ALL_TESTS();
}
