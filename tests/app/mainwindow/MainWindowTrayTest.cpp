// Window events and the tray: close, minimise and Escape with and without
// a tray (the tray's presence is played through the window's seam), the
// balloons and their clicks, place and size kept across a restart, a place
// on a screen that is gone, the desktop hooks of the window's life and the
// browser check of the first start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "capture/BrowserExtensions.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "desktop/PlatformIntegration.h"
#include "dialogs/MessageWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowHidden.h"
#include "platform/BrowserProcesses.h"
#include "AnalyticsQueue.h"
#include "PrivateHome.h"
#include "services/Analytics.h"

namespace {

class MainWindowTrayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir home;
        enterPrivateHome(home);
        qApp->setQuitOnLastWindowClosed(false);
    }

    void TearDown() override
    {
        delete window;
        MainWindow::setSystemTrayAvailableOverride(-1);
        Settings::instance()->setMinimizeToTray(false);
        Settings::instance()->setHasLoggedOnThisMachine(false);
    }

    void SetUp() override { clearAnalytics(); }

    void open(bool withTray)
    {
        MainWindow::setSystemTrayAvailableOverride(withTray ? 1 : 0);
        window = new MainWindow(nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        windowHidden = false;
    }

    QSystemTrayIcon* tray() const { return window->findChild<QSystemTrayIcon*>(); }

    MainWindow* window = nullptr;
};

TEST_F(MainWindowTrayTest, CloseWithoutTrayClosesTheWindow)
{
    open(false);
    EXPECT_FALSE(window->hasTrayIcon());
    EXPECT_EQ(tray(), nullptr);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(windowHidden);
}

TEST_F(MainWindowTrayTest, CloseWithTrayPutsTheWindowAwayUntilTheTrayBringsItBack)
{
    open(true);
    ASSERT_TRUE(window->hasTrayIcon());
    ASSERT_TRUE(tray() && tray()->contextMenu());
    const int closes = countEvents("UI.MainWindow.Close");
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(windowHidden);
    EXPECT_EQ(countEvents("UI.MainWindow.Close"), closes + 1);

    // A right click only opens the menu; a click brings the window back.
    emit tray()->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(window->isVisible());
    emit tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(windowHidden);

    // The menu's "Abrir Zelto" does the same after another close.
    window->close();
    const QList<QAction*> actions = tray()->contextMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    actions.first()->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(windowHidden);
}

TEST_F(MainWindowTrayTest, MinimiseAndEscapeWithAndWithoutTheOption)
{
    // Put away means hidden until the tray or a balloon brings the window
    // back; without a tray nothing would, so it waits on the task bar.
    const struct {
        const char* name;
        bool withTray;
        bool minimizeToTray;
        bool escape;      // the Escape key, else the window is minimised
        bool putAway;
    } rows[] = {
        { "minimise, no tray", false, false, false, false },
        { "minimise to tray, no tray", false, true, false, false },
        { "minimise, tray", true, false, false, false },
        { "minimise to tray, tray", true, true, false, true },
        { "Escape, no tray", false, false, true, false },
        { "Escape, tray", true, false, true, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.withTray);
        Settings::instance()->setMinimizeToTray(row.minimizeToTray);
        const int minimised = countEvents("UI.MainWindow.Minimize");
        const int escapes = countEvents("UI.MainWindow.Escape");
        if (row.escape) {
            window->activateWindow();
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_EQ(countEvents("UI.MainWindow.Escape"), escapes + 1);
        } else {
            window->showMinimized();
            // (The offscreen desktop echoes an earlier state while the
            // handler lets the pending events run, so the count may be more
            // than one.)
            EXPECT_GE(countEvents("UI.MainWindow.Minimize"), minimised + 1);
        }
        EXPECT_EQ(windowHidden, row.putAway);
        if (row.putAway) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
        } else {
            // Past the moment a put-away window disappears.
            QTest::qWait(400);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
            EXPECT_FALSE(windowHidden);
        }
        delete window;
        window = nullptr;
        windowHidden = false;
    }
}

TEST_F(MainWindowTrayTest, MinimisingAMaximisedWindowReportsBoth)
{
    open(false);
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowState() & Qt::WindowMaximized; }, 30000));
    QCoreApplication::processEvents();  // the desktop's echo of the change
    const int minimised = countEvents("UI.MainWindow.Minimize");
    const int maximised = countEvents("UI.MainWindow.Maximize");
    window->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    QTest::qWait(100);  // the desktop's echo counts nothing more
    EXPECT_EQ(countEvents("UI.MainWindow.Minimize"), minimised + 1);
    EXPECT_EQ(countEvents("UI.MainWindow.Maximize"), maximised + 1);
    // Brought back, it is maximised again.
    emit window->slotTrayOpen();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
}

