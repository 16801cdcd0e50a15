// The real program under Xvfb with a window manager (openbox), driven with
// xdotool as a person does: after the menu, a dialog and a raise by a
// second copy, what the person types next goes to the search box (a word
// typed and Return searches it). A dialog open when a second copy raises
// the window keeps the keyboard: Escape closes it. (The log-out needs the
// online service; MainWindowLogin follows the keyboard through it.)
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "XvfbProgramTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/Settings.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QCustomMainMenu.h"

namespace {

class KeyboardEndToEnd : public XvfbProgramTest
{
protected:
    void TearDown() override
    {
        XvfbProgramTest::TearDown();
        for (QProcess* process : { &secondCopy, &openbox }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcess openbox;
    QProcess secondCopy;
};

int occurrences(const QString& logPath, const QString& line)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(file.readAll()).count(line);
}

TEST_F(KeyboardEndToEnd, TheKeyboardComesBackUnderAWindowManager)
{
    // Where a person would click: the same window built here, off screen.
    QPoint termPoint, menuPoint, configPoint, preferencesPoint;
    {
        qputenv("ZELTO_FORCE_ONLINE", "0");
        if (qEnvironmentVariableIsEmpty("ZELTO_DICTIONARY_FOLDER"))
            qputenv("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        const QPoint origin = layout.mapToGlobal(QPoint(0, 0));
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        termPoint = term->mapTo(&layout, term->rect().center());
        auto* menuButton = layout.findChild<QPushButton*>("pushButtonMainMenu");
        menuPoint = menuButton->mapTo(&layout, menuButton->rect().center());
        menuButton->click();
        QWidget* config = layout.mainMenu()->entry(QCustomMainMenu::menuConfiguracion);
        configPoint = config->mapToGlobal(QPoint(40, config->height() / 2)) - origin;
        static_cast<QPushButton*>(config)->click();
        QWidget* preferences = layout.mainMenu()->entry(QCustomMainMenu::submenuPreferencias);
        preferencesPoint = preferences->mapToGlobal(QPoint(40, preferences->height() / 2)) - origin;
    }

    QTemporaryDir home;
    const QString data = home.path() + "/data";
    const QString dataFolder = data + "/Orvantis/Zelto";
    const QString runtime = home.path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(dataFolder) && QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The stored account logs in offline at start.
    storeAutoLoginAccount(dataFolder);

    const QString display = startXvfb(xvfb, xvfbPath, 560);
    ASSERT_FALSE(display.isEmpty()) << "no free display for Xvfb";
    const QProcessEnvironment env = programEnvironment(display, home.path(), data, runtime, false);
    ASSERT_TRUE(xServerAnswers(xdotool, env)) << "Xvfb did not come up on " << display.toStdString();
    ASSERT_TRUE(startOpenbox(openbox, xdotool, env)) << "openbox is missing or did not start (scripts/setup-deps.sh)";
    const QString window = startProgram(program, loader, xdotool, env);
    ASSERT_FALSE(window.isEmpty()) << "no window";
    const QString log = dataFolder + "/zelto.log";
    ASSERT_TRUE(logShows(log, "Event: Server.Login.Ok")) << "no log-in";
    EXPECT_TRUE(screenSettles(env));

    auto click = [&](const QPoint& point) {
        run(xdotool, { "mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()),
                       "click", "1" }, env);
    };
    auto key = [&](const QString& name) { run(xdotool, { "key", "--clearmodifiers", name }, env); };
    auto windowNamed = [&](const QString& name) {
        return run(xdotool, { "search", "--onlyvisible", "--name", name }, env).section('\n', 0, 0).trimmed();
    };
    auto shown = [&](const QString& name, bool open) {
        return QTest::qWaitFor([&] { return windowNamed(name).isEmpty() != open; }, 30000);
    };
    const QString menu = QStringLiteral("^Men(u|\u00fa)$");
    // A word typed and Return: searched when the keyboard is in the search
    // box. Its page is awaited: the answer raises the window, which would
    // close a menu opened before it.
    auto typedWordIsSearched = [&](const QString& word) {
        const QString page = "a web page containing search results [ ";
        const int searches = occurrences(log, "Event: UI.Search.Manual");
        const int pages = occurrences(log, page);
        run(xdotool, { "type", "--delay", "60", word }, env);
        key("Return");
        return QTest::qWaitFor([&] { return occurrences(log, "Event: UI.Search.Manual") > searches; }, 30000)
            && QTest::qWaitFor([&] { return occurrences(log, page) > pages; }, 30000);
    };

    click(termPoint);
    ASSERT_TRUE(typedWordIsSearched("casa")) << "the search box does not take the keyboard";

    // The menu opened with its button and closed with Escape.
    click(menuPoint);
    ASSERT_TRUE(shown(menu, true)) << "the menu did not open";
    key("Escape");
    ASSERT_TRUE(shown(menu, false)) << "Escape did not close the menu";
    EXPECT_TRUE(typedWordIsSearched("gato")) << "after the menu";

    // A dialog of the menu closed with Escape.
    click(menuPoint);
    ASSERT_TRUE(shown(menu, true));
    click(configPoint);
    click(preferencesPoint);
    ASSERT_TRUE(shown("^Preferencias$", true)) << "the preferences did not open";
    key("Escape");
    ASSERT_TRUE(shown("^Preferencias$", false)) << "Escape did not close the preferences";
    EXPECT_TRUE(typedWordIsSearched("perro")) << "after the preferences";

    // A second copy raises the window: the keyboard is in the search box.
    auto startSecondCopy = [&] {
        secondCopy.setProcessEnvironment(env);
        secondCopy.start(loader, { "/nocopy" });
        return secondCopy.waitForFinished(30000);
    };
    click(menuPoint);
    ASSERT_TRUE(shown(menu, true));
    // The pointer still rests on the menu button: no click is on its way,
    // so the button is free at once for the next one.
    ASSERT_TRUE(startSecondCopy()) << "the second copy did not end";
    ASSERT_TRUE(shown(menu, false)) << "the menu stayed over the raised window";
    EXPECT_TRUE(typedWordIsSearched("libro")) << "after a raise by a second copy";
    click(menuPoint);
    ASSERT_TRUE(shown(menu, true)) << "the menu button did not open the menu after the raise";
    key("Escape");
    ASSERT_TRUE(shown(menu, false));

    // A second copy while a dialog is open: the dialog keeps the keyboard.
    click(menuPoint);
    ASSERT_TRUE(shown(menu, true));
    click(configPoint);
    click(preferencesPoint);
    ASSERT_TRUE(shown("^Preferencias$", true));
    ASSERT_TRUE(startSecondCopy());
    key("Escape");
    EXPECT_TRUE(shown("^Preferencias$", false)) << "the dialog lost the keyboard to the raised window";
    EXPECT_TRUE(typedWordIsSearched("mesa")) << "after the dialog";

    QDir().mkpath(ZELTO_E2E_ARTEFACTS);
    run(QStringLiteral(ZELTO_BIN_DIR "/screen_grab"), { QStringLiteral(ZELTO_E2E_ARTEFACTS "/keyboard_openbox.png") },
        env);
}

} // namespace
