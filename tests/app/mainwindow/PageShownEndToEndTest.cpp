// The real program under Xvfb, driven with xdotool as a person does, on
// what its window shows: Return anywhere on the log-in page logs in; a new
// interface language chosen in the preferences makes the page shown again
// in it; and a tab opened after a search failed shows nothing of the word
// searched before.
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "EnvironmentValue.h"
#include "XvfbProgramTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FixedAnswers.h"
#include "LanguageKeeper.h"
#include "LookupStandIn.h"
#include "LoopbackHttpServer.h"
#include "PageStandIn.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "dialogs/SettingsWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QCustomMainMenu.h"

namespace {

// Where a person clicks, learnt from the same windows built here off
// screen; each point is in its window's own coordinates.
struct Points {
    QPoint autoLoginBox;
    QPoint term;
    QPoint menuButton;
    QPoint configuration;
    QPoint preferences;
    QPoint defineTab;
    QPoint imagesTab;
};

// The language list and the save button of the preferences, as they are
// laid out in `language`: its texts make the dialog's size.
struct PreferencesPoints {
    QPoint languageBox;
    QPoint save;
};

PreferencesPoints preferencesPoints(Language::LangEnum language)
{
    Language::instance()->loadTranslation(language);
    SettingsWindow dialog;
    dialog.show();
    PreferencesPoints points;
    for (auto [name, point] : { std::make_pair("comboBoxLanguageSettings", &points.languageBox),
                                std::make_pair("pushButtonSave", &points.save) }) {
        QWidget* widget = dialog.findChild<QWidget*>(name);
        EXPECT_TRUE(widget) << name;
        if (widget)
            *point = widget->mapTo(&dialog, widget->rect().center());
    }
    return points;
}

Points windowPoints()
{
    Points points;
    const EnvironmentValue offline("ZELTO_FORCE_ONLINE", "0");
    const EnvironmentValue dictionaries("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
    const auto centreIn = [](QWidget* window, const char* name) {
        QWidget* widget = window->findChild<QWidget*>(name);
        EXPECT_TRUE(widget) << name;
        return widget ? widget->mapTo(window, widget->rect().center()) : QPoint();
    };
    {
        MainWindow layout(nullptr);
        layout.show();
        auto* box = layout.findChild<QCheckBox*>("checkBoxLoginAutoLogin");
        EXPECT_TRUE(box && box->isVisible()) << "the window does not start on the log-in page";
        if (box)
            points.autoLoginBox = box->mapTo(&layout, QPoint(8, box->height() / 2));
        layout.showLoggedInUi();
        points.term = centreIn(&layout, "lineEditTerm");
        // The tabs show with a word's results.
        auto* term = layout.findChild<QComboBox*>("lineEditTerm");
        term->setEditText("casa");
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return layout.isSearchState(MainWindow::Results); }, 30000));
        points.defineTab = centreIn(&layout, "pushButtonDefineTab");
        points.imagesTab = centreIn(&layout, "pushButtonImagesTab");
        points.menuButton = centreIn(&layout, "pushButtonMainMenu");
        const QPoint origin = layout.mapToGlobal(QPoint(0, 0));
        layout.findChild<QPushButton*>("pushButtonMainMenu")->click();
        QWidget* config = layout.mainMenu()->entry(QCustomMainMenu::menuConfiguracion);
        points.configuration = config->mapToGlobal(QPoint(40, config->height() / 2)) - origin;
        static_cast<QPushButton*>(config)->click();
        QWidget* preferences = layout.mainMenu()->entry(QCustomMainMenu::submenuPreferencias);
        points.preferences = preferences->mapToGlobal(QPoint(40, preferences->height() / 2)) - origin;
    }
    return points;
}

class PageShownEndToEnd : public XvfbProgramTest
{
protected:
    void TearDown() override
    {
        XvfbProgramTest::TearDown();
        server.stop();
    }

