// The main menu, offscreen: the pop-up widget's sizes, styles and groups,
// its entries' states in the window for each log-in state and mode, what
// each entry does, and the interface-language switch compared against the
// translation catalogs the program carries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QWebFrame>
#include <QWebView>
#include <functional>

#include "LanguageKeeper.h"
#include "LoggedEvents.h"
#include "PinnedFormTexts.h"
#include "PrivateHome.h"
#include "RecordingOpener.h"
#include "core/GuiUtils.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/TermsConditionsWindow.h"
#include "dialogs/UpdaterAccess.h"
#include "log/AppLog.h"
#include "mainwindow/MainMenuStyle.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QCustomMainMenu.h"
#include "mainwindow/QCustomMainMenuItem.h"
#include "platform/UrlOpener.h"
#include "services/ServerInterface.h"

namespace {

using Menu = QCustomMainMenu;

// The menu's width: 136 and the extra pixels of the screen's density (none at 96 dpi).
int menuWidthHere() { return 136 + dpiExtraSize(); }

// Names for failure messages, indexed by entry number, so the order must follow the menu's own: 0
// to 3 are the top-level entries, 4 to 9 the help group, 10 to 14 the configuration group. The
// tests rely on the same ranges when they loop from submenuHowto to submenuAcercaDe.
const char* const kEntryNames[Menu::EntryCount] = {
    "menuAyuda", "menuConfiguracion", "menuCerrarSesion", "menuSalir", "submenuHowto", "submenuFAQ",
    "submenuContactar", "submenuAvisoLegal", "submenuSugerencias", "submenuAcercaDe", "submenuMisDatos",
    "submenuContrasena", "submenuBiblioteca", "submenuPreferencias", "submenuConexion" };

// The about dialog's updater stays idle: no check leaves the test.
class IdleUpdater : public UpdaterAccess
{
public:
    bool exists() override { return false; }
    int state() override { return 0; }
    QString newVersion() override { return QString(); }
    int filesDone() override { return 0; }
    int filesTotal() override { return 0; }
    bool isUpdateReady() override { return false; }
    void wakeUp() override {}
    void startCheck() override {}
};

// Answers every text with its context in brackets, so a test sees which
// context a text was looked up in.
class ContextTranslator : public QTranslator
{
public:
    // Gives a non-empty answer for every text, so Qt looks no further once it has asked this
    // translator. The source is read as UTF-8 to keep accents such as the one in "sesión".
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QStringLiteral("[%1]%2").arg(QString::fromLatin1(context), QString::fromUtf8(source));
    }
    // No catalog is loaded here, so the base class would report the translator as empty; Qt
    // announces a language change on installation just for one that is not.
    bool isEmpty() const override { return false; }
};

// The cast relies on the menu's entries being push buttons. The index must lie inside the table,
// since outside it entry() gives null and the callers use the result at once.
QPushButton* button(const QCustomMainMenu* menu, int index)
{
    return static_cast<QPushButton*>(menu->entry(index));
}

// A translatable text of a form: the widget, the property and the source.
struct FormText {
    QString widget;
    QString property;
    // The untranslated Spanish text, which is also the key under which the catalogs hold the
    // translation.
    QString source;
};

// Every text that a form's retranslation sets, read from the form file.
QList<FormText> formTexts(const QString& uiFile)
{
    // A form that cannot be read is reported as a failure and gives an empty list, so the callers'
    // counts and loops still run.
    QList<FormText> texts;
    QFile file(uiFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << uiFile.toStdString();
    QDomDocument document;
    EXPECT_TRUE(document.setContent(&file));
    // A std::function and not a plain lambda variable, because the walk calls itself for nested
    // elements.
    std::function<void(const QDomElement&)> walk = [&](const QDomElement& element) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            // Properties are read from widgets and actions alone. Layouts and items add nothing
            // themselves but are still walked through, as the widgets of a form lie inside them.
            if ((child.tagName() == "widget" || child.tagName() == "action")) {
                for (QDomElement property = child.firstChildElement("property"); !property.isNull();
                     property = property.nextSiblingElement("property")) {
                    const QDomElement string = property.firstChildElement("string");
                    // Numbers, sizes and the like have no string element. A string marked "notr"
                    // is set once when the form is built, so a retranslation does not touch it.
                    if (string.isNull() || string.attribute("notr") == "true")
                        continue;
                    const QString name = property.attribute("name");
                    // The name recorded is the widget's object name, so that a test can find the
                    // same widget in the window with findChild().
                    if (name == "text" || name == "toolTip" || name == "placeholderText" || name == "windowTitle")
                        texts << FormText{ child.attribute("name"), name, string.text() };
                }
            }
            walk(child);
        }
    };
    // Starts at the root element, so the form's outermost widget is listed as well, under a name
    // such as "MainWindowClass".
    walk(document.documentElement());
    return texts;
}

// Reads a property by name. An unknown property gives an empty string, so a wrong name shows up as
// a text that differs from the expected one.
QString propertyText(QObject* object, const QString& property)
{
    return object->property(property.toLatin1().constData()).toString();
}

// Two lifetimes meet here. The private folder, the log and the catalogs last for the whole suite,
// while the window, the idle updater and the cleared account belong to one test. Tests may change
// language, mode and log-in state freely, because SetUp() starts from Spanish, online and without
// an account.
class MainMenuTest : public ::testing::Test
{
protected:
    // The private home comes first because the log is opened in its folder. The temporary folder
    // is static, so it outlives the suite and the log file stays readable for the tests that
    // search it.
    static void SetUpTestSuite()
    {
        static QTemporaryDir home;
        dataFolder = enterPrivateHome(home);
        AppLog::instance()->init(dataFolder);
        // Created before Language::init(), since the keeper notes in its constructor whether the
        // catalogs are already installed; made later, it would record the suite's own state and
        // leave the catalogs behind. It lives on the heap because its life spans two static
        // functions.
        languageKeeper = new LanguageKeeper;
        Language::instance()->init();
    }
    // The log is the suite's own: the next suite opens its own. The
    // catalogs go as well.
    static void TearDownTestSuite()
    {
        AppLog::instance()->shutdown();
        // Deleting the keeper is what restores the language and saves the earlier stored choice.
        delete languageKeeper;
        languageKeeper = nullptr;
    }
    static inline LanguageKeeper* languageKeeper = nullptr;

    void SetUp() override
    {
        // Installed before the window exists, and the earlier updater is kept so that TearDown()
        // can put it back.
        previousUpdater = UpdaterAccess::install(&updater);
        Language::instance()->setLanguage(Language::Spanish);
        Settings::instance()->setOffline(false);
        // An account stored by an earlier suite would log the new window in
        // offline at once.
        Settings* settings = Settings::instance();
        // The order is user name, password, name for the log-in without password; TearDown() reads
        // the list by these positions.
        storedAccount = QStringList { settings->username(), settings->password(), settings->noPasswordLoginUsername() };
        settings->setUsername(QString());
        settings->setPassword(QString());
        settings->setNoPasswordLoginUsername(QString());
        // Fixed site addresses under the reserved test domain; the page addresses expected in the
        // tests below are built on them.
        TestingSettings::instance()->setWebSiteUrl("https://site.test");
        TestingSettings::instance()->setFeedbackSiteUrl("https://survey.test/");
        window = new MainWindow(nullptr);
        window->show();
    }
    // The window goes first, while the idle updater is still installed. The earlier updater must
    // then come back, because the idle one is a member and is destroyed with the fixture.
    void TearDown() override
    {
        delete window;
        UpdaterAccess::install(previousUpdater);
        Language::instance()->setLanguage(Language::Spanish);
        Settings::instance()->setOffline(false);
        Settings::instance()->setUsername(storedAccount[0]);
        Settings::instance()->setPassword(storedAccount[1]);
        Settings::instance()->setNoPasswordLoginUsername(storedAccount[2]);
    }
    QStringList storedAccount;

