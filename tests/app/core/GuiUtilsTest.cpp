/*
 * Checks the cursor and screen density helpers on real widgets that are never shown. Widgets and
 * screens need an application object, so each test creates it before touching them, either
 * directly or through the base class of Window. The move cursor tests build a new Window, apply
 * the helper to its top widget and then look at which children were given a cursor of their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include "core/GuiUtils.h"

namespace {

void ensureApplication()
{
    // QApplication keeps a reference to argc and uses argv for its whole life, so these must be
    // static. The object is created once and shared by the tests.
    static int argc = 1;
    static char name[] = "gui_utils_test";
    static char* argv[] = { name, nullptr };
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

TEST(GuiUtilsTest, CursorsOfEveryShape)
{
    ensureApplication();
    for (Qt::CursorShape shape : { Qt::ArrowCursor, Qt::SizeAllCursor, Qt::PointingHandCursor, Qt::WaitCursor })
        EXPECT_EQ(makeCursor(shape).shape(), shape);
}

TEST(GuiUtilsTest, DpiExtraSize)
{
    // Up to 96 nothing is added. The rows above fit 11 * dpi / 96 rounded up: 97 gives 11.11 and
    // so 12, 192 gives exactly 22.
    const struct { double dpi; int extra; } rows[] = {
        { 72, 0 }, { 96, 0 }, { 97, 12 }, { 120, 14 }, { 144, 17 }, { 192, 22 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(dpiExtraSizeFor(row.dpi), row.extra) << row.dpi;

    ensureApplication();
    EXPECT_EQ(dpiExtraSize(), dpiExtraSizeFor(QGuiApplication::primaryScreen()->logicalDotsPerInchX()));
}

// A base class is constructed before the members of the derived one, so the application exists by
// the time the top widget is built.
struct ApplicationFirst
{
    ApplicationFirst() { ensureApplication(); }
};

// A small frameless window with one control of every kind.
struct Window : ApplicationFirst
{
    Window()
    {
        button = new QPushButton(&top);
        handButton = new QPushButton(&top);
        handButton->setCursor(Qt::PointingHandCursor);
        checkBox = new QCheckBox(&top);
        toolButton = new QToolButton(&top);
        comboBox = new QComboBox(&top);
        slider = new QSlider(&top);
        radio = new QRadioButton(&top);
        lineEdit = new QLineEdit(&top);
        gratis = new QLabel(&top);
        // Set apart from the plain label by its object name alone; the test below expects the
        // arrow on this one and not on the other.
        gratis->setObjectName("labelGratis");
        label = new QLabel(&top);
        frame = new QFrame(&top);
        // These two sit one level deeper, to show that the helpers reach past direct children.
        nestedButton = new QPushButton(frame);
        nestedLabel = new QLabel(frame);
    }

    QWidget top;
    QPushButton* button;
    QPushButton* handButton;
    QCheckBox* checkBox;
    QToolButton* toolButton;
    QComboBox* comboBox;
    QSlider* slider;
    QRadioButton* radio;
    QLineEdit* lineEdit;
    QLabel* gratis;
    QLabel* label;
    QFrame* frame;
    QPushButton* nestedButton;
    QLabel* nestedLabel;
};

bool hasArrow(const QWidget* widget)
{
    // A widget without its own cursor reports an inherited or default one, so the shape alone
    // proves nothing; the attribute tells that a cursor was set on it.
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::ArrowCursor;
}

TEST(GuiUtilsTest, MoveCursorKeepsTheArrowOverControls)
{
    Window w;
    setMoveCursor(&w.top, true);
    EXPECT_EQ(w.top.cursor().shape(), Qt::SizeAllCursor);
    for (QWidget* control : std::initializer_list<QWidget*>{ w.button, w.checkBox, w.toolButton, w.comboBox, w.slider,
                                                             w.radio, w.lineEdit, w.gratis, w.nestedButton })
        EXPECT_TRUE(hasArrow(control)) << control->metaObject()->className();
    // A control that already has a cursor of its own keeps it.
    EXPECT_EQ(w.handButton->cursor().shape(), Qt::PointingHandCursor);
    for (QWidget* plain : std::initializer_list<QWidget*>{ w.label, w.frame, w.nestedLabel })
        EXPECT_FALSE(plain->testAttribute(Qt::WA_SetCursor)) << plain->metaObject()->className();

    // Without its own flag the window keeps its cursor.
    Window other;
    // The flag governs the window alone; its controls get the arrow either way.
    setMoveCursor(&other.top, false);
    EXPECT_FALSE(other.top.testAttribute(Qt::WA_SetCursor));
    EXPECT_TRUE(hasArrow(other.button));

    setMoveCursor(nullptr, true);   // nothing to do, no crash
}

TEST(GuiUtilsTest, MoveCursorAllChildren)
{
    Window w;
    setMoveCursorAllChildren(&w.top, true);
    EXPECT_EQ(w.top.cursor().shape(), Qt::SizeAllCursor);
    // Here labels, the frame and even the button with the hand cursor get the arrow, unlike with
    // the function above.
    for (QWidget* child : w.top.findChildren<QWidget*>())
        EXPECT_TRUE(hasArrow(child)) << child->metaObject()->className();
}

} // namespace
