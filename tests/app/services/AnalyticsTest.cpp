#include "services/Analytics.h"
#include "core/AppLog.h"
#include "core/TestingSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AnalyticsQueue : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir logDir;
        AppLog::instance()->init(logDir.path());
    }
    void SetUp() override { m_logStart = QFileInfo(AppLog::instance()->filePath()).size(); }

    QString newLog() const
    {
        QFile file(AppLog::instance()->filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        file.seek(m_logStart);
        return QString::fromUtf8(file.readAll());
    }

    static void loadOverrides(const QByteArray& xml)
    {
        static QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath("testing_settings.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        file.close();
        TestingSettings::instance()->setDataDir(dir.path());
        TestingSettings::instance()->load();
    }

    qint64 m_logStart = 0;
};

} // namespace

TEST_F(AnalyticsQueue, ItemsAreEscapedQueuedAndLogged)
{
    Analytics* analytics = Analytics::instance();
    analytics->event("UI.Menu.About&More");
    analytics->eventWithData("Global.FirstExecution", "1.0&beta");
    analytics->deviceData("Settings.Language", "es");

    const QList<Analytics::Item> items = analytics->pending().mid(analytics->pending().size() - 3);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].type, int(Analytics::EventItem));
    EXPECT_EQ(items[0].name, QString("UI.Menu.About%26More"));
    EXPECT_TRUE(items[0].value.isEmpty());
    EXPECT_EQ(items[1].type, int(Analytics::EventItem));
    EXPECT_EQ(items[1].value, QString("1.0%26beta"));
    EXPECT_EQ(items[2].type, int(Analytics::DeviceDataItem));
    EXPECT_EQ(items[2].name, QString("Settings.Language"));
    EXPECT_EQ(items[2].value, QString("es"));
    for (const Analytics::Item& item : items)
        EXPECT_EQ(item.flushIndex, -1);

    const QString log = newLog();
    EXPECT_TRUE(log.contains("INFO Analytics - [KiB mem="));
    EXPECT_TRUE(log.contains("] Event: UI.Menu.About%26More\n"));
    EXPECT_TRUE(log.contains("] Event: Global.FirstExecution, Data: 1.0%26beta\n"));
    EXPECT_TRUE(log.contains("] DeviceData: Settings.Language, es\n"));
}

TEST_F(AnalyticsQueue, FullQueueReplacesItsNewestItem)
{
    Analytics* analytics = Analytics::instance();
    for (int i = 0; i < 120; ++i)
        analytics->event(QString("Test.Event%1").arg(i));
    const QList<Analytics::Item> items = analytics->pending();
    ASSERT_EQ(items.size(), 101);
    EXPECT_EQ(items.last().name, QString("Test.Event119"));
    EXPECT_NE(items.at(99).name, QString("Test.Event118"));
}

TEST_F(AnalyticsQueue, DisabledAnalyticsLogsButQueuesNothing)
{
    Analytics::instance()->event("Test.Before");
    const int before = Analytics::instance()->pending().size();
    loadOverrides("<TestingSettings><DisableAnalytics value=\"true\"/></TestingSettings>");
    Analytics::instance()->event("UI.Tray.Open");
    loadOverrides("<TestingSettings/>");

    EXPECT_EQ(Analytics::instance()->pending().size(), before);
    EXPECT_EQ(Analytics::instance()->pending().last().name, QString("Test.Before"));
    EXPECT_TRUE(newLog().contains("Event: UI.Tray.Open"));
}