    // A name that is not found is reported as a failure, and null is returned. The type is part of
    // the search: a widget of that name but of another class is not found either.
    template <typename T = QWidget> T* find(const char* name) const
    {
        T* object = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    // Asks the window each time instead of keeping a pointer, because buildMainMenu() replaces the
    // menu during a test.
    Menu* menu() const { return window->mainMenu(); }

    // The frame's menu button and its pressed twin: the window's own push
    // buttons with the light look.
    QList<QPushButton*> framePair() const
    {
        QList<QPushButton*> pair;
        // Direct children alone, so the buttons lying deeper in the form are left out. The result
        // follows the window's child order, and the tests take the first as the normal button and
        // the second as the pressed one.
        for (QPushButton* b : window->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The start of the style sheet is the mark by which the two are known. If that look
            // changes, the list no longer has two buttons, which the tests assert before using it.
            if (b->styleSheet().startsWith("QPushButton{padding: 5px 10px"))
                pair << b;
        }
        return pair;
    }

    // Opens the menu, expands the entry's group and clicks the entry.
    void clickEntry(int index)
    {
        // Opened only when hidden, so several entries can be clicked in a row without the menu
        // being toggled.
        if (!menu()->isVisible())
            window->slotShowMainMenu();
        if (index >= Menu::submenuHowto) {
            // Sub-entries up to submenuAcercaDe belong to the help header, the later ones to
            // configuration. For example, submenuFAQ (5) needs menuAyuda, and submenuConexion (14)
            // needs menuConfiguracion. Top-level entries skip this step.
            const int header = index <= Menu::submenuAcercaDe ? Menu::menuAyuda : Menu::menuConfiguracion;
            // The header is a toggle: clicking one that is already expanded would collapse the
            // group and hide the entry.
            if (!button(menu(), header)->isChecked())
                button(menu(), header)->click();
        }
        // A failed assertion leaves this helper and not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(button(menu(), index)->isVisible()) << kEntryNames[index];
        ASSERT_TRUE(button(menu(), index)->isEnabled()) << kEntryNames[index];
        // For an entry that opens a modal dialog this call returns after the dialog has closed, so
        // whatever answers the dialog must be set up beforehand.
        button(menu(), index)->click();
    }

    // Meant to be used with logSize(): a test takes the size before acting and passes it here, so
    // events of earlier tests in the same log are left out.
    static QStringList eventsSince(qint64 from) { return eventsLoggedSince(dataFolder + "/zelto.log", from); }
    // A new QFileInfo on each call, as one that is kept may answer with a remembered size.
    static qint64 logSize() { return QFileInfo(dataFolder + "/zelto.log").size(); }

    static QString dataFolder;
    MainWindow* window = nullptr;
    IdleUpdater updater;
    UpdaterAccess* previousUpdater = nullptr;
};
QString MainMenuTest::dataFolder;

// --- The pop-up widget ---------------------------------------------------

TEST_F(MainMenuTest, MenuSizesFollowTheExpandedGroups)
{
    QCustomMainMenu plain(false, nullptr);
    plain.setMenuWidth(136);
    EXPECT_EQ(plain.menuSize(true), QSize(menuWidthHere(), 136));
    // The argument true asks for the collapsed size, whatever is expanded. With false the expanded
    // help group adds 168 pixels: 136 + 168 = 304.
    button(&plain, Menu::menuAyuda)->setChecked(true);
    EXPECT_EQ(plain.menuSize(false), QSize(menuWidthHere(), 304));
    EXPECT_EQ(plain.menuSize(true), QSize(menuWidthHere(), 136));
    // Both groups are now expanded, and configuration adds 140 pixels: 304 + 140 = 444.
    button(&plain, Menu::menuConfiguracion)->setChecked(true);
    EXPECT_EQ(plain.menuSize(false), QSize(menuWidthHere(), 444));

    QCustomMainMenu corporate(true, nullptr);
    corporate.setMenuWidth(136);
    // The height is already the smaller one before hideCorporateEntries() is called; it follows
    // from the constructor's flag.
    EXPECT_EQ(corporate.menuSize(true).height(), 78);
    corporate.hideCorporateEntries();
    for (int index : { Menu::menuConfiguracion, Menu::menuCerrarSesion, Menu::submenuConexion })
        EXPECT_TRUE(corporate.entry(index)->isHidden()) << kEntryNames[index];
    // Outside the table: null, and the operations taking it change no entry.
    EXPECT_EQ(plain.entry(Menu::EntryCount), nullptr);
    // The two indices tried are the nearest ones outside the table, one past its end and one
    // before its start.
    EXPECT_EQ(plain.entry(-1), nullptr);
    // Takes down enabled state, hidden state and style sheet of every entry as text, so that one
    // comparison shows whether a call changed anything.
    const auto looks = [&plain] {
        QStringList states;
        for (int i = 0; i < Menu::EntryCount; ++i)
            states << QString("%1 %2 %3").arg(plain.entry(i)->isEnabled()).arg(plain.entry(i)->isHidden())
                          .arg(plain.entry(i)->styleSheet());
        return states;
    };
    const QStringList before = looks();
    // The enumerator is cast to int so that both values of the list have one type.
    for (int index : { int(Menu::EntryCount), -1 }) {
        plain.setEntryEnabled(index, false);
        plain.styleEntry(index, 3, false, 0, 1);
    }
    EXPECT_EQ(looks(), before);
    // Still 444: both groups have stayed expanded through the calls with invalid indices.
    EXPECT_EQ(plain.menuSize(false), QSize(menuWidthHere(), 444));
}

TEST_F(MainMenuTest, EntryStyleSheetsByKindAndPosition)
{
    const QString firstBorder = "border-top-width:2px; border-top-color:rgb(114, 114, 114);";
    const QString lastBorder = "border-bottom-width:2px; border-bottom-color:rgb(215, 215, 215);";
    // Kind 1 is a header, 2 a top-level action and 3 a sub-entry. Position and count place a
    // sub-entry in its group and decide its borders: 0 of 6 gets the top one, 5 of 6 and 4 of 5
    // the bottom one, 2 of 6 neither. Kinds 1 and 2 have no place in a group and pass -1 and 0;
    // their text colour is fully transparent.
    const struct {
        int kind, position, count;
        bool checked, top, bottom, smallFont;
        const char* colour;
    } rows[] = {
        { 1, -1, 0, false, false, false, false, "color: rgba(0, 0, 0, 0);" },
        { 2, -1, 0, false, false, false, false, "color: rgba(0, 0, 0, 0);" },
        { 3, 0, 6, false, true, false, true, "color: rgb(51, 51, 51);" },
        { 3, 2, 6, false, false, false, true, "background-color: rgb(175, 175, 175);" },
        { 3, 5, 6, false, false, true, true, "background-color: rgb(195, 195, 195);" },
        { 3, 4, 5, true, false, true, true, "color: rgb(246, 246, 246);" },
    };
    for (const auto& row : rows) {
        const QString sheet = menuEntryStyleSheet(row.kind, row.checked, row.position, row.count);
        SCOPED_TRACE(QString("kind %1 position %2").arg(row.kind).arg(row.position).toStdString());
        // The sheet is built from a template, so neither a named mark nor a numbered one such as
        // %1 may be left in it.
        EXPECT_FALSE(sheet.contains("MY_"));
        EXPECT_FALSE(sheet.contains(QRegularExpression("%\\d")));
        EXPECT_EQ(sheet.contains(firstBorder), row.top);
        EXPECT_EQ(sheet.contains(lastBorder), row.bottom);
        EXPECT_EQ(sheet.contains("font-size"), row.smallFont);
        // A sub-entry in the middle of its group and the top-level kinds say "border:none;", the
        // ones at either end do not.
        EXPECT_EQ(sheet.contains("border:none;"), !row.top && !row.bottom);
        EXPECT_TRUE(sheet.contains(row.colour));
        EXPECT_TRUE(sheet.contains("padding-left: 20px;"));
        EXPECT_TRUE(sheet.contains("QPushButton:disabled {\n    color: rgb(136, 136, 136);"));
    }
    // The menu applies them: the help group at 0..5 of 6, configuration at 0..4 of 5.
    Menu* popup = menu();
    EXPECT_TRUE(button(popup, Menu::submenuHowto)->styleSheet().contains(firstBorder));
    EXPECT_TRUE(button(popup, Menu::submenuAcercaDe)->styleSheet().contains(lastBorder));
    // An entry in the middle of the help group, as a counterpart to the first and the last.
    EXPECT_FALSE(button(popup, Menu::submenuAvisoLegal)->styleSheet().contains("border-style"));
    EXPECT_TRUE(button(popup, Menu::submenuMisDatos)->styleSheet().contains(firstBorder));
    EXPECT_TRUE(button(popup, Menu::submenuConexion)->styleSheet().contains(lastBorder));

    // A Russian interface indents less; switching back restores the indents.
    Language::instance()->loadTranslation(Language::Russian);
    EXPECT_TRUE(menuEntryStyleSheet(3, false, 1, 6).contains("padding-left: 10px;"));
    // Headers are indented ten pixels more than actions: 17 against 7 in Russian, 27 against 17 in
    // Spanish.
    EXPECT_EQ(menuLabelIndent(0), 17);
    EXPECT_EQ(menuLabelIndent(3), 7);
    // The indent is written into the sheets as a number, so restyleAll() is called after the
    // language has changed to bring the new value to the widgets.
    popup->restyleAll(false, true);
    EXPECT_TRUE(popup->entryLabel(2)->styleSheet().contains("padding-left: 7px;"));
    Language::instance()->loadTranslation(Language::Spanish);
    EXPECT_EQ(menuLabelIndent(1), 27);
    EXPECT_EQ(menuLabelIndent(2), 17);
    popup->restyleAll(false, true);
    EXPECT_TRUE(popup->entryLabel(2)->styleSheet().contains("padding-left: 17px;"));
    EXPECT_TRUE(button(popup, Menu::menuSalir)->styleSheet().contains("padding-left: 20px;"));

    // A null label or a sub-entry kind changes nothing.
    QLabel label;
    label.setStyleSheet("unchanged");
    // The third argument is the sub-entry kind. Labels lie over top-level entries alone, so the
    // sheet set above must survive the call.
    styleMenuLabel(&label, 4, 3, true, true);
    EXPECT_EQ(label.styleSheet(), QString("unchanged"));
    // Nothing can be compared for a null label; the call has to return without touching it.
    styleMenuLabel(nullptr, 0, 1, true, true);
}

TEST_F(MainMenuTest, LabelsFollowHoverAndEnabledState)
{
    // This menu is not shown. Enter and leave events are sent to the entry directly, and
    // sendEvent() returns after they are handled, so the label's colour can be read on the next
    // line.
    QCustomMainMenu popup(false, nullptr);
    auto* help = static_cast<QCustomMainMenuItem*>(popup.entry(Menu::menuAyuda));
    QLabel* label = popup.entryLabel(Menu::menuAyuda);
    // The label's colour tells the state: dark grey at rest, red under the pointer, fully
    // transparent while the entry is disabled.
    EXPECT_TRUE(label->styleSheet().startsWith("QLabel {color: rgb(51, 51, 51);"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(help, &enter);
    EXPECT_TRUE(help->isHovered());
    EXPECT_TRUE(label->styleSheet().startsWith("QLabel {color: rgb(205, 68, 56);"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(help, &leave);
    EXPECT_TRUE(label->styleSheet().startsWith("QLabel {color: rgb(51, 51, 51);"));

    // Disabling the header disables and hides its group and hides the label text.
    for (int i = Menu::submenuHowto; i <= Menu::submenuAcercaDe; ++i)
        popup.entry(i)->show();
    // The sub-entries were shown just before, so that finding them hidden afterwards is the effect
    // of this call and not of the collapsed start.
    popup.setEntryEnabled(Menu::menuAyuda, false);
    EXPECT_TRUE(label->styleSheet().startsWith("QLabel {color: rgba(0, 0, 0, 0);"));
    // Disabled wins over hovered: the label stays transparent. The hover is remembered all the
    // same, as the red colour after enabling shows.
    QApplication::sendEvent(help, &enter);
    EXPECT_TRUE(label->styleSheet().startsWith("QLabel {color: rgba(0, 0, 0, 0);"));
    for (int i = Menu::submenuHowto; i <= Menu::submenuAcercaDe; ++i) {
        EXPECT_FALSE(popup.entry(i)->isEnabled()) << kEntryNames[i];
        EXPECT_TRUE(popup.entry(i)->isHidden()) << kEntryNames[i];
    }
    // The other group is not affected by the help header.
    EXPECT_TRUE(popup.entry(Menu::submenuMisDatos)->isEnabled());
    // Enabling the header enables its sub-entries but does not show them; the group stays
    // collapsed until the header is clicked.
    popup.setEntryEnabled(Menu::menuAyuda, true);
    for (int i = Menu::submenuHowto; i <= Menu::submenuAcercaDe; ++i) {
        EXPECT_TRUE(popup.entry(i)->isEnabled()) << kEntryNames[i];
        EXPECT_TRUE(popup.entry(i)->isHidden()) << kEntryNames[i];
    }
    // Hovered while enabled again: red.
    EXPECT_TRUE(label->styleSheet().startsWith("QLabel {color: rgb(205, 68, 56);"));
}

// The label over a header or top-level action draws its text; the entry
// itself paints none, collapsed or expanded, so no second copy shows.
TEST_F(MainMenuTest, EntriesUnderALabelPaintNoTextOfTheirOwn)
{
    QCustomMainMenu popup(false, nullptr);
    popup.setMenuWidth(136);
    popup.show();
    // Both headers appear collapsed and expanded; the two actions have no group and so no expanded
    // state.
    const struct {
        int index;
        bool checked;
    } rows[] = {
        { Menu::menuAyuda, false }, { Menu::menuAyuda, true }, { Menu::menuConfiguracion, false },
        { Menu::menuConfiguracion, true }, { Menu::menuCerrarSesion, false }, { Menu::menuSalir, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(kEntryNames[row.index] + std::string(row.checked ? " expanded" : ""));
        QPushButton* entry = button(&popup, row.index);
        const int kind = Menu::entryKind(row.index);
        entry->setChecked(row.checked);
        // setChecked() counts as no click, so the look for the new state is applied by hand, as
        // the window's menu would get it from a real one.
        popup.styleEntry(row.index, kind, row.checked, -1, 0);
        const QString text = entry->text();
        // With an empty text the two pictures would be equal whatever the entry paints.
        ASSERT_FALSE(text.isEmpty());
        // Drawn once with its text and once with a blank. Equal pictures prove that the entry's
        // own text leaves no mark.
        const QImage withText = entry->grab().toImage();
        // A blank keeps the icon where the text puts it.
        entry->setText(QStringLiteral(" "));
        const QImage without = entry->grab().toImage();
        // Put back at once, since the same entry is used again by the next row.
        entry->setText(text);
        EXPECT_EQ(withText, without);
    }
}

TEST_F(MainMenuTest, LosingTheActivationCollapsesAndAnnounces)
{
    QCustomMainMenu popup(false, nullptr);
    popup.setMenuWidth(136);
    QSignalSpy closed(&popup, &QCustomMainMenu::signalCloseMainMenu);
    for (int header : { Menu::menuAyuda, Menu::menuConfiguracion }) {
        // The checked state and the look are set separately: styleEntry() with true is what gives
        // the header its expanded arrow.
        button(&popup, header)->setChecked(true);
        popup.styleEntry(header, 1, true, -1, 0);
    }
    // Expanded, the group's arrow points down.
    const QImage down = QIcon(":/root/resources/img/arrow_down_scrollbar.png").pixmap(10, 10).toImage();
    const QImage right = QIcon(":/root/resources/img/arrow_right_scrollbar.png").pixmap(10, 10).toImage();
    // Guards the icon checks below: if the pictures could not be loaded, both would be empty and
    // equal, and the comparisons would prove nothing.
    ASSERT_NE(down, right);
    EXPECT_EQ(button(&popup, Menu::menuAyuda)->icon().pixmap(10, 10).toImage(), down);
    // Sent to the menu directly, so the test does not depend on how the desktop moves the
    // activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&popup, &deactivate);
    // One loss of activation must give one signal; the window closes the menu in answer to it.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(button(&popup, Menu::menuAyuda)->isChecked());
    EXPECT_FALSE(button(&popup, Menu::menuConfiguracion)->isChecked());
    for (int i = Menu::submenuHowto; i < Menu::EntryCount; ++i)
        EXPECT_TRUE(popup.entry(i)->isHidden()) << kEntryNames[i];
    // The widget's real size is read here, not menuSize(), so the collapse has been applied and
    // not merely calculated.
    EXPECT_EQ(popup.size(), QSize(menuWidthHere(), 136));
    // The arrow points right again.
    EXPECT_EQ(button(&popup, Menu::menuAyuda)->icon().pixmap(10, 10).toImage(), right);
}

TEST_F(MainMenuTest, LogOutTextComesFromTheMenuClassContext)
{
    // The texts are set while the menu is being constructed, so the translator has to be installed
    // just for that line. It is removed straight after so that the rest of the program is not
    // answered in brackets.
    ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCustomMainMenu popup(false, nullptr);
    QCoreApplication::removeTranslator(&translator);
    // The log-out text is looked up in the context of the menu class, the others in that of the
    // generated form class. A catalog holding "Cerrar sesión" under the form's context alone would
    // leave this entry untranslated.
    EXPECT_EQ(button(&popup, Menu::menuCerrarSesion)->text(), QString("[QCustomMainMenu]Cerrar sesión"));
    EXPECT_EQ(popup.entryLabel(Menu::menuCerrarSesion)->text(), QString("[QCustomMainMenu]Cerrar sesión"));
    EXPECT_EQ(button(&popup, Menu::menuAyuda)->text(), QString("[QCustomMainMenuClass]Ayuda"));
    EXPECT_EQ(popup.entryLabel(Menu::menuConfiguracion)->text(), QString("[QCustomMainMenuClass]Configuración"));
    EXPECT_EQ(button(&popup, Menu::submenuBiblioteca)->text(), QString("[QCustomMainMenuClass]Diccionarios"));
    EXPECT_EQ(popup.entryLabel(Menu::menuSalir)->text(), QString("[QCustomMainMenuClass]Salir"));
}

TEST_F(MainMenuTest, AvailableLanguagesLeaveItalianOutUnlessOverridden)
{
    // The log is shared by the suite; reading from this offset keeps earlier messages out of the
    // search at the end.
    const qint64 from = logSize();
    EXPECT_FALSE(menu()->isLanguageEnabled(Language::Italian));
    for (int language : { Language::Spanish, Language::English, Language::Catalan, Language::Russian })
        EXPECT_TRUE(menu()->isLanguageEnabled(language)) << language;
    // The list overrides the argument for Italian, which is false in the call below. It is cleared
    // again before the check, so the menu must have noted the result when setAvailableLanguages()
    // ran.
    TestingSettings::instance()->setEnabledLanguages({ Language::Italian });
    QCustomMainMenu popup(false, nullptr);
    popup.setAvailableLanguages(true, true, true, true, false);
    TestingSettings::instance()->setEnabledLanguages({});
    EXPECT_TRUE(popup.isLanguageEnabled(Language::Italian));
    // The first argument stands for Catalan, so Catalan alone goes from enabled to disabled here.
    popup.setAvailableLanguages(false, true, true, true, false);
    EXPECT_FALSE(popup.isLanguageEnabled(Language::Catalan));
    // Makes Catalan the current language and then disables it, the case in which the menu writes
    // its message. Spanish is loaded again before the log is read, so a failed assertion there
    // does not leave Catalan behind.
    Language::instance()->loadTranslation(Language::Catalan);
    popup.setAvailableLanguages(false, true, true, true, true);
    Language::instance()->loadTranslation(Language::Spanish);
    QFile log(dataFolder + "/zelto.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly) && log.seek(from));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("Disabled requested language although it was the default one"));
}

// --- The menu in the window ----------------------------------------------

TEST_F(MainMenuTest, EntryStatesForEachLogInStateAndMode)
{
    // Enabled state of the entries 0..14 in index order; hidden top-level
    // entries are left out ('-').
    const struct {
        MainWindow::MenuState state;
        bool loggedIn, offline;
        // One digit for each entry. In "110111111100011", logged out and online, the zeros stand
        // at 2, 10, 11 and 12: menuCerrarSesion, submenuMisDatos, submenuContrasena and
        // submenuBiblioteca. Offline the enabled entries are 0, 1, 3, 7, 9 and 13, the same
        // whether logged in or not.
        const char* enabled;
    } rows[] = {
        { MainWindow::LoggedOut, false, false, "110111111100011" },
        { MainWindow::LoggedIn, true, false, "111111111111111" },
        { MainWindow::LoggedIn, true, true, "110100010100010" },
        { MainWindow::LoggedOut, false, true, "110100010100010" },
        { MainWindow::Corporate, true, false, "1--1111111" },
        { MainWindow::Corporate, true, true, "1--1000101" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QString("state %1 offline %2").arg(row.state).arg(row.offline).toStdString());
        // Log-in state and mode are set before the menu is built and refreshed, so both steps see
        // the row's values.
        window->setLoggedOut(!row.loggedIn);
        Settings::instance()->setOffline(row.offline);
        // Each row starts from a fresh menu, as a log-in rebuilds it.
        window->buildMainMenu();
        window->refreshMenuState(row.state);
        QString enabled;
        // The corporate rows stop at the help group, entries 0 to 9. The header of the
        // configuration group is hidden there, so the states of its entries are not listed.
        const int shown = row.state == MainWindow::Corporate ? 10 : 15;
        for (int i = 0; i < shown; ++i) {
            if (row.state == MainWindow::Corporate && (i == 1 || i == 2)) {
                EXPECT_TRUE(menu()->entry(i)->isHidden()) << kEntryNames[i];
                // The label is a widget of its own over the entry and has to be hidden along with
                // it.
                EXPECT_TRUE(menu()->entryLabel(i)->isHidden()) << kEntryNames[i];
                enabled += '-';
            } else {
                enabled += menu()->entry(i)->isEnabled() ? '1' : '0';
            }
        }
        EXPECT_EQ(enabled.toStdString(), row.enabled);
        // The two tabs depend on the mode alone; the log-in state makes no difference to them.
        EXPECT_EQ(find<QPushButton>("pushButtonGoogleTranslateTab")->isEnabled(), !row.offline);
        EXPECT_EQ(find<QPushButton>("pushButtonImagesTab")->isEnabled(), !row.offline);
    }
}

TEST_F(MainMenuTest, OpensUnderTheButtonInUseAndClosesAgain)
{
    // The logged-out window uses the frame's pair of buttons, the logged-in one the pair of the
    // form. The same steps are run on both.
    const QList<QPushButton*> pair = framePair();
    ASSERT_EQ(pair.size(), 2);
    auto* formButton = find<QPushButton>("pushButtonMainMenu");
    auto* formPressed = find<QPushButton>("pushButtonMainMenuPressed");
    // Logged out comes first, because showLoggedInUi() is not undone within the test.
    const struct { bool loggedIn; } rows[] = { { false }, { true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.loggedIn ? "logged in" : "logged out");
        if (row.loggedIn)
            window->showLoggedInUi();
        QPushButton* anchor = row.loggedIn ? formButton : pair[0];
        QPushButton* pressed = row.loggedIn ? formPressed : pair[1];
        ASSERT_TRUE(anchor->isVisible());
        anchor->click();
        ASSERT_TRUE(menu()->isVisible());
        // The menu lines up with the button's right edge and starts five pixels below it. With a
        // button from x 700 to 740 and a menu 136 wide, the menu's left edge is at 604.
        const QPoint anchorTopRight = anchor->mapToGlobal(QPoint(anchor->width(), 0));
        EXPECT_EQ(menu()->geometry().x() + menu()->width(), anchorTopRight.x());
        EXPECT_EQ(menu()->geometry().y(), anchorTopRight.y() + anchor->height() + 5);
        EXPECT_EQ(menu()->size(), QSize(menuWidthHere(), 136));
        // The two buttons take turns in the same role: while the menu is open the pressed one is
        // shown in place of the normal one.
        EXPECT_FALSE(anchor->isVisible());
        EXPECT_TRUE(pressed->isVisible());

        // The groups grow the menu by 168 and 140 pixels.
        button(menu(), Menu::menuAyuda)->click();
        EXPECT_EQ(menu()->height(), 304);
        EXPECT_TRUE(button(menu(), Menu::submenuFAQ)->isVisible());
        button(menu(), Menu::menuConfiguracion)->click();
        EXPECT_EQ(menu()->height(), 444);
        button(menu(), Menu::menuAyuda)->click();
        // Help is collapsed and configuration still open: 136 + 140 = 276.
        EXPECT_EQ(menu()->height(), 276);
        EXPECT_FALSE(button(menu(), Menu::submenuFAQ)->isVisible());

        // A click on the pressed button closes the menu once; it opens collapsed.
        pressed->click();
        EXPECT_FALSE(menu()->isVisible());
        EXPECT_TRUE(anchor->isVisible());
        EXPECT_FALSE(pressed->isVisible());
        anchor->click();
        // Configuration was still expanded when the menu was closed, so the smallest size and the
        // unchecked header show that closing collapsed it.
        EXPECT_EQ(menu()->size(), QSize(menuWidthHere(), 136));
        EXPECT_FALSE(button(menu(), Menu::menuConfiguracion)->isChecked());

        // Focus lost with the pointer elsewhere: closed, normal button back.
        QCursor::setPos(anchor->mapToGlobal(QPoint(-300, 300)));
        button(menu(), Menu::menuAyuda)->click();
        // The signal is emitted by hand to test the window's answer to it apart from the menu's
        // own detection of lost activation.
        emit menu()->signalCloseMainMenu();
        EXPECT_FALSE(menu()->isVisible());
        EXPECT_TRUE(anchor->isVisible());
        EXPECT_FALSE(pressed->isVisible());
        // With the pointer on the pressed button the menu goes, and the
        // button keeps its look for the click on its way: that click
        // leaves the menu closed rather than opening it again.
        anchor->click();
        // The pointer's place is set before the signal, because the window looks at it to decide
        // which button to show.
        QCursor::setPos(pressed->mapToGlobal(pressed->rect().center()));
        emit menu()->signalCloseMainMenu();
        EXPECT_FALSE(menu()->isVisible());
        EXPECT_TRUE(pressed->isVisible());
        // This click ends the waiting state: the menu stays closed and the normal button returns.
        pressed->click();
        EXPECT_FALSE(menu()->isVisible());
        EXPECT_TRUE(anchor->isVisible());
        EXPECT_FALSE(pressed->isVisible());
    }
}

// However the menu goes, with the pointer on its button or away from it,
// the buttons show it closed and the next click on the button opens it.
TEST_F(MainMenuTest, EveryWayOfHidingTheMenuLetsTheButtonOpenItAgain)
{
    // Shortens the wait after which the buttons settle, so that the rows in which no click follows
    // are quick; 400 is set again at the end.
    window->setMenuButtonsSettleMsecs(50);
    // A second top-level window that can take the activation, for the rows where the focus goes to
    // another window.
    QWidget elsewhere;
    elsewhere.setWindowTitle("elsewhere");
    elsewhere.resize(100, 100);
    enum Way { Escape, ClickElsewhere, ClickOnTheButton, FocusLost, Minimised };
    // The pointer's place is part of each case, because the window treats a menu that goes while
    // the pointer is on its button differently.
    const struct {
        Way way;
        bool pointerOnButton;
        const char* name;
    } rows[] = {
        { Escape, true, "Escape, pointer on the button" },
        { Escape, false, "Escape, pointer away" },
        { ClickElsewhere, false, "a click elsewhere" },
        // The click that took the activation lands on the pressed button.
        { ClickOnTheButton, true, "a click on the pressed button" },
        { FocusLost, true, "focus lost, pointer on the button" },
        { FocusLost, false, "focus lost, pointer away" },
        { Minimised, true, "minimised, pointer on the button" },
        { Minimised, false, "minimised, pointer away" },
    };
    // Logged out first, as logging in is not undone. The other pair of buttons is used in the
    // second round.
    for (bool loggedIn : { false, true }) {
        if (loggedIn)
            window->showLoggedInUi();
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (loggedIn ? ", logged in" : ", logged out"));
            const QList<QPushButton*> pair = framePair();
            ASSERT_EQ(pair.size(), 2);
            QPushButton* anchor = loggedIn ? find<QPushButton>("pushButtonMainMenu") : pair[0];
            QPushButton* pressed = loggedIn ? find<QPushButton>("pushButtonMainMenuPressed") : pair[1];
            // Activation requests still queued would take the menu's away.
            if (QApplication::activeWindow() != window)
                window->activateWindow();
            // The row before may still be settling its buttons, so the normal one is waited for
            // and not simply expected.
            ASSERT_TRUE(QTest::qWaitFor([&] { return anchor->isVisible(); }, 10000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000));
            // Handles what is still queued before the click, so that a late activation of the
            // window does not close the menu just opened.
            QCoreApplication::processEvents();
            QTest::mouseClick(anchor, Qt::LeftButton);
            ASSERT_TRUE(menu()->isVisible());
            // The menu must really hold the activation; otherwise the ways that take it away would
            // have nothing to take.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == menu(); }, 10000));
            QCoreApplication::processEvents();
            // Expands a group so that the check for a collapsed menu after closing has something
            // to show.
            button(menu(), Menu::menuAyuda)->click();
            ASSERT_TRUE(menu()->isVisible());
            ASSERT_TRUE(button(menu(), Menu::menuAyuda)->isChecked());
            // Set after opening, since the pressed button is visible only then. The other place
            // lies 400 pixels to the left of the window.
            QCursor::setPos(row.pointerOnButton ? pressed->mapToGlobal(pressed->rect().center())
                                                : window->mapToGlobal(QPoint(-400, 300)));

            switch (row.way) {
            case Escape:
                // The key is sent to the menu itself, which is the active window at this point.
                QTest::keyClick(menu(), Qt::Key_Escape);
                break;
            case ClickElsewhere:
                // The desktop gives the window the activation, then the click.
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000));
                QTest::mouseClick(find<QWidget>("stackedWidget"), Qt::LeftButton);
                break;
            case ClickOnTheButton:
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000));
                // By now the lost activation has closed the menu or is about to; this click must
                // not open it again.
                QTest::mouseClick(pressed, Qt::LeftButton);
                break;
            case FocusLost:
                // Shown afresh for each row, as it is hidden once the menu has gone.
                elsewhere.show();
                elsewhere.activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &elsewhere; }, 10000));
                break;
            case Minimised:
                window->showMinimized();
                break;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menu()->isVisible(); }, 10000));
            // Hidden so that it cannot hold the activation that the main window needs next.
            elsewhere.hide();
            if (row.way == Minimised)
                window->showNormal();
            if (QApplication::activeWindow() != window)
                window->activateWindow();
            // Both conditions together: while the buttons are settling, the pressed one may still
            // be visible although the menu has gone.
            ASSERT_TRUE(QTest::qWaitFor([&] { return anchor->isVisible() && !pressed->isVisible(); }, 10000));
            // Collapsed as it went.
            EXPECT_FALSE(button(menu(), Menu::menuAyuda)->isChecked());

            // A single click must be enough. If the window still took the menu for open, this
            // click would merely reset the buttons.
            QTest::mouseClick(anchor, Qt::LeftButton);
            EXPECT_TRUE(menu()->isVisible());
            EXPECT_TRUE(pressed->isVisible());
            EXPECT_FALSE(anchor->isVisible());
            // Leaves the menu closed for the next row.
            pressed->click();
            EXPECT_FALSE(menu()->isVisible());
        }
    }
    window->setMenuButtonsSettleMsecs(400);
}

