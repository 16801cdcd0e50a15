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
#include "dialogs/AboutWindow.h"
#include "dialogs/SettingsWindow.h"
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

// The words of the pages shown, in order, from the timing lines the log
// writes with the word and its context.
QStringList searchedWords(const QString& logPath)
{
    QFile file(logPath);
    QStringList words;
    if (!file.open(QIODevice::ReadOnly))
        return words;
    static const QString marker = QStringLiteral("a web page containing search results [ ");
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const int at = line.indexOf(marker);
        if (at < 0)
            continue;
        const QStringList values = line.mid(at + marker.size()).section(QStringLiteral(" ]"), 0, 0).split(';');
        if (values.size() >= 9)
            words << values.at(7);
    }
    return words;
}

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

// Whatever closed and however, the keyboard comes back to the search box
// with its word selected: the next word typed replaces the last, under a
// window manager and without one. Without one, a click outside the window
// closes the menu too.
TEST_F(KeyboardEndToEnd, TheNextWordTypedReplacesTheLastWhateverClosed)
{
    // Where a person would click: the same windows built here, off screen.
    QPoint termPoint, menuPoint, helpPoint, aboutPoint, termsPoint, configPoint, preferencesPoint;
    QPoint aboutOkPoint, aboutClosePoint, preferencesSavePoint;
    {
        qputenv("ZELTO_FORCE_ONLINE", "0");
        if (qEnvironmentVariableIsEmpty("ZELTO_DICTIONARY_FOLDER"))
            qputenv("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
        MainWindow layout(nullptr);
        layout.show();
        layout.showLoggedInUi();
        const QPoint origin = layout.mapToGlobal(QPoint(0, 0));
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        termPoint = term->mapTo(&layout, QPoint(20, term->height() / 2));
        auto* menuButton = layout.findChild<QPushButton*>("pushButtonMainMenu");
        menuPoint = menuButton->mapTo(&layout, menuButton->rect().center());
        menuButton->click();
        QCustomMainMenu* menu = layout.mainMenu();
        auto entryPoint = [&](int index) {
            QWidget* entry = menu->entry(index);
            return entry->mapToGlobal(QPoint(40, entry->height() / 2)) - origin;
        };
        helpPoint = entryPoint(QCustomMainMenu::menuAyuda);
        static_cast<QPushButton*>(menu->entry(QCustomMainMenu::menuAyuda))->click();
        aboutPoint = entryPoint(QCustomMainMenu::submenuAcercaDe);
        termsPoint = entryPoint(QCustomMainMenu::submenuAvisoLegal);
        static_cast<QPushButton*>(menu->entry(QCustomMainMenu::menuAyuda))->click();
        configPoint = entryPoint(QCustomMainMenu::menuConfiguracion);
        static_cast<QPushButton*>(menu->entry(QCustomMainMenu::menuConfiguracion))->click();
        preferencesPoint = entryPoint(QCustomMainMenu::submenuPreferencias);

        AboutWindow about(&layout);
        about.show();
        auto* ok = about.findChild<QPushButton*>("pushButtonOK");
        // From the bottom right corner: the update panel above the button
        // may be taller on the screen than here.
        aboutOkPoint = ok->mapTo(&about, ok->rect().center()) - QPoint(about.width(), about.height());
        // The frame puts its close button 26 pixels from the right edge, 16 wide.
        aboutClosePoint = QPoint(about.width() - 18, 18);
        SettingsWindow preferences(&layout);
        preferences.show();
        auto* save = preferences.findChild<QPushButton*>("pushButtonSave");
        preferencesSavePoint =
            save->mapTo(&preferences, save->rect().center()) - QPoint(preferences.width(), preferences.height());
    }

    for (const bool withWindowManager : { true, false }) {
        SCOPED_TRACE(withWindowManager ? "openbox" : "no window manager");
        QTemporaryDir home;
        const ProgramFolders folders(home.path());
        ASSERT_TRUE(folders.make());
        ASSERT_TRUE(folders.writeTestingSettings(QStringLiteral("<ShowWordAndContext value=\"true\"/>")));
        storeAutoLoginAccount(folders.dataFolder);

        const QString display = startXvfb(xvfb, xvfbPath, 600);
        ASSERT_FALSE(display.isEmpty()) << "no free display for Xvfb";
        const QProcessEnvironment env = programEnvironment(display, folders.home, folders.data, folders.runtime, false);
        ASSERT_TRUE(xServerAnswers(xdotool, env)) << "Xvfb did not come up on " << display.toStdString();
        if (withWindowManager) {
            ASSERT_TRUE(startOpenbox(openbox, xdotool, env)) << "openbox is missing or did not start";
        }
        const QString window = startProgram(program, loader, xdotool, env);
        ASSERT_FALSE(window.isEmpty()) << "no window";
        const QString log = folders.log();
        ASSERT_TRUE(logShows(log, "Event: Server.Login.Ok")) << "no log-in";
        EXPECT_TRUE(screenSettles(env));

        auto clickIn = [&](const QString& target, const QPoint& point) {
            run(xdotool, { "mousemove", "--window", target, QString::number(point.x()), QString::number(point.y()),
                           "click", "1" }, env);
        };
        auto click = [&](const QPoint& point) { clickIn(window, point); };
        auto key = [&](const QString& name) { run(xdotool, { "key", "--clearmodifiers", name }, env); };
        auto windowNamed = [&](const QString& name) {
            return run(xdotool, { "search", "--onlyvisible", "--name", name }, env).section('\n', 0, 0).trimmed();
        };
        // A point given from the bottom right corner of the window named.
        auto clickFromCorner = [&](const QString& name, const QPoint& fromCorner) {
            const QString target = windowNamed(name);
            const QString geometry = run(xdotool, { "getwindowgeometry", "--shell", target }, env);
            QSize size;
            for (const QString& line : geometry.split('\n')) {
                if (line.startsWith(QLatin1String("WIDTH=")))
                    size.setWidth(line.section('=', 1).toInt());
                else if (line.startsWith(QLatin1String("HEIGHT=")))
                    size.setHeight(line.section('=', 1).toInt());
            }
            clickIn(target, fromCorner + QPoint(size.width(), size.height()));
        };
        auto shown = [&](const QString& name, bool open) {
            return QTest::qWaitFor([&] { return windowNamed(name).isEmpty() != open; }, 30000);
        };
        const QString menu = QStringLiteral("^Men(u|\u00fa)$");
        // Typed and Return: the word searched is the word typed, nothing
        // left of the last one.
        auto searches = [&](const QString& word) {
            const int pages = searchedWords(log).size();
            run(xdotool, { "type", "--delay", "60", word }, env);
            key("Return");
            QStringList words;
            const bool shownPage =
                QTest::qWaitFor([&] { return (words = searchedWords(log)).size() > pages; }, 30000);
            const QString searched = shownPage ? words.last() : QStringLiteral("(nothing)");
            return searched == word ? ::testing::AssertionSuccess()
                                    : ::testing::AssertionFailure() << "searched: " << searched.toStdString();
        };
        auto openFromMenu = [&](const QPoint& group, const QPoint& entry, const QString& title) {
            click(menuPoint);
            if (!shown(menu, true))
                return false;
            click(group);
            click(entry);
            return shown(title, true);
        };
        const QString about = QStringLiteral("^Acerca de Zelto$");
        const QString preferences = QStringLiteral("^Preferencias$");
        const QString terms = QStringLiteral("^Zelto T\u00e9rminos y Condiciones$");

        click(termPoint);
        ASSERT_TRUE(searches("casa"));

        ASSERT_TRUE(openFromMenu(helpPoint, aboutPoint, about)) << "the about box did not open";
        key("Escape");
        ASSERT_TRUE(shown(about, false));
        EXPECT_TRUE(searches("perro")) << "after the about box closed with Escape";

        ASSERT_TRUE(openFromMenu(helpPoint, aboutPoint, about));
        clickFromCorner(about, aboutOkPoint);
        ASSERT_TRUE(shown(about, false)) << "OK did not close the about box";
        EXPECT_TRUE(searches("gato")) << "after the about box closed with OK";

        ASSERT_TRUE(openFromMenu(helpPoint, aboutPoint, about));
        clickIn(windowNamed(about), aboutClosePoint);
        ASSERT_TRUE(shown(about, false)) << "its x did not close the about box";
        EXPECT_TRUE(searches("libro")) << "after the about box closed with its x";

        ASSERT_TRUE(openFromMenu(configPoint, preferencesPoint, preferences)) << "the preferences did not open";
        key("Escape");
        ASSERT_TRUE(shown(preferences, false));
        EXPECT_TRUE(searches("mesa")) << "after the preferences closed with Escape";

        ASSERT_TRUE(openFromMenu(configPoint, preferencesPoint, preferences));
        clickFromCorner(preferences, preferencesSavePoint);
        ASSERT_TRUE(shown(preferences, false)) << "saving did not close the preferences";
        EXPECT_TRUE(searches("casa")) << "after the preferences were saved";

        ASSERT_TRUE(openFromMenu(helpPoint, termsPoint, terms)) << "the terms did not open";
        key("Escape");
        ASSERT_TRUE(shown(terms, false));
        EXPECT_TRUE(searches("perro")) << "after the terms closed with Escape";

        // A click into the box leaves the cursor there, unselected; the menu
        // closed with Escape brings the keyboard back with the word selected.
        click(termPoint);
        click(menuPoint);
        ASSERT_TRUE(shown(menu, true));
        key("Escape");
        ASSERT_TRUE(shown(menu, false));
        EXPECT_TRUE(searches("gato")) << "after the menu closed with Escape";

        // The word shown, typed and Return again: nothing new is searched,
        // and the next word replaces it.
        run(xdotool, { "type", "--delay", "60", "gato" }, env);
        key("Return");
        EXPECT_TRUE(searches("libro")) << "after the same word was searched again";

        // A click outside the program's windows closes the menu, and the keys
        // typed next go to the search box.
        click(menuPoint);
        ASSERT_TRUE(shown(menu, true));
        run(xdotool, { "mousemove", "1000", "740", "click", "1" }, env);
        EXPECT_TRUE(shown(menu, false)) << "a click outside left the menu open";
        EXPECT_TRUE(searches("mesa")) << "after a click outside the menu";

        saveScreen(env, QStringLiteral(ZELTO_E2E_ARTEFACTS "/keyboard_next_word_")
                            + (withWindowManager ? "openbox" : "plain") + ".png");
        TearDown();
    }
}

} // namespace
