#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/Settings.h"
#include "pageguard/ScriptTimeLimit.h"
#include "platform/BrowserProcesses.h"

namespace {

// No browser runs for the window tests unless a test plays one: a real one on
// the machine would make every first start ask for the browsers' restart.
class NoProcesses : public BrowserProcesses
{
public:
    bool list(QVector<Entry>& entries) override
    {
        entries.clear();
        return true;
    }
    QString executablePath(quint32, QString&) override { return QString(); }
    bool requestEnd(quint32, QString&) override { return false; }
    bool start(const QString&, QString&) override { return false; }
};

} // namespace

// The window tests need an application object and the picture resources.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(images);
    NoProcesses noProcesses;
    BrowserProcesses::install(&noProcesses);
    // As the program does before its first web view.
    ScriptTimeLimit::install();
    // The settings' folder is the current one until a suite gives its own: a
    // suite that saves without one writes here, not where the tests are run.
    // Static, so that a death test's child, which ends in exit(), removes it.
    static QTemporaryDir settingsHome;
    Settings::instance()->setDataDir(settingsHome.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
