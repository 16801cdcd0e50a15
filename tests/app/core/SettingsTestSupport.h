/*
 * Gives the settings tests an isolated surrounding: folders inside a temporary directory, a
 * recording analytics object and helpers for the sealed settings file. SetUp() sets the
 * environment variables and creates the folders, and the test then builds stores with newStore()
 * or loadedStore(). The file helpers go through the same sealMessage() and openMessage() pair, so
 * tests can write and read plain XML. The log is shared by all tests of the process, which is why
 * each test remembers where its own part begins.
 */
#pragma once

#include "core/MessageCipher.h"
#include "core/Settings.h"
#include "log/AppLog.h"
#include "core/IAnalytics.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Stands for the usage analytics: keeps what the settings report.
class RecordingAnalytics : public IAnalytics
{
public:
    void deviceData(const QString& key, const QString& value) override { reported.append(qMakePair(key, value)); }
    // Pairs of key and value in the order they were reported, duplicates included.
    QList<QPair<QString, QString>> reported;
};

// A private world for one test: XDG folders, registry hives and a data
// folder inside a temporary directory, and the log lines the test wrote.
class SettingsEnvironment : public ::testing::Test
{
protected:
    // Runs once for each suite, not for each test. The directory is a function static, so the log
    // file's folder lasts until the program ends.
    static void SetUpTestSuite()
    {
        static QTemporaryDir logDir;
        AppLog::instance()->init(logDir.path());
        AppLog::instance()->setLevel(AppLogger::Debug);
    }

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so tests may rely on the
        // folders being there.
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("ZELTO_REGISTRY_DIR", path("registry").toUtf8());
        m_dataDir = path("data/Orvantis/Zelto");
        ASSERT_TRUE(QDir().mkpath(m_dataDir));
        ASSERT_TRUE(QDir().mkpath(path("data/applications")));
        // The log already holds lines of earlier tests; newLog() skips this many bytes.
        m_logStart = QFileInfo(AppLog::instance()->filePath()).size();
    }

    QString path(const QString& relative) const { return m_tmp.filePath(relative); }
    QString settingsPath() const { return QDir(m_dataDir).filePath("settings.xml"); }

    // What the log received since the test began.
    QString newLog() const
    {
        QFile file(AppLog::instance()->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        file.seek(m_logStart);
        return QString::fromUtf8(file.readAll());
    }

    // A missing or unreadable file and an empty one both give an empty array.
    static QByteArray readFile(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Sealing must succeed, but a failure is only recorded and the text is still returned, because
    // a fatal assertion cannot be used in a function with a return value.
    static QByteArray sealed(const QByteArray& plain)
    {
        QByteArray text;
        EXPECT_TRUE(sealMessage(plain, text));
        return text;
    }

    void writeSettingsXml(const QByteArray& xml) { writeFile(settingsPath(), sealed(xml)); }

    QByteArray openedSettingsFile() const
    {
        QByteArray plain;
        EXPECT_TRUE(openMessage(readFile(settingsPath()), plain));
        return plain;
    }

    // The store gets a pointer to the fixture's analytics object and so must not outlive the
    // fixture.
    std::unique_ptr<Settings> newStore() const
    {
        auto settings = std::make_unique<Settings>();
        settings->setDataDir(m_dataDir);
        // As the entry point does: the settings report to analytics.
        settings->setAnalytics(&analytics);
        return settings;
    }

    std::unique_ptr<Settings> loadedStore() const
    {
        auto settings = newStore();
        settings->load();
        return settings;
    }

    // Mutable because the const newStore() passes out a pointer through which reports are added.
    mutable RecordingAnalytics analytics;
    QTemporaryDir m_tmp;
    QString m_dataDir;
    qint64 m_logStart = 0;
};