TEST_F(MainWindowTrayTest, BalloonClicksRunTheSlotOfTheLastBalloonOnce)
{
    open(true);
    Settings* settings = Settings::instance();
    settings->setLastSearchTime(QDateTime::currentDateTime().addDays(-5));
    // In front, no reminder; put away, one.
    const int reminders = countEvents("Global.TrayBalloon.NoSearch");
    window->slotTrayBalloonTimeout();
    EXPECT_EQ(countEvents("Global.TrayBalloon.NoSearch"), reminders);
    window->hide();
    window->slotTrayBalloonTimeout();
    EXPECT_EQ(countEvents("Global.TrayBalloon.NoSearch"), reminders + 1);
    EXPECT_LT(settings->lastSearchTime().secsTo(QDateTime::currentDateTime()), 60);
    // The next check finds a recent time and stays quiet.
    window->slotTrayBalloonTimeout();
    EXPECT_EQ(countEvents("Global.TrayBalloon.NoSearch"), reminders + 1);

    window->slotTrayBalloonStillNotLogged();
    const int noSearchClicks = countEvents("Global.TrayBalloon.NoSearchClick");
    const int notLoggedClicks = countEvents("Global.TrayBalloon.NotLoggedInClick");
    emit tray()->messageClicked();
    EXPECT_EQ(countEvents("Global.TrayBalloon.NoSearchClick"), noSearchClicks);
    EXPECT_EQ(countEvents("Global.TrayBalloon.NotLoggedInClick"), notLoggedClicks + 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QStackedWidget*>("stackedWidget")->currentIndex(), 2);
}

TEST_F(MainWindowTrayTest, WithoutTrayTheCheckStillResetsTheTime)
{
    open(false);
    Settings::instance()->setLastSearchTime(QDateTime::currentDateTime().addDays(-5));
    window->hide();
    const int reminders = countEvents("Global.TrayBalloon.NoSearch");
    window->slotTrayBalloonTimeout();
    window->slotTrayBalloonStillNotLogged();
    EXPECT_EQ(countEvents("Global.TrayBalloon.NoSearch"), reminders);
    EXPECT_LT(Settings::instance()->lastSearchTime().secsTo(QDateTime::currentDateTime()), 60);
}

// A move is told to analytics only when the user dragged the window: its
// placing at the start (restored or centred) and the program's own moves
// record none. A drag records one, after a pause of two seconds.
TEST_F(MainWindowTrayTest, OnlyTheUsersDragRecordsAMove)
{
    open(false);
    window->move(window->pos() + QPoint(30, 20));
    const auto moves = [] { return countEvents("UI.MainWindow.Move"); };
    // Longer than the pause an event waits for.
    EXPECT_FALSE(QTest::qWaitFor([&] { return moves() > 0; }, 4000));

    // Pressed in the header, away from the resize handles.
    const QPoint start = window->mapToGlobal(QPoint(window->width() / 2, 45));
    const auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons, Qt::MouseButton button) {
        const QPointF local = window->mapFromGlobal(global);
        QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    const QPoint placed = window->pos();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step)
        send(QEvent::MouseMove, start + QPoint(10 * step, 5 * step), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, start + QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->pos(), placed + QPoint(30, 15));
    EXPECT_EQ(moves(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves() == 1; }, 30000));
}

TEST_F(MainWindowTrayTest, PlaceAndSizeAreKeptAcrossARestart)
{
    Settings* settings = Settings::instance();
    settings->setZeltoDecidesWindowPosition(false);
    open(false);
    // The size kept is the results window's: the log-in page is compact.
    window->showLoggedInUi();
    auto* term = window->findChild<QComboBox*>("lineEditTerm");
    ASSERT_NE(term, nullptr);
    term->setEditText("casa");
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    window->move(90, 110);
    window->resize(700, 560);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->mainWindowXPosition() == 90; }, 30000));
    EXPECT_EQ(settings->mainWindowYPosition(), 110);
    EXPECT_EQ(settings->mainWindowWidth(), 700);
    EXPECT_EQ(settings->mainWindowHeight(), 560);
    delete window;
    window = nullptr;
    // As the program's end does: the saves handed off are written first.
    settings->finishSaves();

    // A new start reads the file written then (renamed into place: no
    // temporary file is left beside it).
    settings->setMainWindowXPosition(0);
    settings->setMainWindowYPosition(0);
    settings->load();
    EXPECT_EQ(settings->mainWindowXPosition(), 90);
    EXPECT_EQ(settings->mainWindowYPosition(), 110);
    EXPECT_EQ(settings->mainWindowWidth(), 700);
    EXPECT_EQ(settings->mainWindowHeight(), 560);
    const QStringList files = QFileInfo(settings->settingsFilePath()).dir().entryList(QDir::Files);
    for (const QString& name : files)
        EXPECT_FALSE(name.startsWith(QFileInfo(settings->settingsFilePath()).fileName() + ".")) << name.toStdString();
    settings->setZeltoDecidesWindowPosition(false);
    open(false);
    EXPECT_EQ(window->pos(), QPoint(90, 110));
}