// Opened from the keyboard (Space on its button), the menu has the
// keyboard on its first entry each time, wherever the arrows left it the
// time before: Space then opens "Ayuda", never chooses "Salir".
TEST_F(MainMenuTest, TheKeyboardOpensTheMenuOnItsFirstEntryEachTime)
{
    for (bool loggedIn : { false, true }) {
        if (loggedIn)
            window->showLoggedInUi();
        const QList<QPushButton*> pair = framePair();
        ASSERT_EQ(pair.size(), 2);
        QPushButton* anchor = loggedIn ? find<QPushButton>("pushButtonMainMenu") : pair[0];
        // Four openings in one window: the first three end with the focus on a later entry, the
        // fourth uses the first entry. An opening that kept the old focus shows from the second
        // round on.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(loggedIn ? "logged in" : "logged out") + ", opening " + std::to_string(round));
            if (QApplication::activeWindow() != window)
                window->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return anchor->isVisible(); }, 10000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000));
            // The button can have the focus only while its window is active, which is why both
            // waits come first.
            anchor->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(anchor->hasFocus());
            // A button acts when Space is released; keyClick() sends the press and the release.
            QTest::keyClick(anchor, Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }, 10000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == menu(); }, 10000));
            // The focus is asked of the application, as that is where the next key from the
            // keyboard would go.
            EXPECT_EQ(QApplication::focusWidget(), button(menu(), Menu::menuAyuda));
            if (round == 3) {
                // Space on the first entry opens its group.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                EXPECT_TRUE(button(menu(), Menu::menuAyuda)->isChecked());
                EXPECT_TRUE(menu()->isVisible());
            } else {
                // The keyboard leaves it on a later entry each round, as
                // Down does on the desktop.
                const int later[] = { Menu::menuConfiguracion, Menu::menuSalir, Menu::menuConfiguracion };
                // The rounds 0 to 2 index the three entries above; round 3 takes the other branch
                // and does not read the array.
                button(menu(), later[round])->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), button(menu(), later[round]));
            }
            // Closes the menu from the entry that has the focus, so the next opening starts from
            // the state this round left.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menu()->isVisible(); }, 10000));
        }
    }
}