    void start(bool online)
    {
        started = startOnXvfb(xvfb, xvfbPath, program, loader, xdotool, folders, online);
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        ASSERT_TRUE(logShows(folders.log(), "MainWindow shown")) << "the program did not start";
    }

    void clickIn(const QString& window, const QPoint& point)
    {
        run(xdotool, { "mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()),
                       "click", "1" }, started.env);
    }
    void click(const QPoint& point) { clickIn(started.window, point); }
    void key(const QString& name) { run(xdotool, { "key", "--clearmodifiers", name }, started.env); }
    void type(const QString& text) { run(xdotool, { "type", "--delay", "50", text }, started.env); }

    // The shown window whose title matches `name`, or "".
    QString windowNamed(const QString& name)
    {
        return run(xdotool, { "search", "--onlyvisible", "--name", name }, started.env).section('\n', 0, 0).trimmed();
    }
    bool shown(const QString& name, bool open, int waitMs = 30000)
    {
        return QTest::qWaitFor([&] { return windowNamed(name).isEmpty() != open; }, waitMs);
    }

    // Types the word into the search box and searches, as a person does.
    void search(const QPoint& term, const QString& word)
    {
        EXPECT_TRUE(screenSettles(started.env));
        click(term);
        key("ctrl+a");
        type(word);
        key("Return");
    }

    QString logText() const
    {
        QFile log(folders.log());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir home;
    const ProgramFolders folders { home.path() };
    LoopbackHttpServer server;
    StartedProgram started;
};

// Return logs in wherever the keyboard is on the log-in page, reached as a
// person does: e-mail, Tab, password, then more Tabs; one row ticks the
// auto log-in box with the mouse before Return.
TEST_F(PageShownEndToEnd, ReturnAnywhereOnTheLogInPageLogsIn)
{
    const Points points = windowPoints();
    const struct { int tabs; bool tick; const char* at; } rows[] = {
        { 0, false, "the password" },
        { 1, false, "the auto log-in box" },
        { 1, true, "the auto log-in box ticked with the mouse" },
        { 2, false, "the log-in button" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at);
        QTemporaryDir rowHome;
        const ProgramFolders rowFolders { rowHome.path() };
        ASSERT_TRUE(rowFolders.make());
        started = startOnXvfb(xvfb, xvfbPath, program, loader, xdotool, rowFolders, false);
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        ASSERT_TRUE(logShows(rowFolders.log(), "MainWindow shown")) << "the program did not start";
        EXPECT_TRUE(screenSettles(started.env));

        // A fresh user: the e-mail field has the keyboard.
        run(xdotool, { "windowfocus", "--sync", started.window }, started.env);
        type("lector@example.org");
        key("Tab");
        type("secreto1");
        for (int i = 0; i < row.tabs; ++i)
            key("Tab");
        if (row.tick)
            click(points.autoLoginBox);
        EXPECT_TRUE(screenSettles(started.env));
        key("Return");
        EXPECT_TRUE(logShows(rowFolders.log(), "Event: Server.Login.Ok"))
            << "Return did not log in: " << QFile(rowFolders.log()).size();
        XvfbProgramTest::TearDown();
    }
}

// A word not found, then another interface language chosen in the
// preferences and saved: the page shown is made again in that language.
TEST_F(PageShownEndToEnd, ALanguageChosenInThePreferencesMakesThePageShownAgain)
{
    const LanguageKeeper keeper;
    Language::instance()->init();
    Language::instance()->loadTranslation(Language::Spanish);
    const Points points = windowPoints();
    ASSERT_TRUE(folders.make());
    storeAutoLoginAccount(folders.dataFolder);
    const QString dump = home.path() + "/page.html";
    ASSERT_TRUE(folders.writeTestingSettings(QString("<Output xsl=\"\" html=\"%1\" htmlReplaced=\"\"/>").arg(dump)));
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(logShows(folders.log(), "Event: Server.Login.Ok")) << "no log-in";

    QString page;
    search(points.term, "zzqx");
    ASSERT_TRUE(pageShows(dump, "Lo sentimos, la palabra \"zzqx\"", page)) << page.right(500).toStdString();

    // The preferences' title in every language the program speaks.
    const QString preferences = QString::fromUtf8(
        "^(Preferencias|Preferences|Prefer\u00e8ncies|\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438"
        "|\u041f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u044b|Preferenze)$");
    // Rows: the language, its place in the preferences' list, and its page.
    const struct { Language::LangEnum language; int item; const char* page; } rows[] = {
        { Language::English, 1, "Sorry, the word \"zzqx\"" },
        { Language::Russian, 3, "\u0418\u0437\u0432\u0438\u043d\u0438\u0442\u0435, \u0441\u043b\u043e\u0432\u0430 \u00abzzqx\u00bb" },
        { Language::Catalan, 2, "Ho sentim, la paraula \"zzqx\"" },
        { Language::Italian, 4, "Spiacenti, la parola \"zzqx\"" },
        { Language::Spanish, 0, "Lo sentimos, la palabra \"zzqx\"" },
    };
    Language::LangEnum shownIn = Language::Spanish;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        const PreferencesPoints dialogPoints = preferencesPoints(shownIn);
        EXPECT_TRUE(screenSettles(started.env));
        click(points.menuButton);
        click(points.configuration);
        click(points.preferences);
        ASSERT_TRUE(shown(preferences, true)) << "the preferences did not open";
        const QString dialog = windowNamed(preferences);
        EXPECT_TRUE(screenSettles(started.env));
        // The list opens on the language of the moment; Home leads to its first.
        clickIn(dialog, dialogPoints.languageBox);
        EXPECT_TRUE(screenSettles(started.env));
        key("Home");
        for (int i = 0; i < row.item; ++i)
            key("Down");
        key("Return");
        EXPECT_TRUE(screenSettles(started.env));
        clickIn(dialog, dialogPoints.save);
        ASSERT_TRUE(shown(preferences, false)) << "the preferences did not close";
        EXPECT_TRUE(pageShows(dump, QString::fromUtf8(row.page), page)) << page.right(500).toStdString();
        shownIn = row.language;
    }
}