// The welcome panel is compact: its size never takes the place of the size
// the user gave the results window, which comes back with the results.
TEST_F(MainWindowTrayTest, TheCompactLogInLeavesTheUsersSizeAsItWas)
{
    Settings* settings = Settings::instance();
    // The settings are the process's: they are put back as they were.
    struct Keep
    {
        Settings* s;
        bool zeltoPlaces = s->zeltoDecidesWindowPosition();
        int width = s->mainWindowWidth();
        int height = s->mainWindowHeight();
        ~Keep()
        {
            s->setZeltoDecidesWindowPosition(zeltoPlaces);
            s->setMainWindowWidth(width);
            s->setMainWindowHeight(height);
        }
    } keep { settings };
    settings->setZeltoDecidesWindowPosition(false);
    settings->setMainWindowWidth(760);
    settings->setMainWindowHeight(590);
    open(false);
    // The welcome panel after the log-in is compact.
    window->showLoggedInUi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() != QSize(760, 590); }, 30000))
        << "the welcome panel is not compact";
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->mainWindowWidth(), 760);
    EXPECT_EQ(settings->mainWindowHeight(), 590);
    auto* term = window->findChild<QComboBox*>("lineEditTerm");
    ASSERT_NE(term, nullptr);
    term->setEditText("casa");
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(760, 590); }, 30000))
        << window->width() << "x" << window->height();
    // Maximised, the window has the screen's size, which is not kept either.
    window->showSPMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->mainWindowWidth(), 760);
    EXPECT_EQ(settings->mainWindowHeight(), 590);
    window->showSPNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(760, 590); }, 30000));
}

TEST_F(MainWindowTrayTest, AWindowPlacedOnAScreenThatIsGoneComesBackOnThePrimaryScreen)
{
    Settings* settings = Settings::instance();
    settings->setZeltoDecidesWindowPosition(false);
    settings->setMainWindowXPosition(5000);
    settings->setMainWindowYPosition(4000);
    open(false);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(window->geometry()))
        << window->geometry().x() << "," << window->geometry().y();
    EXPECT_GE(window->x(), screen.x());
    EXPECT_GE(window->y(), screen.y());
}

TEST_F(MainWindowTrayTest, DesktopHooksFollowTheWindowsLife)
{
    open(false);
    EXPECT_TRUE(PlatformIntegration::instance()->hasMainWindow());
    delete window;
    window = nullptr;
    EXPECT_FALSE(PlatformIntegration::instance()->hasMainWindow());
}

// One browser whose program can be read.
class OneBrowser : public BrowserProcesses
{
public:
    bool list(QVector<Entry>& entries) override
    {
        Entry entry;
        entry.pid = 4242;
        entry.name = "chromium";
        entries = { entry };
        return true;
    }
    QString executablePath(quint32, QString&) override { return "/usr/bin/chromium"; }
    bool requestEnd(quint32, QString&) override { return false; }
    bool start(const QString&, QString&) override { return false; }
};

TEST_F(MainWindowTrayTest, FirstStartAsksForTheBrowsersRestartOnlyAfterARegistrationTheyRead)
{
    // A per-user Chrome whose list of outside extensions the registration
    // rewrites; nothing else that is registered here is read by a browser.
    QTemporaryDir chrome;
    const QString chromeKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Google Chrome";
    const QString list = chrome.path() + "/5.0/Extensions/external_extensions.json";
    ASSERT_TRUE(QDir().mkpath(chrome.path() + "/5.0/Extensions"));
    auto writeList = [&](const QByteArray& text) {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    writeList("{}");
    const struct {
        const char* name;
        bool chromeInstalled;
        bool asked;
    } rows[] = {
        { "only values no browser reads", false, false },
        { "Chrome's list rewritten", true, true },
        { "Chrome's list already current", true, false },
    };
    OneBrowser browser;
    BrowserProcesses* previous = BrowserProcesses::install(&browser);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Defaults are those of a first start.
        Settings::instance()->setDefaults();
        ASSERT_TRUE(Settings::instance()->isFirstExecution());
        if (row.chromeInstalled) {
            ASSERT_TRUE(Registry::createKey(Registry::CurrentUser, chromeKey));
            ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, chromeKey, "InstallLocation", chrome.path()));
            ASSERT_TRUE(Registry::writeString(Registry::CurrentUser, chromeKey, "Version", "5.0"));
            installChromeExtensionPerUser();
        }
        installFirefoxExtension();
        QString shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* message = qobject_cast<MessageWindow*>(QApplication::activeModalWidget())) {
                shown = message->objectName().isEmpty() ? QStringLiteral("message") : message->objectName();
                message->reject();
            }
        });
        closer.start(50);
        open(false);
        closer.stop();
        EXPECT_EQ(!shown.isEmpty(), row.asked);
        delete window;
        window = nullptr;
    }
    BrowserProcesses::install(previous);
    QFile listFile(list);
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(listFile.readAll().contains(kChromeExtensionId));
}

} // namespace