TEST_F(MainMenuTest, SitePagesFollowTheInterfaceLanguage)
{
    // While it exists, it takes the addresses the program asks to open and keeps them in order, so
    // no browser is needed.
    RecordingOpener opener;
    window->showLoggedInUi();
    // Spanish and Catalan lead to the Spanish pages; English, Russian and Italian to the English
    // ones. The home page has a column of its own because its language is chosen separately: for
    // Italian it is the Spanish one.
    const struct {
        Language::LangEnum language;
        const char* faq;
        const char* contact;
        const char* feedback;
        const char* home;
    } rows[] = {
        { Language::Spanish, "https://site.test/es_es/preguntas-frecuentes/", "https://site.test/es_es/contacto-usuarios/",
          "https://survey.test/s/zd-ayudanos-a-mejorar", "https://site.test/es/inicio.html" },
        { Language::English, "https://site.test/en_us/faq/", "https://site.test/en_us/contact-users/",
          "https://survey.test/s/your-opinion-matters-us", "https://site.test/en/inicio.html" },
        { Language::Catalan, "https://site.test/es_es/preguntas-frecuentes/", "https://site.test/es_es/contacto-usuarios/",
          "https://survey.test/s/zd-ayudanos-a-mejorar", "https://site.test/es/inicio.html" },
        { Language::Russian, "https://site.test/en_us/faq/", "https://site.test/en_us/contact-users/",
          "https://survey.test/s/your-opinion-matters-us", "https://site.test/en/inicio.html" },
        { Language::Italian, "https://site.test/en_us/faq/", "https://site.test/en_us/contact-users/",
          "https://survey.test/s/your-opinion-matters-us", "https://site.test/es/inicio.html" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(languageCode(row.language).toStdString());
        Language::instance()->setLanguage(row.language);
        // The recorder serves all the rows, so the list is emptied to compare this language's
        // addresses alone.
        opener.opened.clear();
        const qint64 from = logSize();
        // The order of the four clicks is the order expected in the list of addresses and in the
        // log.
        clickEntry(Menu::submenuFAQ);
        clickEntry(Menu::submenuContactar);
        clickEntry(Menu::submenuSugerencias);
        // The logo is a button of the window and not a menu entry; it opens the home page without
        // an event, hence four addresses but three events.
        find<QPushButton>("label_logo_zelto_4")->click();
        EXPECT_EQ(opener.opened, QStringList({ row.faq, row.contact, row.feedback, row.home }));
        EXPECT_EQ(eventsSince(from), QStringList({ "UI.Menu.FAQ", "UI.Menu.Contact", "UI.MainWindow.SendFeedback" }));
    }
}

// Where no browser opens, the address is offered in a message to copy from.
TEST_F(MainMenuTest, WithoutABrowserTheAddressIsShownToCopy)
{
    // With false the recorder still notes the address but reports that opening failed, which is
    // what brings up the message.
    RecordingOpener opener(false);
    window->showLoggedInUi();
    const Language::LangEnum language = Language::instance()->language();
    Language::instance()->setLanguage(Language::Spanish);
    QStringList shown;
    // The message is modal, so the action does not return while it is open. The timer runs inside
    // the message's own event loop and is the test's one means of reading and closing it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Gives null when nothing modal is open, and also when the modal widget is not a dialog.
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        auto* field = modal->findChild<QLineEdit*>("lineEditAddress");
        // The whole address, selected, ready to copy; the menu gone, so that
        // its going does not take the keyboard back to the window.
        if (field && field->isVisible() && field->isReadOnly() && field->selectedText() == field->text()
            && !menu()->isVisible()
            && modal->findChild<QLabel*>("labelTitleNewPasswordSent")->text() == "No se ha podido abrir el navegador")
            shown << field->text();
        // Closed whether or not its contents were as expected. A wrong message leaves the list
        // empty and fails the comparison, but does not block the test.
        modal->done(0);
    });
    poll.start();
    const struct {
        // Held as functions because the actions differ in kind: menu entries, a button of the
        // window, and slots called directly.
        std::function<void()> act;
        const char* address;
    } rows[] = {
        { [&] { clickEntry(Menu::submenuFAQ); }, "https://site.test/es_es/preguntas-frecuentes/" },
        { [&] { clickEntry(Menu::submenuContactar); }, "https://site.test/es_es/contacto-usuarios/" },
        { [&] { clickEntry(Menu::submenuSugerencias); }, "https://survey.test/s/zd-ayudanos-a-mejorar" },
        { [&] { find<QPushButton>("label_logo_zelto_4")->click(); }, "https://site.test/es/inicio.html" },
        { [&] { window->slotJSOpenBrowser("https://example.org/a?b=c"); }, "https://example.org/a?b=c" },
        // The definition panel's web search button, no word looked up yet.
        { [&] { window->slotPushButtonGoogleDefineSearchGoogle(); }, "https://www.google.com/search?hl=es&q" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        shown.clear();
        opener.opened.clear();
        row.act();
        EXPECT_EQ(opener.opened, QStringList({ row.address }));
        // Exactly one message for each failed opening, with the same address the browser was asked
        // for.
        EXPECT_EQ(shown, QStringList({ row.address }));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    Language::instance()->setLanguage(language);
}

// Notes the class of every modal dialog as it is shown (a dialog whose
// request fails may close itself before anyone answers it), checking that
// it opens over the expected parent, and answers each modal dialog after
// letting `whileOpen` act on it. A message that a dialog opens over itself
// (its failed request) is answered too, and not listed.
class ModalCloser : public QObject
{
public:
    // The filter is set on the application and so sees the events of its widgets. The timer covers
    // the other half: it keeps firing in the event loop of an open dialog and ends it, so a
    // blocking call in the test returns. Both end with this object, so it must live as long as
    // dialogs are expected.
    explicit ModalCloser(QWidget* expectedParent) : expectedParent(expectedParent)
    {
        qApp->installEventFilter(this);
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Asked anew at each tick: when one dialog has opened another over itself, the topmost
            // is answered first and the one below at a later tick.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (whileOpen && !overADialog(modal))
                    whileOpen(modal);
                // Ends the dialog's loop with the result 0, which is QDialog::Rejected.
                modal->done(0);
            }
        });
        timer.start();
    }

    QStringList opened;
    // Optional. It runs before the dialog is answered and stands in for what a person does in it.
    std::function<void(QDialog*)> whileOpen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        // Acts on the show event, before the dialog has handled it, so that even one which closes
        // itself at once is listed.
        if (event->type() == QEvent::Show && dialog && dialog->isModal() && !overADialog(dialog)) {
            opened << dialog->metaObject()->className();
            EXPECT_EQ(dialog->parentWidget(), expectedParent);
        }
        // The event is only watched; returning true would keep it from the dialog.
        return false;
    }

