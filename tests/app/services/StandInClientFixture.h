#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

#include "EnvironmentValue.h"
#include "LoopbackHttpServer.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "services/ContentImages.h"
#include "services/ServerInterface.h"
#include "WaitUntil.h"

// A client of its own talking to the stand-in services on 127.0.0.1 (a
// real socket, port 0, the server on its own thread). Request time-outs are
// long, so that a busy machine never meets them; the tests of the time-outs
// make them short.
class StandInClientFixture : public ::testing::Test
{
protected:
    using ControlData = ServerInterface::ControlData;
    static constexpr int TimeoutMs = 60000;
    // Short, yet far longer than the stand-in takes to answer on a busy machine.
    static constexpr int ShortTimeoutMs = 1500;
    // How long a test waits for what must come.
    static constexpr int WaitMs = 30000;

    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        AppLog::instance()->init(logDir.path());
        AppLog::instance()->setLevel(AppLogger::Debug);
        webService = std::make_shared<WebServiceStandIn>();
        webService->setFixtureFolder(QStringLiteral(ZELTO_TEST_FIXTURES "/services"));
        styleSheets = std::make_shared<StyleSheetStandIn>();
        server.addService(webService);
        server.addService(styleSheets);
        ASSERT_TRUE(server.start());
        TestingSettings* testing = TestingSettings::instance();
        testing->setServerUrl(server.hostAndPort());
        testing->setServerScheme(QStringLiteral("http"));
        testing->setTimeoutMsecs(TimeoutMs);
        testing->setCompressionDisabled(false);
        // Each test starts without an installation ID and keeps its
        // settings in a folder of its own.
        ASSERT_TRUE(dataDir.isValid());
        // Nor the content list an earlier test stored (the defaults keep it).
        Settings::instance()->setContents(ServerInterface::Contents());
        Settings::instance()->setDataDir(dataDir.path());
        Settings::instance()->setInstallationId(QString());
        client = std::make_unique<ServerInterface>();
    }

    void TearDown() override
    {
        client.reset();
        server.stop();
        AppLog::instance()->shutdown();
        TestingSettings::instance()->setServerUrl(TestingSettings::defaultServerUrl());
        TestingSettings::instance()->setTimeoutMsecs(10000);
        TestingSettings::instance()->setXmlBounds(XmlBounds());
    }

    // Logs in with any credentials the stand-in accepts; false on failure.
    bool logIn(const QString& user = QStringLiteral("ana@example.org"),
               const QString& password = QStringLiteral("secreto"), int* errCode = nullptr)
    {
        QSignalSpy spy(client.get(), &ServerInterface::loginReceived);
        const int number = client->login(user, password, SearchPreferences(), QString());
        if (number < 0 || !spy.wait(WaitMs))
            return false;
        const ControlData reply = spy.takeFirst().at(0).value<ControlData>();
        client->setLoginInProcess(false);
        if (errCode)
            *errCode = reply.errCode;
        return reply.seqNum == number && reply.errCode == 0;
    }

    // Waits for the next answer on the spy.
    static ControlData next(QSignalSpy& spy, int waitMs = WaitMs)
    {
        if (spy.isEmpty() && !spy.wait(waitMs))
            return ControlData(-1);
        return spy.takeFirst().at(0).value<ControlData>();
    }

    int searchCasa()
    {
        return client->searchNoDelay(QStringLiteral("casa"), QStringLiteral("mi casa es"), true, true, false, 0,
                                     QStringLiteral("es"));
    }

    // After refused or broken answers, the next search is answered as usual.
    void expectSearchesStillAnswered(QSignalSpy& spy)
    {
        const int number = searchCasa();
        const ControlData reply = next(spy);
        EXPECT_EQ(number, reply.seqNum);
        EXPECT_EQ(0, reply.errCode);
    }

    QList<RecordedRequest> soapCalls(const QString& method) const
    {
        QList<RecordedRequest> calls;
        for (const RecordedRequest& request : server.requests()) {
            if (request.soapMethod == method)
                calls.append(request);
        }
        return calls;
    }

    QString logText() const
    {
        QFile file(AppLog::instance()->filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Offline unless a test says otherwise; put back as found after the test.
    const EnvironmentValue forcedOffline { "ZELTO_FORCE_ONLINE", "0" };
    QTemporaryDir logDir;
    QTemporaryDir dataDir;
    LoopbackHttpServer server;
    std::shared_ptr<WebServiceStandIn> webService;
    std::shared_ptr<StyleSheetStandIn> styleSheets;
    std::unique_ptr<ServerInterface> client;
};
