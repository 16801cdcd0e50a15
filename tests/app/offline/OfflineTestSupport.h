#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/Settings.h"
#include "log/AppLog.h"

// The sample dictionary folder of the build tree.
inline QString sampleFolder()
{
    return QStringLiteral(ZELTO_SAMPLE_DIR);
}

inline bool sampleBuilt()
{
    return QFile::exists(sampleFolder() + QStringLiteral("/dictionaries.cfg"));
}

#define ASSERT_SAMPLE_BUILT()                                                                             \
    ASSERT_TRUE(sampleBuilt()) << "No sample dictionary folder at " << ZELTO_SAMPLE_DIR                 \
                               << " (missing: " ZELTO_SAMPLE_MISSING "); run scripts/setup-deps.sh and " \
                                  "build the zelto_sample target."

// A private data folder for one test: the application log, the settings
// file and the engine log go there; the log is read back by the tests.
class OfflineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppLog::instance()->shutdown();
        AppLog::instance()->init(dir.path());
        AppLog::instance()->setLevel(AppLogger::Debug);
        Settings::instance()->setDataDir(dir.path());
        Settings::instance()->setOffline(false);
        qunsetenv("ZELTO_FORCE_ONLINE");
        // The engine logs only its errors here, so that slow log writes do
        // not stretch the searches.
        QFile config(dir.filePath("logger.conf.xml"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("<logger><level>OVX_LOG_ERROR</level><filename>engine.log</filename></logger>\n");
    }

    void TearDown() override
    {
        AppLog::instance()->shutdown();
        qunsetenv("ZELTO_FORCE_ONLINE");
    }

    QString logText() const
    {
        QFile file(AppLog::instance()->filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString folder(const QString& name) const
    {
        QDir(dir.path()).mkpath(name);
        return dir.filePath(name);
    }

    QTemporaryDir dir;
};
