#include <QCoreApplication>

#include <gtest/gtest.h>

#include "services/ProxyAutoConfig.h"

namespace {

// PAC scripts run in the build's PAC program, whatever the current folder.
class PacProgramOfTheBuild : public ::testing::Environment
{
public:
    void SetUp() override { ProxyAutoConfig::setProgramPath(ZELTO_PROGRAM_DIR "/zelto_pac"); }
    void TearDown() override { ProxyAutoConfig::setProgramPath(QString()); }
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
    ::testing::AddGlobalTestEnvironment(new PacProgramOfTheBuild);
    return RUN_ALL_TESTS();
}