private:
    static bool overADialog(QDialog* dialog)
    {
        // The parent may be a control inside a dialog, so the test is made on its top-level
        // window. A dialog without a parent, or one over the main window, counts as standing on
        // its own.
        QWidget* parent = dialog->parentWidget();
        return parent && qobject_cast<QDialog*>(parent->window());
    }

    QWidget* expectedParent;
    QTimer timer;
};

TEST_F(MainMenuTest, DialogEntriesOpenTheirDialogs)
{
    window->showLoggedInUi();
    ModalCloser closer(window);
    // Taken before any entry is used. A dialog that stayed behind as a child of the window would
    // raise this number.
    const int dialogsBefore = window->findChildren<QDialog*>().size();
    const struct {
        int entry;
        const char* event;
        const char* dialog;
    } rows[] = {
        { Menu::submenuAvisoLegal, "UI.Menu.TermsConditions", "TermsConditionsWindow" },
        { Menu::submenuAcercaDe, "UI.Menu.About", "AboutWindow" },
        { Menu::submenuMisDatos, "UI.Menu.MyAccount", "MyAccountWindow" },
        { Menu::submenuContrasena, "UI.Menu.ChangePassword", "ChangePasswordWindow" },
        { Menu::submenuPreferencias, "UI.Menu.Settings", "SettingsWindow" },
        { Menu::submenuConexion, "UI.Menu.ConnectionOptions", "ProxyWindow" },
        // Last: its contents request outlives it, and every open dialog
        // that takes contents replies answers the failed one.
        { Menu::submenuBiblioteca, "UI.Menu.Contents", "LibraryWindow" },
    };
    // The results dialog has no entry; its slot opens it the same way.
    window->slotMenuResults();
    // The list holds class names, so this shows that the right dialog opened and that it was the
    // only one.
    EXPECT_EQ(closer.opened, QStringList({ "ResultsWindow" }));
    // Created before the entries are used, so that a reply arriving early is counted as well.
    QSignalSpy contentsReplies(ServerInterface::instance(), &ServerInterface::getContentsReceived);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dialog);
        closer.opened.clear();
        const qint64 from = logSize();
        clickEntry(row.entry);
        EXPECT_EQ(closer.opened, QStringList({ row.dialog }));
        // Closed and destroyed when the entry's slot returns.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Closing a dialog only hides it; the number of children tells whether it was destroyed
        // too.
        EXPECT_EQ(window->findChildren<QDialog*>().size(), dialogsBefore);
        EXPECT_EQ(eventsSince(from), QStringList({ row.event }));
    }
    // No server here: the library's request fails after the library has gone,
    // and nothing is left open.
    EXPECT_TRUE(contentsReplies.count() > 0 || contentsReplies.wait(30000));
    // The reply has arrived by now. Handling what it left in the queue gives a message it might
    // open the chance to appear before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A dialog opened from the menu is the active window with the focus on one
