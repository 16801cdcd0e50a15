/*
 * Drives four small main-window widgets with synthetic events and checks the visible result: tool
 * tips, selections, menu entries, emitted text, style sheets and cursor shapes. Most tests run a
 * table of cases, building a fresh widget for each case so that nothing carries over; the tool tip
 * and history-key tests keep one box throughout, so there the order of cases matters. Widgets
 * whose geometry or popup counts are shown and waited for before any event is sent.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "mainwindow/QButtonFlickr.h"
#include "mainwindow/QCustomLineEdit.h"
#include "mainwindow/QCustomTextEdit.h"
#include "mainwindow/QLineEditTerm.h"

namespace {

// Makes event() callable from the tests, so an event, even a null one, reaches the handler
// directly without passing through QApplication.
class TermBox : public QLineEditTerm
{
public:
    using QLineEditTerm::event;
    using QLineEditTerm::QLineEditTerm;
};

// The texts (without accelerators) of the actions in the menu a right
// click opens.
QStringList contextMenuActions(QWidget* widget, QList<bool>* enabled = nullptr)
{
    // Stays "none" if no popup menu is found, which tells a menu that never opened from one that
    // opened empty.
    QStringList seen{ "none" };
    bool fired = false;
    // Must be armed before the event is sent: a menu run with its own event loop would hold
    // sendEvent until something closes it, and this timer still fires inside that loop.
    QTimer::singleShot(100, [&] {
        fired = true;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen.clear();
            for (QAction* action : menu->actions()) {
                // Drops the shortcut after the tab, then the accelerator mark: "&Copy\tCtrl+C"
                // gives "Copy".
                seen << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
                if (enabled)
                    *enabled << action->isEnabled();
            }
            menu->close();
        }
    });
    const QPoint pos(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    // If the menu did not block, the timer is still pending here; waiting for it keeps the locals
    // it captured by reference alive until it has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 30000));
    return seen;
}

} // namespace

TEST(QLineEditTermTest, ToolTipTellsTheArrowFromTheTextField)
{
    TermBox box(nullptr);
    box.setEditable(true);
    box.resize(300, 26);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The cases are measured from this width w: x = w - 20 is still the text field and x = w - 19
    // already the arrow, so the arrow takes the last 19 pixels. Points beyond either edge count as
    // the nearer part.
    const int width = box.contentsRect().width();
    const QString field = QString::fromUtf8("Escribe aquí la palabra a buscar");
    const QString arrow = QString::fromUtf8("Mostrar histórico de búsquedas");
    const struct {
        int x;
        const QString& tip;
    } cases[] = {
        { 0, field }, { 5, field }, { width - 20, field }, { width - 19, arrow }, { width - 1, arrow },
        { width + 50, arrow }, { -40, field },
    };
    // The box is shared, so the last case, x = -40 after three arrow cases, also shows that the
    // tip changes back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const QPoint local(c.x, 10);
        // The real pointer is moved to the same point the event carries, so the two positions
        // agree.
        QCursor::setPos(box.mapToGlobal(local));
        QHelpEvent help(QEvent::ToolTip, local, box.mapToGlobal(local));
        box.event(&help);
        EXPECT_EQ(box.toolTip(), c.tip);
    }
    EXPECT_FALSE(box.event(nullptr));
}

TEST(QLineEditTermTest, HugeAndEmptyTextsAndHistoryKeys)
{
    QLineEditTerm box(nullptr);
    box.setEditable(true);
    box.setDuplicatesEnabled(false);
    box.resize(200, 26);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QString huge(1 << 20, QChar(0x00e9));
    // A null string, 1,048,576 accented letters and a plain word; each is both shown and added
    // before the keys walk the history.
    for (const QString& text : { QString(), huge, QString("casa") }) {
        box.setEditText(text);
        box.addItem(text);
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClick(&box, Qt::Key_Up);
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_PageUp);
        QTest::keyClick(&box, Qt::Key_PageDown);
        QHelpEvent help(QEvent::ToolTip, QPoint(150, 10), box.mapToGlobal(QPoint(150, 10)));
        QApplication::sendEvent(&box, &help);
        box.repaint();
    }
    // One entry for each of the three texts, the empty one included; the key presses must add
    // none.
    EXPECT_EQ(box.count(), 3);
}

// The keyboard coming back selects the word shown, so that the next word
// typed replaces it; but keys typed before the window's activation arrived
// are the user's, and stay.
TEST(QLineEditTermTest, TheKeyboardComingBackSelectsTheWordUnlessTheUserTypedIt)
{
    struct Row {
        const char* name;
        bool typed;
        Qt::FocusReason reason;
        QString selected;
    };
    // A modified text is spared only when the window is activated: the same text is selected again
    // after a dialog closes. A click selects nothing.
    const Row rows[] = {
        { "a dialog closed", false, Qt::OtherFocusReason, "casa" },
        { "the window activated", false, Qt::ActiveWindowFocusReason, "casa" },
        { "a click", false, Qt::MouseFocusReason, "" },
        { "the window activated after a key", true, Qt::ActiveWindowFocusReason, "" },
        { "a dialog closed after a key", true, Qt::OtherFocusReason, "casa" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TermBox box(nullptr);
        box.setEditable(true);
        box.setEditText(QStringLiteral("casa"));
        // Stands in for a typed key. It has to follow setEditText, which clears the modified flag.
        if (row.typed)
            box.lineEdit()->setModified(true);
        // Starts from no selection, so whatever is selected afterwards comes from the focus event.
        box.lineEdit()->deselect();
        QFocusEvent focusIn(QEvent::FocusIn, row.reason);
        box.event(&focusIn);
        EXPECT_EQ(box.lineEdit()->selectedText(), row.selected);
    }
}

TEST(QCustomLineEditTest, ContextMenuOffersOnlyCopyAndPaste)
{
    const struct {
        QLineEdit::EchoMode mode;
        bool copyEnabled;
    } cases[] = { { QLineEdit::Normal, true }, { QLineEdit::Password, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        QCustomLineEdit edit(nullptr);
        edit.setEchoMode(c.mode);
        edit.setText("usuario@example.org");
        // Copy needs a selection to be enabled, so in the password case only the echo mode can
        // account for it being disabled.
        edit.selectAll();
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        QList<bool> enabled;
        EXPECT_EQ(contextMenuActions(&edit, &enabled), (QStringList{ "Copy", "Paste" }));
        // Stops the test before at(0) could read an empty list.
        ASSERT_EQ(enabled.size(), 2);
        EXPECT_EQ(enabled.at(0), c.copyEnabled);
    }
}

TEST(QCustomTextEditTest, SelectionsAnnounceTheirText)
{
    const QString huge = QString("traducir ").repeated(100000);
    const struct {
        QString text;
        int start;
        int length;
        QStringList emitted;
    } cases[] = {
        { "hola mundo", 0, 4, { "hola" } },
        { "hola mundo", 5, 5, { "mundo" } },
        { "hola mundo", 3, 0, {} },
        { "", 0, 0, {} },
        { huge, 0, huge.size(), { huge } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        QCustomTextEdit edit(nullptr);
        edit.setPlainText(c.text);
        // Attached after the text is set, so only signals from the selection are counted;
        // comparing whole lists also catches a repeated signal.
        QSignalSpy spy(&edit, &QCustomTextEdit::signalDoSearch);
        QTextCursor cursor(edit.document());
        cursor.setPosition(c.start);
        // Keeping the anchor turns the move into a selection: start 5 and length 5 select "mundo",
        // while length 0 selects nothing and must emit nothing.
        cursor.setPosition(c.start + c.length, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        QStringList emitted;
        for (const QList<QVariant>& args : spy)
            emitted << args.at(0).toString();
        EXPECT_EQ(emitted, c.emitted);
    }

    // Double clicks reach the text edit: the word under the mouse is selected.
    QCustomTextEdit edit(nullptr);
    edit.setPlainText("palabra");
    edit.resize(200, 80);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy spy(&edit, &QCustomTextEdit::signalDoSearch);
    // The caret rectangle at position 0 lies at the left edge of the word, so ten pixels to the
    // right lands on it. The point is in viewport coordinates, hence the click goes to the
    // viewport.
    const QPoint onWord = edit.cursorRect(QTextCursor(edit.document())).center() + QPoint(10, 0);
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, onWord);
    EXPECT_EQ(edit.textCursor().selectedText(), QString("palabra"));
    // A double click may announce more than one selection, so only the last is compared, once
    // there is known to be one.
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toString(), QString("palabra"));
}

TEST(QButtonFlickrTest, SelectedAndUnselectedLookAndCursors)
{
    const struct {
        bool selected;
        const char* colour;
        bool underline;
        Qt::CursorShape onEnter;
    } cases[] = {
        { true, "color: #666666", false, Qt::ArrowCursor },
        { false, "color:#384a94", true, Qt::PointingHandCursor },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        QButtonFlickr button("3", 2);
        EXPECT_EQ(button.index(), 2);
        EXPECT_EQ(button.text(), QString("3"));
        EXPECT_EQ(button.parent(), nullptr);
        EXPECT_FALSE(button.isSelected());
        // A shape that neither state uses, so it shows whether setSelected touched the cursor.
        button.setCursor(Qt::WaitCursor);
        // The button starts unselected, so the second case sets the state it already has and must
        // still show the link colour and underline.
        button.setSelected(c.selected);
        EXPECT_EQ(button.isSelected(), c.selected);
        EXPECT_TRUE(button.styleSheet().contains(c.colour));
        EXPECT_EQ(button.styleSheet().contains("text-decoration:underline"), c.underline);
        // Selecting sets the arrow; unselecting leaves the cursor alone.
        EXPECT_EQ(button.cursor().shape(), c.selected ? Qt::ArrowCursor : Qt::WaitCursor);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&button, &enter);
        EXPECT_EQ(button.cursor().shape(), c.onEnter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        // Leaving gives the arrow in both states; the wait cursor set earlier does not come back.
        EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    }
}
