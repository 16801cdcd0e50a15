#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "core/MessageCipher.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "platform/Registry.h"
#include "services/ServerInterface.h"
#include "WaitUntil.h"

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace dialogtest {

// Closes every message window that opens while it lives and notes its type,
// so that a dialog's modal message does not wait for a user.
class MessageCloser : public QObject
{
public:
    MessageCloser()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<MessageWindow*>(window);
                if (message && message->isVisible()) {
                    types.append(message->messageType());
                    message->done(0);
                }
            }
        });
        timer.start();
    }
    QList<int> types;

private:
    QTimer timer;
};

// Runs a dialog's exec() and ends it after `action` has run inside its event
// loop; true when the dialog was closed by `action` or by itself.
inline bool execWith(QDialog& dialog, const std::function<void()>& action, int waitMs = 30000)
{
    QPointer<QDialog> guard(&dialog);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        action();
        ran = true;
    });
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (guard)
            guard->done(-1);
    });
    stop.start(waitMs);
    const int result = dialog.exec();
    return ran && result != -1;
}

} // namespace dialogtest

// The settings store in a private data folder, the log in a private folder
// and the process's web-service client pointed at the stand-in services on
// 127.0.0.1 (port 0, own thread).
class LibraryDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ZELTO_FORCE_ONLINE", "0");
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("ZELTO_REGISTRY_DIR", (home.path() + "/registry").toUtf8());
        AppLog::instance()->init(home.path());
        AppLog::instance()->setLevel(AppLogger::Debug);
        Settings* settings = Settings::instance();
        settings->setDefaults();
        settings->setDataDir(home.path());

        webService = std::make_shared<WebServiceStandIn>();
        webService->setFixtureFolder(QStringLiteral(ZELTO_TEST_FIXTURES "/services"));
        styleSheets = std::make_shared<StyleSheetStandIn>();
        server.addService(webService);
        server.addService(styleSheets);
        ASSERT_TRUE(server.start());
        TestingSettings* testing = TestingSettings::instance();
        testing->setServerUrl(server.hostAndPort());
        testing->setServerScheme(QStringLiteral("http"));
        // Long enough that a loaded machine never resends a request.
        testing->setTimeoutMsecs(60000);
        ServerInterface::instance()->initialize();
    }

    // The process's client leaves as it came: no corporate session, no
    // log-in under way, no session.
    void TearDown() override
    {
        ServerInterface* client = ServerInterface::instance();
        if (client->hasCorporateSession()) {
            client->logout();
            EXPECT_TRUE(waitUntil([client] { return !client->hasCorporateSession(); }));
        }
        // What is still queued or on the wire ends here, against the stopped
        // services, rather than reaching the next test's.
        server.stop();
        EXPECT_TRUE(waitUntil([client] { return !client->isSending() && client->coversInFlight() == 0; }));
        client->setLoginInProcess(false);
        client->clearSession();
        AppLog::instance()->shutdown();
    }

    // Logs the process's client in with any credentials the stand-in
    // accepts; false on failure.
    bool logIn(const QString& user = QStringLiteral("ana@example.org"),
               const QString& password = QStringLiteral("secreto"))
    {
        ServerInterface* client = ServerInterface::instance();
        bool answered = false;
        int errCode = -1;
        QMetaObject::Connection connection = QObject::connect(
            client, &ServerInterface::loginReceived, [&](const ServerInterface::ControlData& data) {
                answered = true;
                errCode = data.errCode;
            });
        const int number = client->login(user, password, SearchPreferences(), QString());
        const bool ok = number >= 0 && waitUntil([&] { return answered; }, 30000);
        QObject::disconnect(connection);
        client->setLoginInProcess(false);
        return ok && errCode == 0;
    }

    QString settingsPath() const { return home.filePath("settings.xml"); }

    QString logText() const
    {
        QFile file(AppLog::instance()->filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A corporate installation: installation data of profile 2, as the
    // installer stores it, read by a new load of the settings.
    void becomeCorporate()
    {
        QByteArray sealed;
        ASSERT_TRUE(sealMessage("{\"profile\": 2, \"userlogin\": \"corp-user\", \"userpwd\": \"corp-secret\", "
                                "\"proxyhost\": \"\", \"proxyport\": \"\", \"proxylogin\": \"\", "
                                "\"proxypwd\": \"\", \"updateurl\": \"\"}",
                                sealed));
        ASSERT_TRUE(Registry::writeString(Registry::LocalMachine, QStringLiteral("SOFTWARE\\Orvantis\\Zelto"),
                                          QStringLiteral("ZD_DATA"), QString::fromLatin1(sealed)));
        reloadSettings();
        ASSERT_TRUE(Settings::instance()->isCorporate());
    }

    // The stored settings as the next start reads them.
    void reloadSettings()
    {
        Settings* settings = Settings::instance();
        settings->setDefaults();
        // Kept by the defaults; the file brings its own.
        settings->setContents(ServerInterface::Contents());
        settings->setSearchPreferences(SearchPreferences());
        settings->setDataDir(home.path());
        settings->load();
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

    QTemporaryDir home;
    LoopbackHttpServer server;
    std::shared_ptr<WebServiceStandIn> webService;
    std::shared_ptr<StyleSheetStandIn> styleSheets;
};