// of its controls, so that typing and Escape go to it; the menu is gone.
TEST_F(MainMenuTest, DialogsOfTheMenuTakeTheKeyboard)
{
    window->showLoggedInUi();
    const struct {
        int entry;
        const char* dialog;
    } rows[] = {
        { Menu::submenuAvisoLegal, "TermsConditionsWindow" },
        { Menu::submenuAcercaDe, "AboutWindow" },
        { Menu::submenuContrasena, "ChangePasswordWindow" },
        { Menu::submenuPreferencias, "SettingsWindow" },
        { Menu::submenuConexion, "ProxyWindow" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dialog);
        // The main window is active at the start of each row, so the dialog has to win the
        // activation by itself.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000));
        // Two separate findings: which dialog opened, and which window the focused control
        // belonged to. The second stays empty if the dialog does not take the keyboard.
        QString opened, typedInto;
        bool menuGone = false;
        QElapsedTimer shown;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal)
                return;
            // The clock starts when the dialog is first seen, so the ten seconds do not include
            // the time taken to open it.
            if (!shown.isValid())
                shown.start();
            opened = modal->metaObject()->className();
            QWidget* focus = QApplication::focusWidget();
            // Being modal is not enough. The dialog must be the active window, and the control
            // with the focus must lie inside it.
            if (QApplication::activeWindow() == modal && focus && modal->isAncestorOf(focus)) {
                // Read before Escape is sent, so it tells of the menu while the dialog is still
                // open.
                menuGone = !menu()->isVisible();
                typedInto = focus->window()->metaObject()->className();
                // The key goes to the control with the focus, as a person's would, and has to
                // travel from there to the dialog to close it.
                QTest::keyClick(focus, Qt::Key_Escape);
            }
            // Never taken: the test ends it.
            if (modal->isVisible() && shown.elapsed() > 10000)
                modal->done(0);
        });
        poll.start();
        // Returns once the dialog has closed, through Escape or through the time limit.
        clickEntry(row.entry);
        poll.stop();
        EXPECT_EQ(opened, QString(row.dialog));
        EXPECT_EQ(typedInto, QString(row.dialog)) << "the dialog did not take the keyboard";
        EXPECT_TRUE(menuGone);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MainMenuTest, SettingsFollowUpRefreshesTheLogInFormAndTheTray)
{
    window->showLoggedInUi();
    auto* password = find<QLineEdit>("lineEditLoginPassword");
    Settings* settings = Settings::instance();
    // A known start value different from the 3 chosen later, so the change can be seen.
    settings->setCaptureCombo(1);
    // The combination changes while the settings dialog is open.
    ModalCloser closer(window);
    // Stands in for a person choosing another combination while the dialog is open.
    closer.whileOpen = [&](QDialog*) { settings->setCaptureCombo(3); };
    // Filled beforehand, so that an empty field afterwards shows that the log-in form was
    // refreshed.
    password->setText("secreto");
    clickEntry(Menu::submenuPreferencias);
    EXPECT_EQ(closer.opened, QStringList({ "SettingsWindow" }));
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(settings->captureCombo(), 3);
    // Saved: the file holds the new combination.
    Settings reread;
    // A second Settings object reads the file in the same folder, so its value comes from what was
    // saved and not from the shared object in memory.
    reread.setDataDir(dataFolder);
    reread.load();
    EXPECT_EQ(reread.captureCombo(), 3);
    settings->setCaptureCombo(1);
}