// Online: casa's pictures shown in the images tab, back to the first tab,
// then house searched; the service stops before house's search or after
// it. The images tab opened then shows nothing of casa under house.
TEST_F(PageShownEndToEnd, ATabOpenedAfterAFailedSearchShowsNothingOfTheEarlierWord)
{
    const Points points = windowPoints();
    QTemporaryDir fixtures;
    ASSERT_TRUE(QDir().mkpath(fixtures.filePath("lookups")));
    // casa's pictures are all of one colour no other part of the window has.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("lookups/casa.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"90\">"
                              "<rect width=\"120\" height=\"90\" fill=\"#ff00ff\"/></svg>");
    QByteArray pictures = "{\"results\":[";
    for (int i = 0; i < 6; ++i)
        pictures += QByteArray(i ? "," : "") + "{\"tbUrl\":\"@BASE@/images/casa.svg\",\"titleNoFormatting\":\"Casa "
                    + QByteArray::number(i) + "\",\"originalContextUrl\":\"https://example.org/casa-"
                    + QByteArray::number(i) + "\",\"visibleUrl\":\"example.org\"}";
    pictures += "],\"cursor\":{\"pages\":[{\"label\":\"1\",\"start\":\"0\"}],\"currentPageIndex\":0,"
                "\"estimatedResultCount\":\"6\"}}";
    write("lookups/images-casa.json", pictures);

    auto webService = std::make_shared<WebServiceStandIn>();
    auto lookups = std::make_shared<LookupStandIn>();
    auto styleSheets = std::make_shared<StyleSheetStandIn>();
    auto pages = std::make_shared<PageStandIn>();
    lookups->setFixtureFolder(fixtures.path());
    for (const auto& service : std::initializer_list<std::shared_ptr<StandInService>>{
             std::make_shared<FixedAnswers>(), webService, styleSheets, pages, lookups })
        server.addService(service);
    const QString errorBox = QStringLiteral("^Error de conexi\u00f3n o de proxy$");

    const struct { bool stopBeforeHouse; const char* name; } rows[] = {
        { false, "the service stops after house was shown" },
        { true, "the service stops before house is searched" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir rowHome;
        const ProgramFolders rowFolders { rowHome.path() };
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(rowFolders.make());
        ASSERT_TRUE(rowFolders.writeTestingSettings(
            QString("<Server url=\"%1\" scheme=\"http\"/><Lookups url=\"http://%1\"/><Timeout msecs=\"5000\"/>")
                .arg(server.hostAndPort())));
        storeAutoLoginAccount(rowFolders.dataFolder);
        started = startOnXvfb(xvfb, xvfbPath, program, loader, xdotool, rowFolders, true);
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
        ASSERT_TRUE(logShows(rowFolders.log(), "Time <getContents>")) << "no log-in";

        // The share of the screen in casa's colour.
        const auto casaShown = [&] {
            QTemporaryDir folder;
            const QString file = folder.filePath("screen.png");
            const QImage screen = saveScreen(started.env, file) ? QImage(file) : QImage();
            int count = 0;
            for (int y = 0; y < screen.height(); ++y)
                for (int x = 0; x < screen.width(); ++x)
                    count += screen.pixel(x, y) == qRgb(255, 0, 255) ? 1 : 0;
            return count > 1000;
        };
        const auto pages = [&] {
            QFile log(rowFolders.log());
            return log.open(QIODevice::ReadOnly) ? log.readAll().count("a web page containing search results") : 0;
        };
        // Volver on the connection's error, once it shows.
        const auto closeTheError = [&](int waitMs) {
            if (!shown(errorBox, true, waitMs))
                return false;
            key("Return");
            return shown(errorBox, false);
        };

        search(points.term, "casa");
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages() >= 1; }, 30000)) << "casa was not shown";
        EXPECT_TRUE(screenSettles(started.env));
        click(points.imagesTab);
        ASSERT_TRUE(QTest::qWaitFor(casaShown, 30000)) << "casa's pictures never showed";
        click(points.defineTab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !casaShown(); }, 30000));

        if (row.stopBeforeHouse) {
            server.stop();
            search(points.term, "house");
            ASSERT_TRUE(closeTheError(30000)) << "no error for the stopped service";
        } else {
            search(points.term, "house");
            ASSERT_TRUE(QTest::qWaitFor([&] { return pages() >= 2; }, 30000)) << "house was not shown";
            server.stop();
        }

        // The tab's own search of the word in the box ends on its error. The
        // screen is let settle first where it does: a look-up the stopped
        // service leaves waiting may keep its spinner turning a while.
        screenSettles(started.env);
        click(points.imagesTab);
        closeTheError(10000);
        screenSettles(started.env);
        QDir().mkpath(ZELTO_E2E_ARTEFACTS);
        saveScreen(started.env, QString(ZELTO_E2E_ARTEFACTS "/images_after_failed_search_%1.png").arg(row.stopBeforeHouse));
        // casa's pictures may show only under casa in the search box (a failed
        // search gives the box back the word shown).
        if (casaShown()) {
            click(points.term);
            key("ctrl+a");
            key("ctrl+c");
            const QString inBox = run(QStringLiteral(ZELTO_BIN_DIR "/clipboard_text"), {}, started.env);
            EXPECT_EQ(inBox, QStringLiteral("casa")) << "the images tab shows casa's pictures under another word";
        }
        XvfbProgramTest::TearDown();
    }
}

} // namespace
