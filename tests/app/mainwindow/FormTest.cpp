/*
 * Builds the generated main window form from scratch in each test and compares it with tables of
 * expected values: names, classes, nesting, sizes, policies, cursors, tab order and texts. Objects
 * are mostly looked up by object name, so renaming one in the form breaks its row even when the
 * screen looks the same. Layouts are flattened into lists of short strings, which lets a whole row
 * of widgets and spacers be compared at once. The tests share no form, so a test may change pages,
 * texts or focus freely. Those about cursors and focus also show the window, and the focus test
 * needs it to become active.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWebView>

#include "ui_MainWindow.h"

namespace {

// Qt's default maximum for a widget, so in the size tables it reads as "no maximum set" in that
// direction.
const int Max = QWIDGETSIZE_MAX;

// The form of one test. The window is the Qt parent of what setupUi creates and deletes it at the
// end, while ui holds plain pointers to it; neither may be used after the Form is gone. Widgets
// need a running QApplication, so a Form can't be made before there is one.
struct Form {
    QMainWindow window;
    Ui::MainWindowClass ui;
    Form() { ui.setupUi(&window); }
    // Looks through all descendants of the window, not just its direct children, and answers null
    // when no object has both the name and the type. The default type QObject lets one call find
    // widgets, layouts and actions alike. The window itself is not among the results.
    template <typename T = QObject> T* find(const char* name) const
    {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
};

// One item of a layout: a widget's or layout's name, or a spacer as
// "~<w>x<h> <horizontal policy>/<vertical policy>".
QString describe(QLayoutItem* item)
{
    // Indexed by the numeric value of QSizePolicy::Policy, which is a set of flags: grow 1, expand
    // 2, shrink 4, ignore 8. Expanding is 1+2+4 = 7 and Ignored is 1+4+8 = 13; the values that
    // name no policy hold "?". The order of the entries therefore must not change.
    static const char* policies[] = { "Fixed", "Minimum", "?", "MinimumExpanding", "Maximum", "Preferred", "?",
                                      "Expanding", "?", "?", "?", "?", "?", "Ignored", "?", "?" };
    // An item is one of three kinds, and the accessors of the other two answer null, so the first
    // hit decides. A nested layout is given by its name alone; its content needs a row of its own
    // in the table.
    if (QWidget* widget = item->widget())
        return widget->objectName();
    if (QLayout* layout = item->layout())
        return layout->objectName();
    // A spacer has no object name, so its size hint and policies stand in for one. A fixed gap 6
    // wide and 0 high with a Minimum vertical policy becomes "~6x0 Fixed/Minimum".
    if (QSpacerItem* spacer = item->spacerItem()) {
        const QSizePolicy p = spacer->sizePolicy();
        // Each arg() fills the lowest marker still left, so the calls must stay in the order
        // width, height, horizontal, vertical. The mask with 15 keeps the index inside the 16
        // entries of the table.
        return QString("~%1x%2 %3/%4")
            .arg(spacer->sizeHint().width())
            .arg(spacer->sizeHint().height())
            .arg(policies[p.horizontalPolicy() & 15])
            .arg(policies[p.verticalPolicy() & 15]);
    }
    // An item of no known kind still takes a place in the list, so the comparison fails there
    // instead of silently passing over it.
    return "?";
}

// Lists the items in layout order, which for a box layout is the order on screen. A layout without
// items gives an empty list, written {} in the table below.
QStringList items(QLayout* layout)
{
    QStringList out;
    for (int i = 0; i < layout->count(); ++i)
        out << describe(layout->itemAt(i));
    return out;
}

} // namespace

// What setupUi leaves on the window itself: size, title, first page, loose actions and the central
// grid.
TEST(MainWindowFormTest, WindowLevelAfterSetup)
{
    Form form;
    EXPECT_EQ(form.window.objectName(), QString("MainWindowClass"));
    EXPECT_EQ(form.window.size(), QSize(615, 475));
    // The minimum equals the starting size, so the window can be made larger than the form but not
    // smaller.
    EXPECT_EQ(form.window.minimumSize(), QSize(615, 475));
    EXPECT_EQ(form.window.windowTitle(), QString("Zelto"));
    EXPECT_EQ(form.window.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(form.window.centralWidget(), form.ui.centralWidget);
    // The start page is checked by index and by name, so that moving a page in the stack can't go
    // unnoticed by keeping one of the two right.
    EXPECT_EQ(form.ui.stackedWidget->currentIndex(), 1);
    EXPECT_EQ(form.ui.stackedWidget->currentWidget()->objectName(), QString("loginAccount"));

    // The actions belong to the window and to no widget.
    const struct {
        const char* name;
        const char* text;
    } actions[] = { { "actionStartSession", "Iniciar Sesión" }, { "actionContents", "Biblioteca" },
                    { "fakeActionHelp", "Ayuda" } };
    // The trace adds the row's name to a failure message; without it a failing line inside the
    // loop would not tell which object is meant. The loops over tables below do the same.
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        QAction* action = form.find<QAction>(a.name);
        // ASSERT leaves the test at once, which protects the uses of the pointer that follow; the
        // EXPECT checks go on, so one run reports several differences.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->parent(), &form.window);
        EXPECT_EQ(action->text(), QString::fromUtf8(a.text));
        // An action is associated with a widget once it is added to it, for instance to a menu or
        // a tool bar. An empty list means that the form places it nowhere.
        EXPECT_TRUE(action->associatedWidgets().isEmpty());
    }

    // The cast answers null for another kind of layout as well as for none, so the check after it
    // covers both.
    auto* grid = qobject_cast<QGridLayout*>(form.ui.centralWidget->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QString("gridLayoutCentral"));
    EXPECT_EQ(grid->spacing(), 6);
    // The margins are in the order left, top, right, bottom: one pixel on the left and nothing
    // elsewhere.
    EXPECT_EQ(grid->contentsMargins(), QMargins(1, 0, 0, 0));
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), form.ui.stackedWidget);

    // An existing object name of the window is kept.
    QMainWindow named;
    // The name is set before setupUi on purpose: the generated code names the window only while
    // its name is still empty.
    named.setObjectName("Other");
    Ui::MainWindowClass ui;
    ui.setupUi(&named);
    EXPECT_EQ(named.objectName(), QString("Other"));
}

// The position in the table is the page's index in the stack. Other tests here select the search
// page by the number 4, so inserting or moving a page means changing them too.
TEST(MainWindowFormTest, PagesInIndexOrder)
{
    Form form;
    const struct {
        const char* page;
        const char* layoutClass;
        const char* layoutName;
        int spacing;
    } pages[] = {
        { "mailHasBeenSent", "QHBoxLayout", "horizontalLayout_10", 6 },
        { "loginAccount", "QGridLayout", "gridLayout", 6 },
        { "createAccountStep1", "QGridLayout", "gridLayout1", 6 },
        { "rememberPassword", "QGridLayout", "gridLayout2", 6 },
        { "searchTerm", "QVBoxLayout", "verticalLayout_11", 0 },
        { "updateSettings", "QHBoxLayout", "horizontalLayout_86", 6 },
        { "firstExecution", "QGridLayout", "gridLayout3", 6 },
        { "page", "QHBoxLayout", "horizontalLayout_191", 6 },
        { "nonActivatedAccount", "QGridLayout", "gridLayout4", 6 },
    };
    // The count is asserted first because widget(i) answers null for an index past the end, and
    // the loop uses the page without a check of its own.
    ASSERT_EQ(form.ui.stackedWidget->count(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(pages[i].page);
        QWidget* page = form.ui.stackedWidget->widget(i);
        EXPECT_EQ(page->objectName(), QString(pages[i].page));
        ASSERT_NE(page->layout(), nullptr);
        // className() gives a C string, so the characters are compared with STREQ; EXPECT_EQ would
        // compare the two addresses.
        EXPECT_STREQ(page->layout()->metaObject()->className(), pages[i].layoutClass);
        EXPECT_EQ(page->layout()->objectName(), QString(pages[i].layoutName));
        EXPECT_EQ(page->layout()->spacing(), pages[i].spacing);
        // The outer margin is the same on all nine pages, so it is written here and not in the
        // table.
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins(11, 11, 11, 11));
    }
    EXPECT_EQ(form.ui.searchTerm->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form.ui.searchTerm->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(form.ui.createAccountStep1->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
}

// Guards the names and exact classes that code and style sheets can refer to. A name can mislead
// about the kind of object: frame_4 is a layout, while frame_3 is a real frame.
TEST(MainWindowFormTest, EveryObjectIsFoundByNameWithItsClass)
{
    Form form;
    const struct {
        const char* name;
        const char* className;
    } objects[] = {
        { "centralWidget", "QWidget" }, { "gridLayoutCentral", "QGridLayout" },
        { "stackedWidget", "QStackedWidget" },
        { "verticalLayout_11", "QVBoxLayout" }, { "horizontalLayout", "QHBoxLayout" },
        { "label_logo_zelto_4", "QPushButton" }, { "horizontalLayoutSearch", "QHBoxLayout" },
        { "groupToolButton", "QFrame" }, { "horizontalLayout_ToolButton", "QHBoxLayout" },
        { "toolButtonBack", "QToolButton" }, { "toolButtonForward", "QToolButton" },
        { "lineEditTerm", "QLineEditTerm" }, { "pushButtonSearch", "QPushButton" },
        { "pushButtonMainMenu", "QPushButton" }, { "pushButtonMainMenuPressed", "QPushButton" },
        { "frameWelcome", "QFrame" }, { "horizontalLayout_799", "QHBoxLayout" },
        { "verticalLayout_7", "QVBoxLayout" }, { "labelWelcomeHeader", "QLabel" },
        { "webViewWelcome", "QWebView" }, { "horizontalLayout_332", "QHBoxLayout" },
        { "checkBoxSkipWelcomeVideo", "QCheckBox" }, { "checkBoxSkipWelcomeVideoLabel", "QLabel" },
        { "pushButtonLoginWelcome", "QPushButton" }, { "pushButtonCreateAccountWelcome", "QPushButton" },
        { "frameWelcome2", "QFrame" }, { "horizontalLayout_007", "QHBoxLayout" },
        { "frame_welcome2_inner", "QFrame" }, { "verticalLayout_007", "QVBoxLayout" },
        { "labelWelcomeHeader_007", "QLabel" }, { "frame_welcome2_outer", "QFrame" },
        { "verticalLayout_0071", "QVBoxLayout" }, { "label_7", "QLabel" }, { "label_13", "QLabel" },
        { "label_14", "QLabel" },
        { "frameMainTabs", "QFrame" }, { "verticalLayout_10", "QVBoxLayout" }, { "mainTabsView", "QWidget" },
        { "horizontalLayoutTabs", "QHBoxLayout" }, { "pushButtonDefineTab", "QPushButton" },
        { "pushButtonTranslateTab", "QPushButton" }, { "pushButtonGoogleTranslateTab", "QPushButton" },
        { "pushButtonImagesTab", "QPushButton" }, { "verticalLayoutWebView", "QVBoxLayout" },
        { "webViewFrame", "QFrame" }, { "horizontalLayout_19", "QHBoxLayout" }, { "webView", "QZeltoWebView" },
        { "frameGoogleTranslate", "QFrame" }, { "verticalLayout_71", "QVBoxLayout" },
        { "horizontalLayout_13", "QHBoxLayout" }, { "label_8", "QLabel" },
        { "comboBoxGoogleTranslateLanguageSource", "QComboBox" }, { "label_9", "QLabel" },
        { "comboBoxGoogleTranslateLanguageTarget", "QComboBox" },
        { "pushButtonGoogleTranslateSwapLanguages", "QPushButton" },
        { "pushButtonGoogleTranslateTranslate", "QPushButton" }, { "pushButtonGoogleTranslateClear", "QPushButton" },
        { "textEditGoogleTranslate", "QCustomTextEdit" }, { "horizontalLayout_15", "QHBoxLayout" },
        { "frame_3", "QFrame" }, { "verticalLayout_13", "QVBoxLayout" },
        { "webViewGoogleTranslate", "QZeltoWebView" }, { "frame_4", "QHBoxLayout" }, { "label_11", "QLabel" },
        { "label_10", "QLabel" },
        { "frameGoogleDefine", "QFrame" }, { "verticalLayout_9", "QVBoxLayout" },
        { "webViewGoogleDefine", "QZeltoWebView" }, { "horizontalLayout_18", "QHBoxLayout" },
        { "label_12", "QLabel" }, { "pushButtonGoogleDefineSearchGoogle", "QPushButton" },
        { "frameGoogleTranslateTimeOut", "QFrame" }, { "verticalLayout_14", "QVBoxLayout" },
        { "label_text_timeout", "QLabel" },
        { "frameGoogleTranslateDailyLimitExceeded", "QFrame" }, { "verticalLayout_15", "QVBoxLayout" },
        { "horizontalLayout_14", "QHBoxLayout" }, { "labelImageTopIcon", "QLabel" },
        { "labelTranslateDailyLimitExceededTitle_4_0", "QLabel" },
        { "frameGoogleImages", "QFrame" }, { "verticalLayout_91", "QVBoxLayout" },
        { "webViewGoogleImages", "QZeltoWebView" },
        { "frameFlickrImages", "QFrame" }, { "verticalLayout", "QVBoxLayout" },
        { "webViewFlickrImages", "QZeltoWebView" }, { "widgetFlickrImagesNavigation", "QWidget" },
        { "horizontalLayoutFlickrImagesNavigation", "QHBoxLayout" },
        { "adsFrame", "QFrame" }, { "horizontalLayout_23", "QHBoxLayout" }, { "webViewAds", "QWebView" },
        { "webView_2", "QWebView" },
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.name);
        // Searched as a plain QObject so that an object of the wrong class is still found and
        // fails on its class name, not as if it were missing.
        QObject* object = form.find(o.name);
        ASSERT_NE(object, nullptr);
        // This is the object's own class and not a base: a search box made as a plain QComboBox
        // would fail here, although the cast after the loop would accept it.
        EXPECT_STREQ(object->metaObject()->className(), o.className);
    }
    // The custom classes sit on the toolkit classes the pages expect.
    EXPECT_NE(qobject_cast<QComboBox*>(form.find("lineEditTerm")), nullptr);
    // These casts follow inheritance, so they hold for the custom class and for the toolkit class
    // under it.
    EXPECT_NE(qobject_cast<QTextEdit*>(form.find("textEditGoogleTranslate")), nullptr);
    EXPECT_NE(qobject_cast<QWebView*>(form.find("webViewFlickrImages")), nullptr);
}

// Checks the tree of the search page one layout at a time, from the outer column inwards, then the
// spacings and margins of a selection of those layouts.
TEST(MainWindowFormTest, SearchPageNestingAndOrder)
{
    Form form;
    const struct {
        const char* layout;
        QStringList items;
    } layouts[] = {
        { "verticalLayout_11", { "horizontalLayout", "frameWelcome", "frameWelcome2", "frameMainTabs" } },
        { "horizontalLayout",
          { "label_logo_zelto_4", "~6x0 Fixed/Minimum", "horizontalLayoutSearch" } },
        { "horizontalLayoutSearch",
          { "groupToolButton", "~6x20 Fixed/Minimum", "pushButtonMainMenu", "pushButtonMainMenuPressed" } },
        { "horizontalLayout_ToolButton", { "toolButtonBack", "toolButtonForward", "lineEditTerm", "pushButtonSearch" } },
        { "horizontalLayout_799",
          { "~30x20 MinimumExpanding/Minimum", "verticalLayout_7", "~30x20 MinimumExpanding/Minimum" } },
        { "verticalLayout_7",
          { "~20x10 Minimum/Expanding", "labelWelcomeHeader", "webViewWelcome", "~20x10 Minimum/Fixed",
            "horizontalLayout_332", "~20x0 Minimum/Expanding" } },
        { "horizontalLayout_332",
          { "checkBoxSkipWelcomeVideo", "checkBoxSkipWelcomeVideoLabel", "pushButtonLoginWelcome",
            "~20x20 Expanding/Minimum", "pushButtonCreateAccountWelcome" } },
        { "horizontalLayout_007", { "~20x20 Expanding/Minimum", "frame_welcome2_inner", "~20x0 Expanding/Minimum" } },
        { "verticalLayout_007",
          { "~20x20 Minimum/Fixed", "labelWelcomeHeader_007", "~20x10 Minimum/Fixed", "frame_welcome2_outer",
            "~20x0 Minimum/Expanding" } },
        { "verticalLayout_0071", { "label_7", "label_13", "label_14" } },
        { "verticalLayout_10", { "mainTabsView", "verticalLayoutWebView" } },
        { "horizontalLayoutTabs",
          { "pushButtonDefineTab", "~10x20 Fixed/Minimum", "pushButtonTranslateTab", "~10x20 Fixed/Minimum",
            "pushButtonGoogleTranslateTab", "~10x20 Fixed/Minimum", "pushButtonImagesTab",
            "~10x20 Expanding/Minimum" } },
        { "verticalLayoutWebView", { "webViewFrame", "adsFrame" } },
        { "horizontalLayout_19",
          { "webView", "frameGoogleTranslate", "frameGoogleDefine", "frameGoogleTranslateTimeOut",
            "frameGoogleTranslateDailyLimitExceeded", "frameGoogleImages", "frameFlickrImages" } },
        { "verticalLayout_71",
          { "horizontalLayout_13", "textEditGoogleTranslate", "horizontalLayout_15", "frame_3", "frame_4" } },
        { "horizontalLayout_13",
          { "label_8", "comboBoxGoogleTranslateLanguageSource", "label_9", "comboBoxGoogleTranslateLanguageTarget",
            "pushButtonGoogleTranslateSwapLanguages", "~0x0 Expanding/Minimum", "pushButtonGoogleTranslateTranslate",
            "pushButtonGoogleTranslateClear" } },
        { "horizontalLayout_15", {} },
        { "verticalLayout_13", { "webViewGoogleTranslate" } },
        { "frame_4", { "label_11", "label_10", "~40x20 Expanding/Minimum" } },
        { "verticalLayout_9", { "webViewGoogleDefine", "horizontalLayout_18" } },
        { "horizontalLayout_18", { "label_12", "pushButtonGoogleDefineSearchGoogle" } },
        { "verticalLayout_14", { "label_text_timeout" } },
        { "verticalLayout_15",
          { "~40x1 Minimum/Expanding", "horizontalLayout_14", "~40x20 Minimum/Expanding",
            "labelTranslateDailyLimitExceededTitle_4_0", "~40x20 Minimum/Expanding" } },
        { "horizontalLayout_14", { "~40x20 Expanding/Minimum", "labelImageTopIcon", "~40x20 Expanding/Minimum" } },
        { "verticalLayout_91", { "webViewGoogleImages" } },
        { "verticalLayout", { "webViewFlickrImages", "widgetFlickrImagesNavigation" } },
        { "horizontalLayoutFlickrImagesNavigation", {} },
        { "horizontalLayout_23", { "webViewAds" } },
        { "horizontalLayout_191", { "webView_2" } },
    };
    // The full list is compared, so an added, missing or swapped item fails, and so does a spacer
    // whose size or policy changed.
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        QLayout* layout = form.find<QLayout>(l.layout);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(items(layout), l.items);
    }

    // A default QMargins() is zero on all four sides. The zeros are worth checking because a
    // layout left without explicit values takes its margins from the style or its parent.
    const struct {
        const char* layout;
        int spacing;
        QMargins margins;
    } spacing[] = {
        { "horizontalLayout", 0, QMargins() },
        { "horizontalLayout_ToolButton", 0, QMargins() },
        { "horizontalLayout_799", 0, QMargins() },
        { "verticalLayout_007", 0, QMargins(11, 11, 11, 11) },
        { "verticalLayout_0071", 0, QMargins(11, 11, 11, 11) },
        { "horizontalLayoutTabs", 0, QMargins() },
        { "verticalLayout_71", 6, QMargins(11, 11, 11, 11) },
        { "horizontalLayout_13", 6, QMargins(4, 6, 0, 0) },
        { "verticalLayout_9", 6, QMargins() },
        { "verticalLayout", 6, QMargins(11, 11, 11, 11) },
        { "horizontalLayoutFlickrImagesNavigation", 6, QMargins(11, 11, 11, 11) },
        { "horizontalLayout_23", 6, QMargins(0, 5, 0, 7) },
    };
    for (const auto& s : spacing) {
        SCOPED_TRACE(s.layout);
        QLayout* layout = form.find<QLayout>(s.layout);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->spacing(), s.spacing);
        EXPECT_EQ(layout->contentsMargins(), s.margins);
    }
    // With this constraint the layout keeps the minimum size of its widget at what its content
    // needs, so the navigation bar can't be squeezed below that once buttons are put in it.
    EXPECT_EQ(form.find<QLayout>("horizontalLayoutFlickrImagesNavigation")->sizeConstraint(),
              QLayout::SetMinimumSize);
}

// Size limits and policies from a table first, then single properties. Equal minimum and maximum
// values pin a size: the search box is 26 high in any window but may grow in width.
TEST(MainWindowFormTest, SearchPageWidgetProperties)
{
    Form form;
    const struct {
        const char* name;
        QSize minimum;
        QSize maximum;
        QSizePolicy::Policy horizontal;
        QSizePolicy::Policy vertical;
    } widgets[] = {
        { "toolButtonBack", { 20, 0 }, { 20, 26 }, QSizePolicy::Fixed, QSizePolicy::Fixed },
        { "toolButtonForward", { 20, 0 }, { 20, 26 }, QSizePolicy::Fixed, QSizePolicy::Fixed },
        { "lineEditTerm", { 127, 26 }, { Max, 26 }, QSizePolicy::Expanding, QSizePolicy::Preferred },
        { "pushButtonSearch", { 52, 26 }, { Max, 26 }, QSizePolicy::Minimum, QSizePolicy::Fixed },
        { "pushButtonMainMenu", { 48, 26 }, { 48, 26 }, QSizePolicy::Minimum, QSizePolicy::Fixed },
        { "pushButtonMainMenuPressed", { 48, 26 }, { 48, 26 }, QSizePolicy::Minimum, QSizePolicy::Fixed },
        { "webViewWelcome", { 531, 300 }, { 531, 300 }, QSizePolicy::Preferred, QSizePolicy::Fixed },
        { "pushButtonLoginWelcome", { 100, 28 }, { Max, Max }, QSizePolicy::Minimum, QSizePolicy::Fixed },
        { "pushButtonCreateAccountWelcome", { 100, 28 }, { Max, Max }, QSizePolicy::Minimum, QSizePolicy::Fixed },
        { "mainTabsView", { 0, 0 }, { Max, Max }, QSizePolicy::Expanding, QSizePolicy::Fixed },
        { "pushButtonDefineTab", { 0, 32 }, { Max, Max }, QSizePolicy::Minimum, QSizePolicy::Fixed },
        { "pushButtonImagesTab", { 0, 32 }, { Max, Max }, QSizePolicy::Minimum, QSizePolicy::Fixed },
        { "webViewFrame", { 468, 0 }, { Max, Max }, QSizePolicy::Expanding, QSizePolicy::Expanding },
        { "webView", { 0, 0 }, { Max, Max }, QSizePolicy::Expanding, QSizePolicy::Expanding },
        { "comboBoxGoogleTranslateLanguageSource", { 107, 0 }, { 90, Max }, QSizePolicy::MinimumExpanding,
          QSizePolicy::Preferred },
        { "comboBoxGoogleTranslateLanguageTarget", { 107, 0 }, { 90, Max }, QSizePolicy::MinimumExpanding,
          QSizePolicy::Preferred },
        { "textEditGoogleTranslate", { 0, 35 }, { Max, Max }, QSizePolicy::Expanding, QSizePolicy::Expanding },
        { "webViewGoogleTranslate", { 0, 35 }, { Max, Max }, QSizePolicy::Expanding, QSizePolicy::Expanding },
        { "frameGoogleTranslateTimeOut", { 0, 0 }, { Max, Max }, QSizePolicy::Expanding, QSizePolicy::Expanding },
        { "adsFrame", { 0, 65 }, { Max, 65 }, QSizePolicy::Expanding, QSizePolicy::Fixed },
        { "webViewAds", { 468, 60 }, { 468, 60 }, QSizePolicy::Preferred, QSizePolicy::Fixed },
    };
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.name);
        QWidget* widget = form.find<QWidget>(w.name);
        ASSERT_NE(widget, nullptr);
        // The search box inherits QComboBox and so takes this branch too: its 127 is a lower bound
        // for the width, while the height of 26 must match exactly.
        if (qobject_cast<QComboBox*>(widget)) {
            // The window's style sheet gives every combo box a minimum width of 6em.
            EXPECT_GE(widget->minimumWidth(), w.minimum.width());
            EXPECT_EQ(widget->minimumHeight(), w.minimum.height());
        } else {
            EXPECT_EQ(widget->minimumSize(), w.minimum);
        }
        EXPECT_EQ(widget->maximumSize(), w.maximum);
        EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), w.horizontal);
        EXPECT_EQ(widget->sizePolicy().verticalPolicy(), w.vertical);
    }
    // The stretch factor gives the search box the spare width of its row ahead of neighbours that
    // have none.
    EXPECT_EQ(form.ui.lineEditTerm->sizePolicy().horizontalStretch(), 1);
    // The text to translate and the frame with the result stand in the same column with equal
    // factors, so they share its spare height evenly.
    EXPECT_EQ(form.ui.textEditGoogleTranslate->sizePolicy().verticalStretch(), 1);
    EXPECT_EQ(form.ui.frame_3->sizePolicy().verticalStretch(), 1);

    // Search box and buttons.
    EXPECT_TRUE(form.ui.lineEditTerm->isEditable());
    EXPECT_FALSE(form.ui.lineEditTerm->duplicatesEnabled());
    EXPECT_EQ(form.ui.lineEditTerm->focusPolicy(), Qt::StrongFocus);
    // The style sheet's font family ("Arial, Sans-serif") wins over the form's.
    EXPECT_EQ(form.ui.lineEditTerm->font().family(), QString("Arial"));
    EXPECT_EQ(form.ui.toolButtonBack->arrowType(), Qt::LeftArrow);
    EXPECT_EQ(form.ui.toolButtonForward->arrowType(), Qt::RightArrow);
    EXPECT_EQ(form.ui.toolButtonBack->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.ui.label_logo_zelto_4->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.ui.label_logo_zelto_4->iconSize(), QSize(33, 30));
    // The logo button has a size for its icon but no icon in the form, so a picture has to come
    // from elsewhere, as does a text for the search button.
    EXPECT_TRUE(form.ui.label_logo_zelto_4->icon().isNull());
    EXPECT_TRUE(form.ui.pushButtonSearch->text().isEmpty());
    EXPECT_TRUE(form.ui.pushButtonLoginWelcome->isDefault());
    EXPECT_FALSE(form.ui.checkBoxSkipWelcomeVideo->isChecked());
    EXPECT_FALSE(form.ui.pushButtonGoogleTranslateTranslate->autoDefault());
    EXPECT_TRUE(form.ui.pushButtonGoogleTranslateSwapLanguages->isFlat());
    EXPECT_TRUE(form.ui.pushButtonGoogleTranslateSwapLanguages->font().bold());
    EXPECT_EQ(form.ui.pushButtonGoogleDefineSearchGoogle->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form.ui.textEditGoogleTranslate->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Trimmed first, because a text made only of blanks or line breaks counts as empty here.
    EXPECT_TRUE(form.ui.textEditGoogleTranslate->toPlainText().trimmed().isEmpty());
    EXPECT_EQ(form.ui.webViewFrame->frameShape(), QFrame::Box);
    EXPECT_EQ(form.ui.webViewFrame->frameShadow(), QFrame::Raised);
    EXPECT_EQ(form.ui.labelTranslateDailyLimitExceededTitle_4_0->wordWrap(), true);
    EXPECT_EQ(form.ui.webViewAds->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(form.ui.webViewWelcome->focusPolicy(), Qt::NoFocus);

    // The combo boxes start empty; every view starts on a blank page.
    EXPECT_EQ(form.ui.comboBoxGoogleTranslateLanguageSource->count(), 0);
    EXPECT_EQ(form.ui.lineEditTerm->count(), 0);
    // The search goes by inheritance, so it also returns the QZeltoWebView objects, on all pages
    // of the stack and not just the search page.
    for (QWebView* view : form.window.findChildren<QWebView*>()) {
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_EQ(view->url(), QUrl("about:blank"));
    }
    EXPECT_FALSE(form.ui.webView->acceptDrops());

    // The form's pictures come from the resource file.
    for (QLabel* label : { form.ui.label_13, form.ui.label_10, form.ui.label_12, form.ui.labelImageTopIcon }) {
        SCOPED_TRACE(label->objectName().toStdString());
        // A path that is not in the compiled resources gives a null pixmap without any error, so
        // this catches a picture that was renamed or left out.
        EXPECT_FALSE(label->pixmap(Qt::ReturnByValue).isNull());
    }
}

// Works on the shown search page: cursor shapes, the order in which Tab walks the search bar, and
// which panels the form leaves unhidden.
TEST(MainWindowFormTest, CursorsTabOrderAndPanels)
{
    Form form;
    form.ui.stackedWidget->setCurrentIndex(4);
    form.window.show();
    // Widgets without a cursor of their own show the move cursor.
    EXPECT_EQ(form.ui.stackedWidget->cursor().shape(), Qt::SizeAllCursor);
    // A widget without a cursor of its own answers its parent's, so a label deep in the page
    // reports the one set further up.
    EXPECT_EQ(form.ui.label_7->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(form.ui.mainTabsView->cursor().shape(), Qt::SizeAllCursor);
    // The element type is spelled out because the list mixes pointers to different widget classes,
    // from which the compiler could not work out a common one.
    for (QWidget* hand : std::initializer_list<QWidget*>{ form.ui.label_logo_zelto_4, form.ui.pushButtonLoginWelcome,
                                                         form.ui.pushButtonCreateAccountWelcome,
                                                         form.ui.pushButtonGoogleTranslateSwapLanguages,
                                                         form.ui.pushButtonGoogleDefineSearchGoogle }) {
        SCOPED_TRACE(hand->objectName().toStdString());
        EXPECT_EQ(hand->cursor().shape(), Qt::PointingHandCursor);
    }

    // Tab order of the search bar.
    EXPECT_EQ(form.ui.toolButtonBack->nextInFocusChain(), form.ui.toolButtonForward);
    EXPECT_EQ(form.ui.toolButtonForward->nextInFocusChain(), form.ui.lineEditTerm);
    QWidget* afterTerm = form.ui.lineEditTerm->nextInFocusChain();
    // An editable combo box puts its inner line edit into the focus chain right after itself. Its
    // direct children are passed over to reach the next widget of the form.
    while (afterTerm && afterTerm->parentWidget() == form.ui.lineEditTerm)   // the combo box's own editor
        afterTerm = afterTerm->nextInFocusChain();
    EXPECT_EQ(afterTerm, form.ui.pushButtonSearch);

    // Nothing in the form hides a panel of the result area.
    for (const char* panel : { "webView", "frameGoogleTranslate", "frameGoogleDefine", "frameGoogleTranslateTimeOut",
                               "frameGoogleTranslateDailyLimitExceeded", "frameGoogleImages", "frameFlickrImages" }) {
        SCOPED_TRACE(panel);
        // isHidden() tells whether the widget itself was hidden, whatever its parents do, so the
        // answer depends on the form and not on what is on screen. The panels all being left
        // unhidden means that the program must hide those it doesn't want.
        EXPECT_FALSE(form.find<QWidget>(panel)->isHidden());
    }
}

// The log-in page's keyboard stops are the fields, the box and the log-in
// button, then the two links, with no stop between them, and every button and
// box among them looks different while it has the focus.
TEST(MainWindowFormTest, LogInPageTabStopsEachShowFocus)
{
    Form form;
    form.ui.stackedWidget->setCurrentWidget(form.ui.loginAccount);
    form.window.show();
    // A widget has the focus only while its window is the active one, so the checks further down
    // would fail without this step and the wait after it.
    QApplication::setActiveWindow(&form.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));

    QStringList stops;
    QList<QWidget*> widgets;
    // The focus chain is a ring through the whole window, other pages included. The walk starts at
    // the e-mail field and ends when it comes back to a widget already recorded.
    for (QWidget* w = form.ui.lineEditLoginEmail; w && !widgets.contains(w); w = w->nextInFocusChain()) {
        // Keeps what the Tab key would really stop at: inside the log-in page, taking focus by
        // Tab, not hidden and enabled. The page itself and its labels drop out here.
        if (form.ui.loginAccount->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&form.window)
            && w->isEnabled()) {
            stops << w->objectName();
            widgets << w;
        }
        // Caps the list at 21 entries, far above the six expected, so a badly changed form fails
        // in the comparison with a short list.
        if (widgets.size() > 20)
            break;
    }
    EXPECT_EQ(stops, QStringList({ "lineEditLoginEmail", "lineEditLoginPassword", "checkBoxLoginAutoLogin",
                                   "pushButtonLoginLogin", "pushButtonLoginNotRegistered",
                                   "pushButtonLoginForgotPassword" }));

    for (QWidget* w : widgets) {
        if (qobject_cast<QLineEdit*>(w))
            continue;  // the text cursor is their mark
        SCOPED_TRACE(w->objectName().toStdString());
        // The focus is first moved to the e-mail field so that the first picture shows the widget
        // without it. The previous round left the focus on another button or box.
        form.ui.lineEditLoginEmail->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.ui.lineEditLoginEmail->hasFocus(); }, 30000));
        const QImage without = w->grab().toImage();
        // Focus is given with the reason the Tab key would give, so a mark that a style draws just
        // for keyboard focus counts as well.
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->hasFocus(); }, 30000));
        // The two pictures differ in nothing the test changed but the focus, so equal images mean
        // that a keyboard user could not see where they are.
        EXPECT_NE(w->grab().toImage(), without) << "no focus mark";
    }
}

// Checks what a change of language does to a form in use: texts return to those of the form, while
// the page and the sizes stay as they were.
TEST(MainWindowFormTest, RetranslationChangesTextsOnly)
{
    Form form;
    form.ui.stackedWidget->setCurrentIndex(4);
    // Both labels are empty in the form, so text put in by hand shows whether retranslation
    // overwrites it. It does: code that fills them at run time has to do so again after each
    // retranslateUi.
    form.ui.label_text_timeout->setText("Se agotó el tiempo");
    form.ui.label_logo_zelto_4->setText("logo");
    const QSize before = form.ui.webViewAds->minimumSize();
    form.ui.retranslateUi(&form.window);
    EXPECT_TRUE(form.ui.label_text_timeout->text().isEmpty());
    EXPECT_TRUE(form.ui.label_logo_zelto_4->text().isEmpty());
    // Page 4 was chosen by the test and is not the form's start page 1, so a retranslation that
    // reset the page would be noticed.
    EXPECT_EQ(form.ui.stackedWidget->currentIndex(), 4);
    EXPECT_EQ(form.ui.webViewAds->minimumSize(), before);
    // The expected texts are the form's own Spanish ones, so this test relies on no translation
    // for them being installed in the test process.
    EXPECT_EQ(form.ui.pushButtonDefineTab->text(), QString("Definiciones"));
    EXPECT_EQ(form.ui.pushButtonImagesTab->text(), QString::fromUtf8("Imágenes"));
    EXPECT_EQ(form.ui.toolButtonBack->toolTip(), QString::fromUtf8("Clic para retroceder una búsqueda"));
    EXPECT_EQ(form.ui.labelWelcomeHeader->text(), QString("Empieza a usar <b>Zelto Desktop</b> en un instante"));
}