TEST_F(MainMenuTest, HowToShowsTheWelcomeAreaAndCloseEndsTheProgram)
{
    window->showLoggedInUi();
    clickEntry(Menu::submenuHowto);
    // The menu goes when an entry is chosen, and the normal button comes back with it.
    EXPECT_FALSE(menu()->isVisible());
    EXPECT_TRUE(find<QPushButton>("pushButtonMainMenu")->isVisible());
    EXPECT_EQ(find<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), QString("searchTerm"));
    EXPECT_TRUE(find<QWidget>("frameWelcome")->isVisible());
    EXPECT_EQ(find<QLabel>("labelWelcomeHeader")->text(), QString("¡Bienvenido a <b>Zelto Desktop</b>!"));

    // "Salir" ends the program's event loop. It runs as the program runs
    // it: ended outside it, Qt would end every later loop of the process at
    // once. The application's own signals wait meanwhile: its
    // aboutToQuit would stop the web pages' timers for the later tests.
    const qint64 from = logSize();
    // Queued and not called, so that the click happens once the event loop below is running.
    QTimer::singleShot(0, [&] { clickEntry(Menu::menuSalir); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    // If the entry does not end the loop, this does after 20 seconds, with exit code 1 in place of
    // 0, so the test fails instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { timedOut = true; QCoreApplication::exit(1); });
    watchdog.start(20000);
    {
        // Blocks the application's signals just for this scope; they work again before the next
        // loop starts.
        const QSignalBlocker quiet(QCoreApplication::instance());
        EXPECT_EQ(QCoreApplication::exec(), 0);
    }
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(eventsSince(from), QStringList({ "UI.Menu.CloseZelto" }));
    // The next tests' loops run.
    QEventLoop next;
    // The code 7 comes from this timer alone, so it shows that the loop really ran and was not
    // ended beforehand by the earlier exit.
    QTimer::singleShot(0, &next, [&] { next.exit(7); });
    EXPECT_EQ(next.exec(), 7);
}

// --- Interface language ---------------------------------------------------

TEST_F(MainMenuTest, LanguageSwitchReappliesEveryTextFromTheCatalogs)
{
    // The pinned lists give the texts to check; the form files are read only to confirm that their
    // number agrees.
    QList<FormText> windowTexts, menuTexts;
    for (const PinnedText& text : kMainWindowTexts)
        windowTexts << FormText{ text.object, text.property, QString::fromUtf8(text.source) };
    for (const PinnedText& text : kMainMenuTexts)
        menuTexts << FormText{ text.object, text.property, QString::fromUtf8(text.source) };
    // The forms set exactly the pinned texts, no more.
    EXPECT_EQ(formTexts(ZELTO_FORMS_DIR "/MainWindow.ui").size(), windowTexts.size());
    // Compares the counts; the texts themselves are checked against the widgets in the loop below.
    // A text added to a form has to be pinned as well.
    EXPECT_EQ(formTexts(ZELTO_FORMS_DIR "/QCustomMainMenu.ui").size(), menuTexts.size());
    window->showLoggedInUi();
    // An in-field error message follows the language too.
    window->showLoginEmailError(46);
    auto* loginEmail = find<QLineEdit>("lineEditLoginEmail");
    // The message as shown in Spanish is also its source text, so it serves later as the key for
    // the translations.
    const QString spanishMark = loginEmail->text();
    // The translation page learns the language through its own function.
    auto* translatePage = find<QWebView>("webViewGoogleTranslate");
    // Replaces the page with a small one whose function puts the code it receives into the title,
    // where the test can read it.
    translatePage->setHtml("<script>function setUiLanguage(code) { document.title = code; }</script>");
    // setHtml() loads the page in the background, so the function is waited for before a language
    // is switched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return translatePage->page()->mainFrame()->evaluateJavaScript(
                                                 "typeof setUiLanguage").toString() == "function"; }, 30000));

    // Spanish comes last, so the switch back from a translation to the source texts is tested too,
    // not just the switch away from them.
    const Language::LangEnum order[] = { Language::English, Language::Catalan, Language::Russian, Language::Italian,
                                         Language::Spanish };
    for (Language::LangEnum language : order) {
        SCOPED_TRACE(languageCode(language).toStdString());
        // A second copy of the catalog, loaded by the test itself, so the expected texts do not
        // depend on which translators the program has installed. For Spanish it stays empty, as
        // the sources are Spanish.
        QTranslator catalog;
        if (language != Language::Spanish) {
            ASSERT_TRUE(catalog.load(Language::catalogPath(language)));
        }
        // Falls back to the source text when the catalog has no entry, as Qt's own look-up does.
        auto expected = [&](const char* context, const QString& source) {
            const QString text = catalog.translate(context, source.toUtf8().constData());
            return text.isEmpty() ? source : text;
        };
        // The switch as the menu makes it. The setting and the web page's title below show that it
        // reaches more than the widgets.
        window->slotActionLanguage(language);
        EXPECT_EQ(Language::instance()->language(), language);
        EXPECT_EQ(Settings::instance()->searchPreferences().language, languageCode(language));
        EXPECT_EQ(translatePage->title(), languageCode(language));

        int differing = 0, nonEmpty = 0;
        for (const FormText& text : windowTexts) {
            // findChild() searches below the window and does not return the window itself, so the
            // form's outermost name is mapped by hand.
            QObject* object = text.widget == "MainWindowClass" ? window : window->findChild<QObject*>(text.widget);
            ASSERT_NE(object, nullptr) << text.widget.toStdString();
            if (text.widget == "lineEditTerm" && text.property == "toolTip")
                continue;  // the search box places its own tool tip
            const QString want = expected("MainWindowClass", text.source);
            if (text.widget == "labelWelcomeHeader") {
                // The welcome panel puts one of its two headers here.
                EXPECT_TRUE(propertyText(object, text.property) == want
                            || propertyText(object, text.property)
                                   == expected("MainWindowClass", "¡Bienvenido a <b>Zelto Desktop</b>!"));
                continue;
            }
            EXPECT_EQ(propertyText(object, text.property), want)
                << text.widget.toStdString() << "." << text.property.toStdString();
            // Both counters leave out the two texts skipped above, so the proportion is taken over
            // the compared texts alone.
            differing += want != text.source;
            nonEmpty += !text.source.isEmpty();
        }
        // Every language but Spanish translates nearly all of them.
        if (language != Language::Spanish) {
            // More than three quarters must differ from the Spanish: of 40 texts at least 31.
            // Without this, an empty catalog would pass, since the expected text falls back to the
            // source.
            EXPECT_GT(differing, nonEmpty * 3 / 4);
        }
        for (const FormText& text : menuTexts) {
            QObject* object = text.widget == "QCustomMainMenuClass" ? menu()
                                                                    : menu()->findChild<QObject*>(text.widget);
            ASSERT_NE(object, nullptr) << text.widget.toStdString();
            // The log-out entry is translated in the menu class's own context, as opposed to the
            // form's.
            const char* context = text.widget == "menuCerrarSesion" ? "QCustomMainMenu" : "QCustomMainMenuClass";
            EXPECT_EQ(propertyText(object, text.property), expected(context, text.source)) << text.widget.toStdString();
        }
        // A label shows the text of a top-level entry while the entry's own is transparent, so the
        // two must change together.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(menu()->entryLabel(i)->text(), button(menu(), i)->text());
        // Every entry's text fits the menu's width after its indent.
        for (int i = 0; i < Menu::EntryCount; ++i) {
            // Measures the widget that really draws the text: the label for the four top-level
            // entries, the button for the others.
            QWidget* shown = i < 4 ? static_cast<QWidget*>(menu()->entryLabel(i)) : menu()->entry(i);
            // Applies the style sheet's font before measuring; a widget not yet shown would
            // otherwise answer with its default font.
            shown->ensurePolished();
            const int indent = i < 4 ? menuLabelIndent(i) : (language == Language::Russian ? 10 : 20);
            const QString text = i < 4 ? menu()->entryLabel(i)->text() : button(menu(), i)->text();
            // Four pixels are kept free at the right. In a menu 136 wide a Russian sub-entry,
            // indented by 10, has 122 pixels for its text.
            EXPECT_LE(indent + shown->fontMetrics().horizontalAdvance(text), menu()->menuWidth() - 4)
                << kEntryNames[i] << ": " << text.toStdString();
        }
        // This tool tip is set by the window class, so its context is "MainWindow" and not that of
        // the form.
        EXPECT_EQ(find<QPushButton>("pushButtonMainMenu")->toolTip(), expected("MainWindow", "Menú"));
        // Looked up through the application's translators, which the switch has just changed, in
        // the context shared by the messages.
        EXPECT_EQ(loginEmail->text(), QCoreApplication::translate("GlobalText", spanishMark.toUtf8().constData()));
        if (language == Language::Spanish) {
            EXPECT_EQ(loginEmail->text(), spanishMark);
        } else {
            EXPECT_NE(loginEmail->text(), spanishMark);
        }
    }
}

