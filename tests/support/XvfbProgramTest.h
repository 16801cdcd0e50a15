#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PrivateHome.h"

// The tests that run the real program under an Xvfb of their own, driven
// with xdotool.
class XvfbProgramTest : public ::testing::Test
{
protected:
    // The window a test builds here to learn where a person would click,
    // and the engine it searches with, keep their files in a private home,
    // not in the user's.
    static void SetUpTestSuite()
    {
        static QTemporaryDir windowHome;
        enterPrivateHome(windowHome);
    }

    void SetUp() override
    {
        xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfbPath.isEmpty() || xdotool.isEmpty())
            GTEST_SKIP() << "Xvfb or xdotool is missing (scripts/setup-deps.sh installs them)";
        ASSERT_TRUE(QFile::exists(loader)) << loader.toStdString();
    }

    // Also called between the rows of a test that starts the program once a row.
    void TearDown() override
    {
        for (QProcess* process : { &program, &xvfb }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(2000);
            }
        }
    }

    QString xvfbPath;
    QString xdotool;
    const QString loader = QStringLiteral(ZELTO_BIN_DIR "/zelto_loader");
    QProcess xvfb;
    QProcess program;
};
