// The real program under Xvfb in Spanish and in English: logged in with the
// stored account, a person opens the main menu on the search page and
// expands "Ayuda"; the screen is kept as a test artefact of each language.
// Opened again after the main window was raised, the menu is on top.
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "EnvironmentValue.h"
#include "XvfbProgramTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/Language.h"
#include "core/Settings.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QCustomMainMenu.h"

namespace {

class MainMenuEndToEnd : public XvfbProgramTest {};

TEST_F(MainMenuEndToEnd, MenuOpenOnTheSearchPageInSpanishAndEnglish)
{
    // Where a person would click: the same window built here, off screen.
    QPoint menuPoint, helpPoint;
    {
        const EnvironmentValue offline("ZELTO_FORCE_ONLINE", "0");
        const EnvironmentValue dictionaries("ZELTO_DICTIONARY_FOLDER",
                                            qEnvironmentVariableIsEmpty("ZELTO_DICTIONARY_FOLDER")
                                                ? QByteArray(ZELTO_SAMPLE_FOLDER)
                                                : qgetenv("ZELTO_DICTIONARY_FOLDER"));
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        auto* menuButton = layout.findChild<QPushButton*>("pushButtonMainMenu");
        menuPoint = menuButton->mapTo(&layout, menuButton->rect().center());
        menuButton->click();
        QWidget* help = layout.mainMenu()->entry(QCustomMainMenu::menuAyuda);
        helpPoint = help->mapToGlobal(QPoint(40, help->height() / 2)) - layout.mapToGlobal(QPoint(0, 0));
    }

    const struct { Language::LangEnum language; const char* shot; } rows[] = {
        { Language::Spanish, "mainmenu_es.png" },
        { Language::English, "mainmenu_en.png" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shot);
        QTemporaryDir home;
        const QString data = home.path() + "/data";
        const QString dataFolder = data + "/Orvantis/Zelto";
        const QString runtime = home.path() + "/runtime";
        ASSERT_TRUE(QDir().mkpath(dataFolder) && QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The stored account logs in offline at start, in the stored language.
        storeAutoLoginAccount(dataFolder, [&](Settings& settings) { settings.setLanguage(row.language); });

        const QString display = startXvfb(xvfb, xvfbPath, 500);
        ASSERT_FALSE(display.isEmpty()) << "no free display for Xvfb";
        const QProcessEnvironment env = programEnvironment(display, home.path(), data, runtime, false);
        ASSERT_TRUE(xServerAnswers(xdotool, env)) << "Xvfb did not come up on " << display.toStdString();
        const QString window = startProgram(program, loader, xdotool, env);
        ASSERT_FALSE(window.isEmpty()) << "no window";
        // The stored account logged in: the menu button is there.
        ASSERT_TRUE(logShows(dataFolder + "/zelto.log", "Event: Server.Login.Ok")) << "no log-in";
        EXPECT_TRUE(screenSettles(env));

        const auto menuWindow = [&] {
            return run(xdotool, { "search", "--onlyvisible", "--name", QStringLiteral("^Men(u|\u00fa)$") }, env)
                .section('\n', 0, 0).trimmed();
        };
        const auto menuOpen = [&](bool open) {
            return QTest::qWaitFor([&] { return menuWindow().isEmpty() != open; }, 30000);
        };
        auto click = [&](const QPoint& point) {
            run(xdotool, { "mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()),
                           "click", "1" }, env);
        };
        click(menuPoint);
        ASSERT_TRUE(menuOpen(true)) << "the menu did not open";
        EXPECT_TRUE(screenSettles(env));
        click(helpPoint);
        // The pointer rests away from the entries, so no entry shows its hover colour.
        run(xdotool, { "mousemove", "1000", "740" }, env);
        EXPECT_TRUE(screenSettles(env));

        QDir().mkpath(ZELTO_E2E_ARTEFACTS);
        const QString shot = QStringLiteral(ZELTO_E2E_ARTEFACTS "/") + QLatin1String(row.shot);
        QFile::remove(shot);
        run(QStringLiteral(ZELTO_BIN_DIR "/screen_grab"), { shot }, env);
        EXPECT_TRUE(QFile::exists(shot)) << shot.toStdString();
        // The menu is a window of its own on the screen.
        const QString windows = run(xdotool, { "search", "--onlyvisible", "--name", QStringLiteral("^Men(u|\u00fa)$") }, env);
        EXPECT_FALSE(windows.isEmpty()) << "the menu is not open";

        // Closed, the main window raised (as a search raises it), opened
        // again: the menu is the window under the pointer, not covered.
        click(menuPoint);
        ASSERT_TRUE(menuOpen(false)) << "the menu did not close";
        run(xdotool, { "windowraise", window }, env);
        click(menuPoint);
        ASSERT_TRUE(menuOpen(true)) << "the menu did not open again";
        EXPECT_TRUE(screenSettles(env));
        const QString menu = menuWindow();
        ASSERT_FALSE(menu.isEmpty()) << "the menu did not open again";
        const QString geometry = run(xdotool, { "getwindowgeometry", "--shell", menu }, env);
        auto value = [&geometry](const char* name) {
            for (const QString& line : geometry.split('\n'))
                if (line.startsWith(QLatin1String(name) + '='))
                    return line.section('=', 1).toInt();
            return 0;
        };
        run(xdotool, { "mousemove", QString::number(value("X") + value("WIDTH") / 2),
                       QString::number(value("Y") + value("HEIGHT") - 5) }, env);
        const QString under = run(xdotool, { "getmouselocation", "--shell" }, env);
        EXPECT_TRUE(under.contains("WINDOW=" + menu)) << under.toStdString() << " menu " << menu.toStdString();

        TearDown();
    }
}

} // namespace