TEST_F(MainMenuTest, CatalogsCoverEveryTextOfTheFormAndMenu)
{
    const struct { const char* form; const char* context; } forms[] = {
        { ZELTO_FORMS_DIR "/MainWindow.ui", "MainWindowClass" },
        { ZELTO_FORMS_DIR "/QCustomMainMenu.ui", "QCustomMainMenuClass" },
    };
    // Spanish is left out because it is the source language and needs no catalog.
    for (Language::LangEnum language : { Language::English, Language::Catalan, Language::Russian, Language::Italian }) {
        QTranslator catalog;
        ASSERT_TRUE(catalog.load(Language::catalogPath(language)));
        // Collects what is missing, so that one run names every gap of a language instead of
        // stopping at the first.
        QStringList missing;
        for (const auto& form : forms) {
            // Read from the form files and not from the pinned lists, so a text newly added to a
            // form is covered without further work.
            for (const FormText& text : formTexts(form.form)) {
                if (text.source.isEmpty())
                    continue;  // empty texts stay empty
                // A catalog answers an unknown text with an empty string. The fallback to the
                // source is left out here on purpose, as it would hide the gap.
                if (catalog.translate(form.context, text.source.toUtf8().constData()).isEmpty())
                    missing << text.widget + ": " + text.source;
            }
        }
        // Texts set in the window's code do not appear in the form file, so they are named here.
        for (const char* source : { "Cerrar", "Maximizar", "Minimizar", "Menú" }) {
            if (catalog.translate("MainWindow", source).isEmpty())
                missing << QString("MainWindow: ") + source;
        }
        // The log-out text under the menu class's context, which the walk through the form does
        // not cover.
        if (catalog.translate("QCustomMainMenu", "Cerrar sesión").isEmpty())
            missing << "QCustomMainMenu: Cerrar sesión";
        EXPECT_TRUE(missing.isEmpty()) << languageCode(language).toStdString() << ": "
                                       << missing.join(" | ").toStdString();
    }
}

// --- Style sheets -----------------------------------------------------------

TEST_F(MainMenuTest, StyleSheetsAreAppliedToTheNamedWidgets)
{
    // Each row gives a piece of the style sheet that its widget must carry. The line breaks are
    // part of the comparison, so reformatting a sheet can fail a row.
    const struct {
        const char* widget;
        const char* contains;
    } rows[] = {
        { "MainWindowClass", "QDialog {\nbackground: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(215, 215, 215, 255), stop:1 rgba(187, 187, 187, 255));" },
        { "MainWindowClass", "#webViewFrame {" },
        { "labelLoginHeader", "QLabel {\ncolor: #333333;\nfont-size: 20px;" },
        { "label_6", "font-size: 11px;\ncolor: #797878;" },
        { "frame_CreateAccountS1", "QLabel {\nfont-size: 12px;" },
        { "pushButtonLoginLogin", "font-size: 13px;\npadding: 5px 20px;" },
        { "pushButtonLoginForgotPassword", "QPushButton:hover {\ncolor: #cd4438;" },
        { "pushButtonCreateAccountWelcome", "text-align: right;" },
        { "label_logo_zelto_3", "margin-right: 6px;" },
        { "label_8", "color: black;" },
        { "pushButtonGoogleDefineSearchGoogle", "color: blue;" },
        { "toolButtonBack", "border-top-left-radius: 7px;" },
        { "lineEditTerm", "arrow_combo.png" },
        { "pushButtonSearch", "border-left-width: 0px;" },
        { "pushButtonMainMenuPressed", "background: qlineargradient(x1:0, y1:1, x2:0, y2:0," },
        { "frame1113213421", "padding: 2px 10px 2px 4px;" },
        { "mainTabsView", ".QWidget {" },
        { "webViewFrame", "border-top-width: 0px;" },
        { "webViewWelcome", "background: #333333;" },
    };
    for (const auto& row : rows) {
        QWidget* widget = QString(row.widget) == "MainWindowClass" ? window : find<QWidget>(row.widget);
        ASSERT_NE(widget, nullptr);
        // styleSheet() gives just the sheet set on the widget itself, not what reaches it from a
        // parent, so the rows show where each sheet is set.
        EXPECT_TRUE(widget->styleSheet().contains(QString::fromUtf8(row.contains)))
            << row.widget << " lacks " << row.contains;
    }
    // These two carry no sheet of their own; what they look like comes from the widgets around
    // them.
    EXPECT_TRUE(find<QWidget>("lineEditLoginPassword")->styleSheet().isEmpty());
    EXPECT_TRUE(find<QWidget>("pushButtonUserCreatedBack")->styleSheet().isEmpty());

    // As drawn: a dialog of the window shows the dialog gradient, a plain
    // push button the red gradient, a disabled one keeps it.
    QDialog dialog(window);
    // At 100 by 100 pixels the sample points below lie at known places. The dialog is a child of
    // the window, which is how the window's sheet reaches it.
    dialog.resize(100, 100);
    auto* plain = new QPushButton("Atrás", &dialog);
    // Covers x 10 to 89 and y 40 to 69. The points at y 1 and 98 therefore show the dialog's
    // background, and (14, 60) the button near its left edge, beside the text.
    plain->setGeometry(10, 40, 80, 30);
    dialog.show();
    const QImage picture = dialog.grab().toImage();
    const QColor top = picture.pixelColor(50, 1);
    const QColor bottom = picture.pixelColor(50, 98);
    // The gradient falls from 215 to 187 over 100 rows, about 0.28 a row, so one row from either
    // end the colour is within a step of the end value; the tolerance is 3.
    EXPECT_NEAR(top.red(), 215, 3);
    EXPECT_NEAR(bottom.red(), 187, 3);
    const QColor red = picture.pixelColor(14, 60);
    // The grey background has equal red and green, about 198 at this height, so it could not pass
    // both checks; a red button does.
    EXPECT_GT(red.red(), 180);
    EXPECT_LT(red.green(), 110);
    plain->setEnabled(false);
    // Drawn again after disabling, at the same point and with the same limits.
    const QColor disabled = dialog.grab().toImage().pixelColor(14, 60);
    EXPECT_GT(disabled.red(), 180);
    EXPECT_LT(disabled.green(), 110);
}

} // namespace
