/*
 * Exercises the two frameless base dialogs, fixed and resizable, through small subclasses that
 * give them a label and title buttons. Synthetic mouse events from the shared helpers drive moving
 * and resizing, while grabbed images are read pixel by pixel to check shadow, outline and fill.
 * The compositor tests flip the state of the process-wide CompositorWatch, so a guard object sets
 * it to running again when its scope ends. A template helper runs the same keyboard and activation
 * checks over both bases, and waits on the window system because activation arrives
 * asynchronously.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGradientStops>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "DialogTestSupport.h"
#include "dialogs/PopUpShapedwindow.h"
#include "dialogs/ResizablePopUpShapedwindow.h"
#include "platform/CompositorWatch.h"
#include "platform/FrameMask.h"

using dialogtest::drag;

namespace {

// Makes the base's close button reachable from the tests. The label is there to have a child that
// does not handle the mouse itself, which the drag test needs.
class FixedDialog : public PopUpShapedwindow
{
public:
    explicit FixedDialog(Qt::WindowFlags flags = Qt::WindowFlags())
        : PopUpShapedwindow(nullptr, flags)
    {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("Texto"), this);
        layout->addWidget(label);
        // The button is not added to the layout; the base places it, and the frame test checks
        // where.
        createCloseButton(QStringLiteral("Cerrar"));
        resize(300, 200);
    }
    QPushButton* close() const { return closeButton; }
    QLabel* label;
};

// Adds the maximize button and the grip to the same setup. It starts at 500 by 400, above the 284
// lower bound, so that a drag can shrink it.
class ResizableDialog : public ResizablePopUpShapedwindow
{
public:
    explicit ResizableDialog(Qt::WindowFlags flags = Qt::WindowFlags())
        : ResizablePopUpShapedwindow(nullptr, flags)
    {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(QStringLiteral("Texto"), this);
        layout->addWidget(label);
        createCloseButton(QStringLiteral("Cerrar"));
        createMaximizeButton(QStringLiteral("Maximizar"));
        createGripWidget();
        resize(500, 400);
    }
    QPushButton* maximize() const { return maximizeButton; }
    QWidget* grip() const { return gripWidget; }
    QLabel* label;
};

// Poses a display without a compositing manager for the life of the object.
struct WithoutCompositor {
    // The watch is a single shared instance, so dialogs already open react at once. The destructor
    // sets it to running rather than to an earlier value; the other tests expect a translucent
    // frame.
    WithoutCompositor() { CompositorWatch::instance()->setRunning(false); }
    ~WithoutCompositor() { CompositorWatch::instance()->setRunning(true); }
};

// The pixels of `region` in `image` that are not fully opaque.
int seeThroughPixels(const QImage& image, const QRegion& region)
{
    // The rectangles of a QRegion do not overlap, so no pixel is counted twice. The loops run up
    // to and including bottom() and right(), because QRect gives these as the last row and column
    // inside. The region has to lie within the image.
    int count = 0;
    for (const QRect& rect : region) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += qAlpha(image.pixel(x, y)) != 255;
    }
    return count;
}

TEST(DialogBases, AnyFlagsGiveAFramelessTranslucentDialog)
{
    // Beside the empty case, these ask for things a frameless dialog must drop, such as a title
    // bar or staying on top, and mix different window types.
    const Qt::WindowFlags cases[] = {
        Qt::WindowFlags(),
        Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
        Qt::Tool | Qt::WindowStaysOnTopHint,
        Qt::Dialog | Qt::WindowContextHelpButtonHint,
    };
    for (Qt::WindowFlags flags : cases) {
        FixedDialog fixed(flags);
        ResizableDialog resizable(flags);
        // The casts give both elements one type, without which the braced list would not compile.
        for (QDialog* dialog : { static_cast<QDialog*>(&fixed), static_cast<QDialog*>(&resizable) }) {
            SCOPED_TRACE(int(flags));
            EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_FALSE(dialog->windowFlags() & Qt::WindowTitleHint);
            EXPECT_FALSE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground));
            // The size hint is the base's own, whatever the layout with its single label would ask
            // for.
            EXPECT_EQ(dialog->sizeHint(), QSize(296, 296));
        }
        EXPECT_TRUE(resizable.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(fixed.windowFlags() & Qt::WindowMaximizeButtonHint);
    }
}

// Reads single pixels at mid-height (y = 100), away from the rounded corners, walking inwards from
// the left edge: shadow at x = 1 and 3, outline at x = 5.
TEST(DialogBases, FramePaintsShadowGradientAndPlacesTheCloseButton)
{
    FixedDialog dialog;
    dialog.resize(296, 200);
    const QImage image = dialog.grab().toImage();
    // With a width of 296 the button starts at x = 270 and covers 16 pixels, which leaves 10 free
    // at the right, the same as at the top.
    EXPECT_EQ(dialog.close()->geometry(), QRect(296 - 26, 10, 16, 16));
    // Outside the shadow: transparent; the shadow darkens towards the frame.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(image.pixel(3, 100)), qAlpha(image.pixel(1, 100)));
    EXPECT_LT(qAlpha(image.pixel(3, 100)), 255);
    // The outline and the fill near the bottom.
    EXPECT_EQ(QColor(image.pixel(5, 100)).rgb() & 0xffffff, QColor(136, 136, 136).rgb() & 0xffffff);
    // A QColor built from a pixel value ignores its alpha, so this compares colour alone.
    EXPECT_EQ(QColor(image.pixel(150, 190)), QColor(197, 197, 197));
    // The top is lighter than the rest.
    EXPECT_GT(qRed(image.pixel(150, 11)), 197);

    // The light band is 20 pixels of the width.
    const QGradientStops stops = PopUpShapedwindow::frameGradient(296, 200).stops();
    // An assertion, since the lines below index the stops. The middle one is a fraction of the
    // width: 20 / 296 is about 0.068, whereas the height of 200 would give 0.1, so a mix-up of the
    // two shows.
    ASSERT_EQ(stops.size(), 3);
    EXPECT_DOUBLE_EQ(stops[1].first, 20.0 / 296);
    EXPECT_EQ(stops[0].second, QColor(241, 241, 241));
    EXPECT_EQ(stops[2].second, QColor(197, 197, 197));
}

TEST(DialogBases, CloseButtonFollowsTheConvention)
{
    FixedDialog dialog;
    QPushButton* close = dialog.close();
    EXPECT_TRUE(close->text().isEmpty());
    EXPECT_EQ(close->toolTip(), QString("Cerrar"));
    EXPECT_EQ(close->focusPolicy(), Qt::NoFocus);
    // Without this attribute an ignored mouse event would pass on to the dialog, where a press
    // begins a drag.
    EXPECT_TRUE(close->testAttribute(Qt::WA_NoMousePropagation));
    EXPECT_TRUE(close->styleSheet().contains("close.png"));
    EXPECT_TRUE(close->styleSheet().contains("close_hover.png"));
    EXPECT_TRUE(close->styleSheet().contains("close_clicked.png"));
    // Shown first, because a dialog that was never shown is invisible anyway and the check after
    // the click would prove nothing.
    dialog.show();
    close->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogBases, ThePicturesOfTheTitleButtonsExist)
{
    FixedDialog dialog;
    for (const char* name : { "close", "close_hover", "close_clicked", "maximize", "maximize_hover",
                              "maximize_clicked", "restore", "restore_hover", "restore_clicked" }) {
        SCOPED_TRACE(name);
        // A picture that fails to load is a null image of size 0 by 0, so comparing the size also
        // proves that the resource exists.
        EXPECT_EQ(QImage(QStringLiteral(":/root/resources/%1.png").arg(name)).size(), QSize(16, 16));
    }
    EXPECT_FALSE(QImage(":/root/resources/img/info.png").isNull());
    EXPECT_FALSE(QImage(":/root/resources/img/alerta.png").isNull());
}

TEST(DialogBases, LabelsDragTheDialogAndButtonsDoNot)
{
    FixedDialog fixed;
    ResizableDialog resizable;
    for (QDialog* dialog : { static_cast<QDialog*>(&fixed), static_cast<QDialog*>(&resizable) }) {
        dialog->move(100, 100);
        dialog->show();
        // Rendering once settles the layout, so the label and button positions mapped below are
        // final.
        dialog->grab();
        QLabel* label = dialog == &fixed ? fixed.label : resizable.label;
        QPushButton* close = dialog->findChild<QPushButton*>("closeButton");

        // The events go to the label, and the dialog moves because they reach it from there: (100,
        // 100) plus (40, 25) is (140, 125).
        drag(label, label->mapToGlobal(QPoint(2, 2)), QPoint(40, 25));
        EXPECT_EQ(dialog->pos(), QPoint(140, 125));

        // The release falls at (-27, 13) relative to the button, outside its 16 by 16 area, so it
        // does not count as a click and the dialog stays open.
        drag(close, close->mapToGlobal(QPoint(3, 3)), QPoint(-30, 10));
        EXPECT_EQ(dialog->pos(), QPoint(140, 125));

        // Other buttons never drag.
        dialogtest::sendMouse(dialog, QEvent::MouseButtonPress, dialog->mapToGlobal(QPoint(50, 50)),
                              Qt::RightButton, Qt::RightButton);
        dialogtest::sendMouse(dialog, QEvent::MouseMove, dialog->mapToGlobal(QPoint(90, 90)), Qt::RightButton);
        EXPECT_EQ(dialog->pos(), QPoint(140, 125));
        dialog->hide();
    }
}

TEST(DialogBases, GripResizesAndElsewhereMoves)
{
    ResizableDialog dialog;
    dialog.move(50, 50);
    dialog.show();
    dialog.grab();
    const QSize before = dialog.size();
    const QPoint grip = dialog.gripPosition();
    // The grip's corner lies 25 pixels in from the right and bottom edges; a 500 by 400 dialog has
    // it at (475, 375).
    EXPECT_EQ(grip, QPoint(before.width() - 12 - 13, before.height() - 12 - 13));
    EXPECT_EQ(dialog.grip()->geometry().topLeft(), grip);
    EXPECT_EQ(dialog.grip()->cursor().shape(), Qt::SizeFDiagCursor);

    // The press is sent to the dialog itself, at a point within the grip's area, so it is the
    // position that selects resizing over moving.
    drag(&dialog, dialog.mapToGlobal(grip + QPoint(4, 4)), QPoint(30, 20));
    EXPECT_EQ(dialog.size(), before + QSize(30, 20));
    // The stored geometry has to follow a resize, or restoring after a maximize would bring back
    // the old size.
    EXPECT_EQ(dialog.storedNormalGeometry().size(), before + QSize(30, 20));
    EXPECT_EQ(dialog.pos(), QPoint(50, 50));
    EXPECT_FALSE(dialog.isResizing());

    drag(&dialog, dialog.mapToGlobal(QPoint(100, 100)), QPoint(30, 20));
    EXPECT_EQ(dialog.size(), before + QSize(30, 20));
    EXPECT_EQ(dialog.pos(), QPoint(80, 70));
}

TEST(DialogBases, TrackingStopsAt284AndTheWorkArea)
{
    ResizableDialog dialog;
    dialog.show();
    dialog.grab();
    // Moving by -1000 would give a negative size, so both sides end at the lower bound.
    drag(&dialog, dialog.mapToGlobal(dialog.gripPosition() + QPoint(2, 2)), QPoint(-1000, -1000));
    EXPECT_EQ(dialog.size(), QSize(284, 284));

    dialog.grab();
    // The grip has moved with the shrunken dialog, so its position is asked for again. The upper
    // bound is the available area of the screen, which excludes panels and docks.
    drag(&dialog, dialog.mapToGlobal(dialog.gripPosition() + QPoint(2, 2)), QPoint(100000, 100000));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(dialog.size(), area.size());

    // A larger minimum of the dialog wins over 284.
    dialog.setMinimumSize(400, 300);
    EXPECT_EQ(dialog.boundedTrackSize(QSize(10, 10)), QSize(400, 300));
}

TEST(DialogBases, MaximizedIsAPlainRectangleThatRestores)
{
    ResizableDialog dialog;
    dialog.setGeometry(120, 90, 520, 410);
    dialog.show();
    dialog.grab();
    // Read back after showing, not taken from the numbers above, since the window system may have
    // placed the dialog elsewhere.
    const QRect normal = dialog.geometry();

    dialog.maximize()->click();
    EXPECT_TRUE(dialog.isShapedMaximized());
    EXPECT_EQ(dialog.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_FALSE(dialog.grip()->isVisible());
    EXPECT_TRUE(dialog.maximize()->styleSheet().contains("restore.png"));
    EXPECT_TRUE(dialog.maximize()->styleSheet().contains("restore_hover.png"));
    EXPECT_EQ(dialog.maximize()->toolTip(), QString("Minimizar tamaño"));

    const QImage image = dialog.grab().toImage();
    // Near the corner a normal frame is see-through shadow; maximized, there is no margin and the
    // fill reaches it.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 255);
    // The outline runs along the very edge.
    EXPECT_LT(qRed(image.pixel(0, dialog.height() / 2)), qRed(image.pixel(dialog.width() - 60, dialog.height() / 2)));

    // Neither drags nor resizes.
    const QRect maximizedGeometry = dialog.geometry();
    drag(&dialog, dialog.mapToGlobal(QPoint(100, 100)), QPoint(30, 30));
    // Starts in the bottom right corner, where a resize would be most likely to begin, although
    // the grip is hidden.
    drag(&dialog, dialog.mapToGlobal(QPoint(dialog.width() - 3, dialog.height() - 3)), QPoint(-50, -50));
    EXPECT_EQ(dialog.geometry(), maximizedGeometry);

    dialog.maximize()->click();
    EXPECT_FALSE(dialog.isShapedMaximized());
    EXPECT_EQ(dialog.geometry(), normal);
    EXPECT_TRUE(dialog.grip()->isVisible());
    EXPECT_TRUE(dialog.maximize()->styleSheet().contains("maximize.png"));
    EXPECT_EQ(dialog.maximize()->toolTip(), QString("Maximizar"));
}

} // namespace

namespace {

// The dialogs are built and shown while the compositor counts as running, so the test covers open
// dialogs that have to change over, not just ones created without it.
TEST(DialogBases, WithoutACompositorTheDialogIsCutToItsOpaqueFrame)
{
    FixedDialog fixed;
    fixed.resize(296, 200);
    fixed.show();
    ResizableDialog resizable;
    resizable.resize(520, 410);
    resizable.show();
    ResizableDialog maximized;
    maximized.show();
    maximized.maximize()->click();
    ASSERT_TRUE(maximized.isShapedMaximized());
    const QRect fullScreen(QPoint(0, 0), maximized.size());

    const struct {
        const char* name;
        QDialog* dialog;
        QRegion opaque;   // the frame's fill and outline
    } rows[] = {
        { "fixed", &fixed, FrameMask::opaqueRegion(PopUpShapedwindow::framePath(296, 200), QSize(296, 200)) },
        { "resizable", &resizable,
          FrameMask::opaqueRegion(PopUpShapedwindow::framePath(520, 410), QSize(520, 410)) },
        { "maximized", &maximized, QRegion(fullScreen) },
    };
    {
        WithoutCompositor none;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            QDialog* dialog = row.dialog;
            EXPECT_EQ(dialog->mask(), row.opaque);
            // Nothing within the mask is see-through: no pixel would show
            // black on a display that cannot blend.
            const QImage image = dialog->grab().toImage();
            EXPECT_EQ(seeThroughPixels(image, dialog->mask()), 0);
        }
        // The shadow and the corners outside the rounded frame are cut off.
        EXPECT_FALSE(fixed.mask().contains(QPoint(2, 100)));
        // The point (6, 6) is inside the frame's bounding rectangle but outside its rounded
        // corner, while (5, 100) is on the outline, which must survive the cut.
        EXPECT_FALSE(fixed.mask().contains(QPoint(6, 6)));
        EXPECT_TRUE(fixed.mask().contains(QPoint(5, 100)));
        EXPECT_TRUE(fixed.mask().contains(QPoint(148, 100)));
        // The mask follows the size.
        fixed.resize(340, 260);
        EXPECT_EQ(fixed.mask(), FrameMask::opaqueRegion(PopUpShapedwindow::framePath(340, 260), QSize(340, 260)));
        // And the state: restored, the resizable dialog has its rounded frame again.
        maximized.maximize()->click();
        ASSERT_FALSE(maximized.isShapedMaximized());
        EXPECT_EQ(maximized.mask(),
                  FrameMask::opaqueRegion(PopUpShapedwindow::framePath(maximized.width(), maximized.height()),
                                          maximized.size()));
    }
    // A compositing manager starts: the translucent look comes back.
    for (QDialog* dialog : { static_cast<QDialog*>(&fixed), static_cast<QDialog*>(&resizable) }) {
        // An empty mask means no clipping in Qt. The guard's destructor, at the end of the block
        // above, has already announced the compositor, with no call on the dialogs themselves.
        EXPECT_TRUE(dialog->mask().isEmpty());
        const QImage image = dialog->grab().toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(image.pixel(3, 100)), 0);
        EXPECT_LT(qAlpha(image.pixel(3, 100)), 255);
    }
}

// Whatever activated a dialog, its keyboard is in the first control that
// takes input (a read-only field shows no cursor); closed, the dialog hands
// the activation back to the window it was opened over, which no window
// manager may do.
template <class Base>
class FieldsDialog : public Base
{
public:
    explicit FieldsDialog(QWidget* owner)
        : Base(owner)
    {
        auto* layout = new QVBoxLayout(this);
        // Created first, so it precedes the editable field in the tab order; a dialog that simply
        // focused its first child would land here and fail the test.
        shownOnly = new QLineEdit(QStringLiteral("lector@example.org"), this);
        shownOnly->setReadOnly(true);
        name = new QLineEdit(this);
        layout->addWidget(shownOnly);
        layout->addWidget(name);
        layout->addWidget(new QPushButton(QStringLiteral("Guardar"), this));
        // Needs the explicit this, because resize comes from a base that depends on the template
        // parameter.
        this->resize(320, 200);
    }
    QLineEdit* shownOnly;
    QLineEdit* name;
};

// Returns void, as the fatal assertions require. Such a failure leaves this function alone, so the
// caller still goes on to the second base.
template <class Dialog>
void expectKeyboardInAndAroundTheDialog()
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 10000));
    // Opened twice; a dialog may also wait for its data disabled, as the
    // account's does, and take the keyboard once it is enabled.
    for (bool waitsForData : { false, false, true }) {
        SCOPED_TRACE(waitsForData ? "enabled after activation" : "enabled");
        Dialog dialog(&owner);
        dialog.setEnabled(!waitsForData);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 10000));
        // Lets the activation be handled while a waiting dialog is still disabled, so that
        // enabling it afterwards is what must bring the focus. In the other passes enabling
        // changes nothing.
        QCoreApplication::processEvents();
        dialog.setEnabled(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.name->hasFocus(); }, 10000));
        dialog.hide();
        // Checked while the dialog object still exists, so the activation has to come back through
        // hiding and not through destruction.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 10000));
    }
}

TEST(DialogBases, TheKeyboardStartsAtTheFirstInputAndComesBackToTheOwner)
{
    expectKeyboardInAndAroundTheDialog<FieldsDialog<PopUpShapedwindow>>();
    expectKeyboardInAndAroundTheDialog<FieldsDialog<ResizablePopUpShapedwindow>>();
}

} // namespace
