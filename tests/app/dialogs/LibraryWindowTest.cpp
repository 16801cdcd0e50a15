#include <QBuffer>
#include <QCheckBox>
#include <QSet>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "ContentCoverArt.h"
#include "CoverImageStandIn.h"
#include "DialogTestSupport.h"
#include "LibraryDialogsSupport.h"
#include "dialogs/ContentWidget.h"
#include "dialogs/ContentsView.h"
#include "dialogs/LibraryWindow.h"
#include "dialogs/ShelfArea.h"
#include "offline/ManagerOffline.h"
#include "services/Analytics.h"
#include "services/ContentImages.h"
#include "core/SystemUtils.h"

namespace {

// One content of a made-up answer.
struct FakeContent {
    // Also the number looked for in cover addresses, as in images/200/enabled.png.
    QString serviceId;
    QString name;
    bool active;
    QString imageBase;  // imageProductUrl
};

// One item of the answer. The arg calls fill the markers in steps: %1 and %2 together, then %3
// with the order, then %4 and %5. Values go in unescaped, so a name or address must already be
// valid XML text, and must hold no percent marker that a later step would fill.
QString contentItem(const FakeContent& content, int order)
{
    return QStringLiteral(
               "<item xsi:type=\"ns1:Content\"><serviceId xsi:type=\"xsd:string\">%1</serviceId>"
               "<productName xsi:type=\"xsd:string\">%2</productName><sortOrder xsi:type=\"xsd:string\">%3</sortOrder>"
               "<active xsi:type=\"xsd:boolean\">%4</active><description xsi:type=\"xsd:string\">Acerca de %2</description>"
               "<imageProductUrl xsi:type=\"xsd:string\">%5</imageProductUrl></item>")
        .arg(content.serviceId, content.name)
        .arg(order)
        .arg(content.active ? "true" : "false", content.imageBase);
}

// The GetContents answer with these contents, in the stand-in's fixture
// form.
QByteArray contentsAnswer(const QList<FakeContent>& contents)
{
    QString items;
    for (int i = 0; i < contents.size(); ++i)
        items += contentItem(contents.at(i), i);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"{{namespace}}\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
               "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>"
               "<ns1:getContentsResponse><return xsi:type=\"ns1:ContentsResponse\"><standardResponse "
               "xsi:type=\"ns1:StandardResponse\"><sessionToken xsi:type=\"xsd:string\">{{sessionToken}}</sessionToken>"
               "<outputCode xsi:type=\"xsd:int\">{{outputCode}}</outputCode><errorMsg "
               "xsi:type=\"xsd:string\">{{errorMsg}}</errorMsg></standardResponse><results "
               "SOAP-ENC:arrayType=\"ns1:Content[%1]\" xsi:type=\"SOAP-ENC:Array\">%2</results></return>"
               "</ns1:getContentsResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n")
        .arg(contents.size())
        .arg(items)
        .toUtf8();
}

// Contents with ids from 200 and names from 1, where each third one is inactive: four of them are
// 200, 201, 202 and 203 with the flags true, true, false, true. A given imageBase must hold one
// %1, which becomes the id; without it the contents have no cover address.
QList<FakeContent> numbered(int count, const QString& imageBase = QString())
{
    QList<FakeContent> list;
    for (int i = 0; i < count; ++i)
        list.append({QString::number(200 + i), QStringLiteral("Diccionario %1").arg(i + 1), i % 3 != 2,
                     imageBase.isEmpty() ? QString() : imageBase.arg(200 + i)});
    return list;
}

// Adds to the base fixture a service answer that each test can replace, and helpers that read the
// shelf through its widgets.
class LibraryWindowTest : public LibraryDialogsTest
{
protected:
    // The order matters: the dictionary folder is put in the environment before the base class
    // starts up, and the fixture folder can be set only after it, since the base creates
    // webService there.
    void SetUp() override
    {
        ASSERT_TRUE(fixtures.isValid());
        ASSERT_TRUE(noDictionaries.isValid());
        qputenv("ZELTO_DICTIONARY_FOLDER", noDictionaries.path().toUtf8());
        LibraryDialogsTest::SetUp();
        // The fixtures of this test first, the stand-in's own after them.
        webService->setFixtureFolder(fixtures.path());
        useContents(numbered(4));
        // The offline manager lives as long as the process, so a test that ended early in offline
        // mode would otherwise pass it on to the next one.
        ManagerOffline::instance()->setOfflineMode(false);
    }

    // Replaces the answer to later getContents requests. Opening for writing empties the old file,
    // and the new text is complete on disk once the QFile goes out of scope. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void useContents(const QList<FakeContent>& contents)
    {
        QFile file(QDir(fixtures.path()).filePath("getContents.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contentsAnswer(contents));
    }

    // Asks the web service for the list as the main window does after a
    // log-in, so that the client keeps it as its last answer.
    bool fetchContents()
    {
        // The lambda holds a reference to this local, so the connection is cut before the method
        // returns; a later answer would otherwise write to a variable that is gone. A negative
        // request number counts as failure without waiting.
        bool answered = false;
        QMetaObject::Connection connection = QObject::connect(
            ServerInterface::instance(), &ServerInterface::getContentsReceived,
            [&](const ServerInterface::ControlData&) { answered = true; });
        const int number = ServerInterface::instance()->getContents(Language::Spanish, false);
        const bool ok = number >= 0 && waitUntil([&] { return answered; }, 30000);
        QObject::disconnect(connection);
        return ok;
    }

    // The contents as the answer to the window's own request would bring
    // them (the answer it asked for when opening is then ignored).
    static ServerInterface::Contents asContents(const QList<FakeContent>& fakes)
    {
        // Sets no cover addresses or keys, so shelves filled this way show plain cards and depend
        // on no pictures.
        ServerInterface::Contents contents;
        for (const FakeContent& fake : fakes) {
            ServerInterface::Content content;
            content.serviceId = fake.serviceId;
            content.productName = fake.name;
            content.active = fake.active;
            content.description = QStringLiteral("Acerca de ") + fake.name;
            contents.append(content);
        }
        return contents;
    }

    // Fills the shelf without the service. The slot is called first so that the window takes the
    // emitted reply as the answer to a request of its own; without that step a window already
    // loaded ignores it. Both run in the calling thread, and the callers read the shelf right
    // after.
    static void fill(LibraryWindow& window, const ServerInterface::Contents& contents)
    {
        QMetaObject::invokeMethod(&window, "slotBeginGetContents");
        ServerInterface::ControlData reply(ServerInterface::GetContents);
        reply.contents = contents;
        emit ServerInterface::instance()->getContentsReceived(reply);
    }

    // Widgets are found by object name, so a widget renamed in the dialog gives null here and in
    // the other lookups.
    static ContentsView* view(QWidget& window) { return window.findChild<ContentsView*>("contentsView"); }
    static QCheckBox* selectAll(QWidget& window) { return window.findChild<QCheckBox*>("checkBoxSwitchLibrary"); }

    // Service ids in shelf order, the value to compare after a drag or a removal.
    static QStringList order(QWidget& window)
    {
        QStringList ids;
        for (const ContentCover& cover : view(window)->getCovers())
            ids << cover.serviceId;
        return ids;
    }

    // Read from the cover widgets and not from the contents, so it shows what the user sees, in
    // shelf order.
    static QList<bool> flags(QWidget& window)
    {
        QList<bool> list;
        for (const ContentCover& cover : view(window)->getCovers())
            list << cover.widget->isActive();
        return list;
    }

    // Tests click this box rather than set the flag, so that the signals of a real click run too.
    static QCheckBox* coverBox(const ContentCover& cover)
    {
        return cover.widget->findChild<QCheckBox*>("checkBoxActive");
    }

    // A left drag on the shelf from the centre of cover `from` to a point of
    // the shelf, the pointer moved as a user would.
    static void dragCover(ContentsView* shelfView, int from, const QPoint& toOnShelf)
    {
        // Positions are given in the shelf's coordinates, but the events go to the view. Each
        // point therefore passes through global coordinates, which keeps it right when the shelf
        // is scrolled or offset inside the view. The real cursor is moved as well, so that code
        // asking for its position gets the same point as the event.
        ShelfArea* shelf = shelfView->shelfArea();
        const QPoint start = shelfView->getCovers().at(from).widget->geometry().center();
        auto send = [&](QEvent::Type type, const QPoint& onShelf, Qt::MouseButtons buttons, Qt::MouseButton button) {
            const QPoint global = shelf->mapToGlobal(onShelf);
            QCursor::setPos(global);
            const QPoint local = shelfView->mapFromGlobal(global);
            QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
            QApplication::sendEvent(shelfView, &event);
        };
        // Button and buttons follow Qt's rules for mouse events: the press names the left button
        // and holds it, moves hold it but name none, and the release names it with nothing held
        // any more.
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Four moves, so that the drag passes over points in between. Dividing by four may round,
        // so the last move uses the target itself and not the sum of the steps.
        const QPoint step = (toOnShelf - start) / 4;
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, i == 4 ? toOnShelf : start + step * i, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonRelease, toOnShelf, Qt::NoButton, Qt::LeftButton);
    }

    // Centre of a cell in shelf coordinates, counted row by row: with 4 columns, index 5 is column
    // 1 of row 1. It depends on the current column count, so the view must have its final size
    // before this is called.
    static QPoint cellCentre(ContentsView* shelfView, int index)
    {
        const int cols = shelfView->columnCount();
        return QPoint(ContentsView::GridLeftMargin + (index % cols) * ContentsView::CellWidth + ContentsView::CellWidth / 2,
                      (index / cols) * ContentsView::CellHeight + ContentsView::CellHeight / 2);
    }

    // Callers compare two results and never one with a fixed number, because the queue belongs to
    // the process and may still hold events of earlier tests.
    static int queued(const QString& name)
    {
        int count = 0;
        for (const Analytics::Item& item : Analytics::instance()->pending())
            count += item.name == name;
        return count;
    }

    // Deleted with the fixture object, after TearDown has stopped the server that reads from it.
    QTemporaryDir fixtures;
    QTemporaryDir noDictionaries;
};

} // namespace

TEST_F(LibraryWindowTest, OpensOnTheClientsLastListAndIgnoresTheAnswerItAskedFor)
{
    // The client fetches four contents before the service's file is cut to two, so the length of
    // the shelf tells which of the two lists the window used.
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(fetchContents());
    // The service's list changes before the window opens.
    useContents(numbered(2));
    // Drops the log-in and the first fetch from the record, so that the count below holds only
    // what the window sends.
    server.clearRequests();
    dialogtest::MessageCloser closer;
    // Connected before the window exists, so the answer to the request sent on opening cannot slip
    // past it.
    QSignalSpy answers(ServerInterface::instance(), &ServerInterface::getContentsReceived);
    LibraryWindow window;
    // The window switcher names it after the dialog.
    EXPECT_EQ(window.windowTitle(), QString("Biblioteca"));
    // No events have been processed since the constructor, so the shelf must have been filled
    // inside it and not by an answer.
    EXPECT_TRUE(window.isLoaded());
    EXPECT_EQ(order(window), (QStringList{"200", "201", "202", "203"}));
    EXPECT_EQ(flags(window), (QList<bool>{true, true, false, true}));
    EXPECT_FALSE(selectAll(window)->isChecked());
    // Names and numbers.
    const QList<ContentCover>& covers = view(window)->getCovers();
    EXPECT_EQ(covers.at(0).widget->getName(), QString("Diccionario 1"));
    EXPECT_EQ(covers.at(3).numberLabel->text(), QString("4"));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(view(window)->shelfArea()->isNormal());

    // The request sent on opening is answered; the shelf stays.
    ASSERT_TRUE(!answers.isEmpty() || answers.wait(30000));
    EXPECT_EQ(soapCalls("getContents").size(), 1);
    EXPECT_EQ(order(window), (QStringList{"200", "201", "202", "203"}));
    EXPECT_TRUE(closer.types.isEmpty());
}

// Filled from the client's last list, the window still goes when the answer
// to its own request says that the service no longer takes the password
// (the main window tells why), and no log-in goes out without a user.
TEST_F(LibraryWindowTest, OpenedOnTheLastListItClosesWhenThePasswordIsRefused)
{
    // The last list is fetched while the session is valid. Only then are the sessions expired and
    // the password changed on the service's side, so the refusal meets the window's own request.
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(fetchContents());
    webService->expireAllSessions();
    webService->setAccount(QStringLiteral("ana@example.org"), QStringLiteral("changed elsewhere"));
    server.clearRequests();
    dialogtest::MessageCloser closer;
    LibraryWindow window;
    EXPECT_TRUE(window.isLoaded());
    // The action does nothing, so the result is true only if the window closes by itself; after
    // the time limit execWith ends it with -1 and gives false.
    EXPECT_TRUE(dialogtest::execWith(window, [] {}));
    EXPECT_TRUE(closer.types.isEmpty());
    // The contents are asked for once and one log-in is tried, with no second round of either
    // after the refusal.
    EXPECT_EQ(soapCalls("getContents").size(), 1);
    EXPECT_EQ(soapCalls("loginDesktop").size(), 1);
    EXPECT_TRUE(soapCalls("updateContents").isEmpty());
}

// The busy shelf shows the waiting wheel small, whatever size the picture
// is drawn at for the results view.
TEST_F(LibraryWindowTest, TheBusyShelfShowsTheWaitingWheelSmall)
{
    // Declared before the shelf, which is its child. Locals are destroyed in reverse order, so the
    // shelf goes first and leaves its parent; the other order would delete it twice.
    QWidget area;
    area.resize(500, 400);
    ShelfArea shelf(&area, &area);
    ASSERT_FALSE(shelf.isNormal());
    QLabel* wheel = shelf.loadingLabel();
    ASSERT_TRUE(wheel && wheel->movie());
    EXPECT_EQ(wheel->size(), QSize(64, 64));
    EXPECT_EQ(wheel->movie()->currentImage().size(), QSize(64, 64));
}

// The three rows fit 5000 ms plus 600 ms for each content of the last list: 10 contents give 5000
// + 6000 = 11000, and 500 give 5000 + 300000 = 305000.
TEST_F(LibraryWindowTest, TheTimeOutGrowsWithTheLastList)
{
    struct Row {
        int count;
        int timeout;
    };
    ASSERT_TRUE(logIn());
    for (const Row& row : {Row{0, 5000}, Row{10, 11000}, Row{500, 305000}}) {
        SCOPED_TRACE(row.count);
        useContents(numbered(row.count));
        // The time-out is worked out from the answer the client keeps, so changing the service's
        // file alone would leave it as it was.
        ASSERT_TRUE(fetchContents());
        EXPECT_EQ(LibraryWindow::getContentsTimeout(), row.timeout);
    }
}

TEST_F(LibraryWindowTest, EmptyAndLargeShelves)
{
    ASSERT_TRUE(logIn());
    useContents({});
    ASSERT_TRUE(fetchContents());
    {
        LibraryWindow window;
        // Nothing kept: the window's own request fills the shelf.
        ASSERT_TRUE(waitUntil([&] { return window.isLoaded(); }));
        EXPECT_TRUE(view(window)->getCovers().isEmpty());
        // Every one of none is active.
        EXPECT_TRUE(selectAll(window)->isChecked());
        EXPECT_FALSE(window.isContentsChanged());
        // Shown first, since a window that was never shown would pass the check below without Save
        // having closed it.
        window.show();
        window.findChild<QPushButton*>("pushButtonSave")->click();
        EXPECT_FALSE(window.isVisible());
    }

    LibraryWindow window;
    // Goes round the service, so this half tests the size of the shelf and not the transfer of a
    // long answer.
    fill(window, asContents(numbered(500)));
    window.resize(500, 620);
    window.show();
    ContentsView* shelf = view(window);
    ASSERT_EQ(shelf->getCovers().size(), 500);
    EXPECT_EQ(shelf->getCovers().at(499).numberLabel->text(), QString("500"));
    EXPECT_GE(shelf->shelfArea()->height(), shelf->rowCount() * ContentsView::CellHeight);
    // Only direct children are counted: these are the number labels, one for each cover, while the
    // labels inside the cover widgets are left out.
    EXPECT_EQ(shelf->shelfArea()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 500);
}

TEST_F(LibraryWindowTest, GridGeometry)
{
    LibraryWindow window;
    fill(window, asContents(numbered(7)));
    window.show();
    ContentsView* shelf = view(window);
    struct Row {
        int width;
        int columns;
    };
    // With the margin of 10 and the cell width of 102 used below, 214 is exactly two columns (10 +
    // 2 * 102), and 470 holds four because a fifth would need 520. The widths 100 and 10 have no
    // room for a whole cell, yet the count stays at 1, as code that divides by the number of
    // columns needs.
    for (const Row& row : {Row{470, 4}, Row{100, 1}, Row{10, 1}, Row{214, 2}}) {
        SCOPED_TRACE(row.width);
        shelf->scroller()->setFixedWidth(row.width);
        shelf->scroller()->resize(row.width, shelf->scroller()->height());
        // Only the scroller inside has changed, not the view, so a resize event is sent by hand to
        // have the grid laid out again.
        QResizeEvent resize(shelf->size(), shelf->size());
        QApplication::sendEvent(shelf, &resize);
        EXPECT_EQ(shelf->columnCount(), row.columns);
        if (row.width == 470) {
            // xOffset 23: the first 86-pixel cover at 23 + 8.
            EXPECT_EQ(shelf->getCovers().first().widget->x(), 31);
            // Seven covers in four columns fill one row and part of a second, and two rows of 154
            // pixels give the 308 below.
            EXPECT_EQ(shelf->rowCount(), 2);
            EXPECT_GE(shelf->shelfArea()->height(), 308);
            // The margin belongs to no cell: x = 9 is still outside, x = 10 is the first pixel of
            // the first column.
            EXPECT_EQ(shelf->indexAt(QPoint(9, 10)), -1);
            EXPECT_EQ(shelf->indexAt(QPoint(10, 10)), 0);
            // Index 7 would be the eighth cover: none.
            EXPECT_EQ(shelf->indexAt(QPoint(10 + 102 * 3, 154)), -1);
            // Column 2 of row 1 in a grid of four columns: 1 * 4 + 2 = 6, the last of the seven
            // covers. y = 154 is the first pixel of the second row.
            EXPECT_EQ(shelf->indexAt(QPoint(10 + 102 * 2, 154)), 6);
            // Right of the fourth column but still inside the scroller. Plain arithmetic would
            // give 0 * 4 + 4 = 4, the first cover of the next row, so the column has to be checked
            // on its own.
            EXPECT_EQ(shelf->indexAt(QPoint(10 + 102 * 4, 10)), -1);
        }
    }
}

TEST_F(LibraryWindowTest, EnablingAndDisablingFollowSelectAll)
{
    LibraryWindow window;
    fill(window, asContents(numbered(3)));  // the third is inactive
    window.show();
    const QList<ContentCover>& covers = view(window)->getCovers();
    EXPECT_FALSE(selectAll(window)->isChecked());

    const int enabledEvents = queued("UI.Library.ContentEnabled");
    // The only inactive cover is switched on. With all three active, the select-all box must tick
    // itself.
    coverBox(covers.at(2))->click();
    EXPECT_TRUE(selectAll(window)->isChecked());
    EXPECT_EQ(queued("UI.Library.ContentEnabled"), enabledEvents + 1);
    coverBox(covers.at(0))->click();
    EXPECT_FALSE(selectAll(window)->isChecked());
    // The tooltip names what the next click would do, so a cover just switched off offers to be
    // activated.
    EXPECT_EQ(coverBox(covers.at(0))->toolTip(), QString("Activar diccionario"));

    // "Seleccionar todo" ticks every cover, unticking it unticks them all;
    // neither is an analytics event nor a request.
    const int pending = Analytics::instance()->pending().size();
    // The box is clear at this point because cover 0 was switched off above, so the first click
    // selects and the second one clears.
    selectAll(window)->click();
    EXPECT_EQ(flags(window), (QList<bool>{true, true, true}));
    selectAll(window)->click();
    EXPECT_EQ(flags(window), (QList<bool>{false, false, false}));
    EXPECT_EQ(Analytics::instance()->pending().size(), pending);
    // All three are off now, while the list was opened with true, true, false.
    EXPECT_TRUE(window.isContentsChanged());
}

TEST_F(LibraryWindowTest, TheNewOrderAndFlagsAreSavedAndReadBack)
{
    ASSERT_TRUE(logIn());
    useContents(numbered(4));
    ASSERT_TRUE(fetchContents());
    // Set before the window opens, so that saving has a known interface language to record for the
    // contents.
    Settings::instance()->setLanguage(Language::English);
    server.clearRequests();
    {
        LibraryWindow window;
        window.resize(500, 620);
        window.show();
        // Lets the pending layout and show events run; the drag below starts from the real
        // position of the cover.
        QCoreApplication::processEvents();
        ContentsView* shelf = view(window);
        // The first cover dropped on the third cell; the last one disabled.
        const int moved = queued("UI.Library.ContentMoved");
        // Cover 200 leaves index 0, 201 and 202 move up one place each, and 200 lands at index 2,
        // while 203 stays.
        dragCover(shelf, 0, cellCentre(shelf, 2));
        EXPECT_EQ(order(window), (QStringList{"201", "202", "200", "203"}));
        EXPECT_EQ(queued("UI.Library.ContentMoved"), moved + 1);
        coverBox(shelf->getCovers().at(3))->click();
        EXPECT_TRUE(window.isContentsChanged());

        // Saving waits for the service, so the click is made inside the dialog's event loop. The
        // checks in the action run straight after it, before the loop can go on to handle the
        // answer.
        bool ended = dialogtest::execWith(window, [&] {
            window.findChild<QPushButton*>("pushButtonSave")->click();
            // No reorder while the answer is awaited: the window is off.
            EXPECT_FALSE(window.isEnabled());
            EXPECT_FALSE(shelf->shelfArea()->isNormal());
        });
        EXPECT_TRUE(ended);
    }
    const QList<RecordedRequest> updates = soapCalls("updateContents");
    ASSERT_EQ(updates.size(), 1);
    const QString body = QString::fromUtf8(updates.first().body);
    // Each id is searched as the whole text of an element, so it cannot match inside a longer
    // number. A missing id gives -1, and the chain of comparisons below then fails, since it asks
    // for a first position of at least 0 and rising ones after it.
    const int first = body.indexOf(">201<");
    const int second = body.indexOf(">202<");
    const int third = body.indexOf(">200<");
    const int fourth = body.indexOf(">203<");
    EXPECT_TRUE(first >= 0 && first < second && second < third && third < fourth) << body.toStdString();
    // The stored content language is the interface language, on disk too.
    reloadSettings();
    EXPECT_EQ(Settings::instance()->languageContents(), static_cast<int>(Language::English));
}

TEST_F(LibraryWindowTest, SavingWithoutChangesSendsNothing)
{
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(fetchContents());
    server.clearRequests();
    LibraryWindow window;
    window.show();
    // Out and back: no change.
    coverBox(view(window)->getCovers().at(1))->click();
    coverBox(view(window)->getCovers().at(1))->click();
    // The state is compared with the list as it was opened. A flag that merely noted a click would
    // still be set after the second one.
    EXPECT_FALSE(window.isContentsChanged());
    window.findChild<QPushButton*>("pushButtonSave")->click();
    EXPECT_FALSE(window.isVisible());
    // The condition is never met, so this is a plain wait of 200 ms and its result is not used. It
    // gives a request sent by mistake time to reach the server before the record is read.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(soapCalls("updateContents").isEmpty());
}

TEST_F(LibraryWindowTest, ADragOutOfTheGridPutsTheOrderBack)
{
    LibraryWindow window;
    fill(window, asContents(numbered(4)));
    window.resize(500, 620);
    window.show();
    QCoreApplication::processEvents();
    ContentsView* shelf = view(window);
    const int moved = queued("UI.Library.ContentMoved");
    // Left of the grid's margin.
    dragCover(shelf, 1, QPoint(4, 40));
    EXPECT_EQ(order(window), (QStringList{"200", "201", "202", "203"}));
    EXPECT_EQ(queued("UI.Library.ContentMoved"), moved);
    EXPECT_FALSE(shelf->isDragging());
    // The dropped cover glides back into its cell.
    const QPoint home = shelf->getCovers().at(1).widget->pos();
    // Top of the 123-pixel picture centred in a cell of the first row, plus 2. With cells 154
    // high, 31 / 2 rounds down to 15 and gives 17.
    const int cellY = (ContentsView::CellHeight - 123) / 2 + 2;
    EXPECT_TRUE(waitUntil([&] { return shelf->getCovers().at(1).widget->y() == cellY; }, 30000));
    EXPECT_NE(shelf->getCovers().at(1).widget->pos(), home);
    // A press outside every cover starts nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shelf, &press);
    EXPECT_FALSE(shelf->isDragging());
}

TEST_F(LibraryWindowTest, AFailedUpdateIsToldAndStillRecordsTheContentLanguage)
{
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(fetchContents());
    Settings::instance()->setLanguage(Language::Italian);
    // The service still answers, but with a failure code, so this is the path of a refused update
    // and not of a lost connection.
    webService->setOutputCode(QStringLiteral("updateContents"), -1);
    dialogtest::MessageCloser closer;
    LibraryWindow window;
    window.show();
    // One of the four contents is inactive, so selecting all is a real change; without one Save
    // would send nothing and no failure could follow.
    selectAll(window)->click();
    EXPECT_TRUE(dialogtest::execWith(window, [&] { window.findChild<QPushButton*>("pushButtonSave")->click(); }));
    // Compares the whole list, so a second message would fail the test as well as a missing one.
    EXPECT_EQ(closer.types, QList<int>{MessageWindow::ErrorPlatform});
    EXPECT_EQ(Settings::instance()->languageContents(), static_cast<int>(Language::Italian));
}

// The window asks for its covers at the size its shelf shows them, so that
// they are decoded and kept no larger.
TEST_F(LibraryWindowTest, CoversAreAskedForAtTheSizeTheShelfShowsThem)
{
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(fetchContents());
    LibraryWindow window;
    ASSERT_FALSE(view(window)->getCovers().isEmpty());
    const auto* image = view(window)->getCovers().first().widget->findChild<QLabel*>("labelImage");
    ASSERT_TRUE(image);
    EXPECT_EQ(QSize(84, 123), image->size());
    // The label is measured in logical pixels and the client's size in device pixels: at a ratio
    // of 2, 84 by 123 becomes 168 by 246.
    EXPECT_EQ(image->size() * window.devicePixelRatioF(), ServerInterface::instance()->coverSize());
}

TEST_F(LibraryWindowTest, OfflineTheShelfComesFromTheOfflineAnswer)
{
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(fetchContents());
    // Switched after the log-in and the fetch, which need the service, and before the window,
    // which picks its source when it opens.
    ManagerOffline::instance()->setOfflineMode(true);
    server.clearRequests();
    LibraryWindow window;
    // One empty content, not the last online list.
    ASSERT_EQ(view(window)->getCovers().size(), 1);
    EXPECT_EQ(view(window)->getCovers().first().serviceId, QString());
    EXPECT_TRUE(soapCalls("getContents").isEmpty());
    // Not reached if the ASSERT above fails; SetUp of the next test in this class then brings the
    // mode back.
    ManagerOffline::instance()->setOfflineMode(false);
}

TEST_F(LibraryWindowTest, NoListInTimeIsAConnectionError)
{
    // Nothing kept and no answer: the window waits 5 s, then says so.
    server.setDefaultBehaviour([] {
        Behaviour silent;
        silent.action = Behaviour::Silence;
        return silent;
    }());
    // The client may still keep a list from an earlier test, and the window would open on that
    // without waiting for anything.
    ServerInterface::instance()->clearLastContentsData();
    dialogtest::MessageCloser closer;
    LibraryWindow window;
    EXPECT_FALSE(window.isLoaded());
    // The limit of 30 s lies well above the window's own 5 s, so a true result means that the
    // window gave up by itself.
    EXPECT_TRUE(dialogtest::execWith(window, [] {}, 30000));
    // value gives 0 for an empty list where at would stop the program, so a missing message ends
    // as a failed comparison.
    EXPECT_EQ(closer.types.value(0), static_cast<int>(MessageWindow::ErrorConnexion));
}

TEST_F(LibraryWindowTest, CoversShowTheCachedImageOrAPlainCard)
{
    ASSERT_TRUE(logIn());
    // Built by hand because asContents sets no cover keys, and this test is about finding pictures
    // by them.
    ServerInterface::Contents contents;
    for (const FakeContent& fake : numbered(3)) {
        ServerInterface::Content content;
        content.serviceId = fake.serviceId;
        content.productName = fake.name;
        content.active = true;
        content.description = QStringLiteral("Acerca de ") + fake.name;
        const QString prefix = QStringLiteral("http://covers.zelto.test/images/%1/").arg(fake.serviceId);
        content.enabledCoverUrl = content.enabledCoverKey = prefix + "enabled.png";
        content.disabledCoverUrl = content.disabledCoverKey = prefix + "disabled.png";
        contents.append(content);
    }
    // Cover 200 has its image; 201's download broke (a null image); 202 has
    // none yet.
    QImage image(84, 123, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    // Cached before the window is created, so that these covers find their entries as the shelf is
    // filled. The null image on the next line is an entry too, but one with no picture to show.
    ContentImages::instance()->insert(contents.at(0).enabledCoverKey, image);
    ContentImages::instance()->insert(contents.at(1).enabledCoverKey, QImage());

    LibraryWindow window;
    window.slotEndGetContentsFast(contents);  // already loaded: ignored
    ServerInterface* client = ServerInterface::instance();
    ServerInterface::ControlData reply(ServerInterface::GetContents);
    reply.contents = contents;
    // Stand for the window's own request being answered.
    QMetaObject::invokeMethod(&window, "slotBeginGetContents");
    // The reply carries the cover keys prepared above, which are looked up in the cache while the
    // covers are made.
    emit client->getContentsReceived(reply);
    const QList<ContentCover>& covers = view(window)->getCovers();
    ASSERT_EQ(covers.size(), 3);
    EXPECT_TRUE(covers.at(0).widget->showsDownloadedImage());
    EXPECT_TRUE(covers.at(0).widget->shownText().isEmpty());
    EXPECT_FALSE(covers.at(1).widget->showsDownloadedImage());
    EXPECT_EQ(covers.at(1).widget->shownText(), QString("Diccionario 2"));
    EXPECT_FALSE(covers.at(2).widget->showsDownloadedImage());
    // A missing cover is not marked as known: it can still arrive.
    EXPECT_FALSE(ContentImages::instance()->contains(contents.at(2).enabledCoverKey));

    // It arrives.
    ContentImages::instance()->insert(contents.at(2).enabledCoverKey, image);
    // Stands for the client's news of a finished download: the widget already on the shelf must
    // change from the plain card to the picture without a new list.
    emit client->signalSingleCoverFrontReceived(contents.at(2).enabledCoverKey, image);
    EXPECT_TRUE(covers.at(2).widget->showsDownloadedImage());
    EXPECT_TRUE(covers.at(2).widget->shownText().isEmpty());

    // Addresses that match no cover, or have no number, change nothing.
    ContentImages::instance()->insert(QStringLiteral("http://covers.zelto.test/images/999/enabled.png"), image);
    // In turn: a number no cover has, a number part that is not numeric, a folder other than
    // images, and an address that ends at the number. Two of them contain 201, the cover watched
    // here, so a loose search for the id would be caught.
    for (const char* url : {"http://covers.zelto.test/images/999/enabled.png", "http://covers.zelto.test/images/x1/enabled.png",
                            "http://covers.zelto.test/pictures/201/enabled.png", "http://covers.zelto.test/images/201"}) {
        emit client->signalSingleCoverFrontReceived(QString::fromLatin1(url), image);
        EXPECT_FALSE(covers.at(1).widget->showsDownloadedImage()) << url;
    }

    // The back shows the description on the plain card; the front the image again.
    covers.at(0).widget->findChild<QPushButton*>("pushButtonShowBack")->click();
    EXPECT_TRUE(covers.at(0).widget->isFlipped());
    EXPECT_EQ(covers.at(0).widget->shownText(), QString("Acerca de Diccionario 1"));
    EXPECT_FALSE(covers.at(0).widget->showsDownloadedImage());
    covers.at(0).widget->findChild<QPushButton*>("pushButtonShowFront")->click();
    EXPECT_TRUE(covers.at(0).widget->showsDownloadedImage());
    // Disabled: the disabled image is not cached, so the plain card.
    coverBox(covers.at(0))->click();
    EXPECT_FALSE(covers.at(0).widget->showsDownloadedImage());
    EXPECT_EQ(covers.at(0).widget->shownText(), QString("Diccionario 1"));
}

TEST_F(LibraryWindowTest, RemovingCoversLeavesNoNumbersBehind)
{
    LibraryWindow window;
    fill(window, asContents(numbered(4)));
    ContentsView* shelf = view(window);
    // Number labels are children of the shelf and not of the covers, so deleting a cover widget
    // does not take its number along; the count shows whether the shelf removed it too.
    const int labelsBefore = shelf->shelfArea()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size();
    EXPECT_EQ(labelsBefore, 4);
    shelf->removeAt(1);
    EXPECT_EQ(order(window), (QStringList{"200", "202", "203"}));
    // Content 202 has moved from third to second place and must be numbered again.
    EXPECT_EQ(shelf->getCovers().at(1).numberLabel->text(), QString("2"));
    shelf->clear();
    EXPECT_EQ(shelf->shelfArea()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
    // On an empty shelf, and with an address of no known form, the search gives null and not a
    // cover.
    EXPECT_EQ(shelf->coverForImageUrl(QStringLiteral("x"), false), nullptr);
}

TEST_F(LibraryWindowTest, ACorporateInstallationKeepsItsListInTheSettings)
{
    // Comes first, because it reloads the settings and would wipe the language and the list set
    // below.
    becomeCorporate();
    Settings* settings = Settings::instance();
    settings->setLanguage(Language::Spanish);
    settings->setLanguageContents(Language::Spanish);
    settings->setContents(asContents(numbered(3)));
    setHasRequestedSettingsCorporate(true);
    server.clearRequests();
    {
        LibraryWindow window;
        window.show();
        // The stored list, no request.
        EXPECT_EQ(order(window), (QStringList{"200", "201", "202"}));
        // Clicks on a disabled window have no effect, so the test waits until the window has
        // finished opening.
        ASSERT_TRUE(waitUntil([&] { return window.isEnabled(); }));
        coverBox(view(window)->getCovers().at(0))->click();
        window.findChild<QPushButton*>("pushButtonSave")->click();
        EXPECT_FALSE(window.isVisible());
    }
    // Time for a stray request to arrive, so that the two empty checks below mean something.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(soapCalls("getContents").isEmpty());
    EXPECT_TRUE(soapCalls("updateContents").isEmpty());
    // Empties the contents in memory before loading, so the list below can only come from the file
    // that Save wrote.
    reloadSettings();
    const ServerInterface::Contents stored = Settings::instance()->contents();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_FALSE(stored.at(0).active);
    EXPECT_TRUE(stored.at(1).active);
    EXPECT_EQ(stored.at(2).serviceId, QString("202"));
}

TEST_F(LibraryWindowTest, CoversComeFromTheCoverServerOrThePlainCard)
{
    // Pictures get a server of their own, apart from the web service, so the contents must carry
    // its full address.
    LoopbackHttpServer coverServer;
    auto covers = std::make_shared<CoverImageStandIn>();
    coverServer.addService(covers);
    ASSERT_TRUE(coverServer.start());
    // Encodes a picture of one colour in memory, at the 84 by 123 pixels of the shelf's covers.
    auto png = [](const QColor& colour) {
        QImage image(84, 123, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    for (const char* name : {"images/200/enabled.png", "images/200/disabled.png", "images/201/enabled.png",
                             "images/201/disabled.png", "images/202/enabled.png", "images/202/disabled.png"})
        covers->publish(QString::fromLatin1(name), png(QString::fromLatin1(name).contains("disabled") ? Qt::gray : Qt::darkBlue));
    // The first download of one cover fails: it is tried again.
    covers->failNext(QStringLiteral("images/201/enabled.png"), 1);
    useContents(numbered(3, QStringLiteral("http://%1/covers/images/%2/").arg(coverServer.hostAndPort(), "%1")));

    ASSERT_TRUE(logIn());
    // Without a kept list the window has to wait for its own request, and that is the one that
    // brings the covers.
    ServerInterface::instance()->clearLastContentsData();
    dialogtest::MessageCloser closer;
    LibraryWindow window;
    window.show();
    // The list waits for its covers.
    ASSERT_TRUE(waitUntil([&] { return window.isLoaded() && view(window)->getCovers().size() == 3; }, 30000));
    ASSERT_TRUE(waitUntil([&] { return window.isEnabled(); }));
    const QList<ContentCover>& shelf = view(window)->getCovers();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shelf.at(i).widget->showsDownloadedImage()) << i;
        EXPECT_TRUE(shelf.at(i).widget->shownText().isEmpty()) << i;
    }
    // Content 202 is inactive, so the picture it showed in the loop above is the one for the
    // disabled state.
    EXPECT_FALSE(shelf.at(2).widget->isActive());
    // One request for the failure and one for the retry: fewer would mean no second try, more
    // would mean a needless one.
    EXPECT_EQ(covers->requestsFor(QStringLiteral("images/201/enabled.png")), 2);
    // Disabled, the cover shows the picture of that state.
    coverBox(shelf.at(1))->click();
    EXPECT_TRUE(shelf.at(1).widget->showsDownloadedImage());
    EXPECT_TRUE(closer.types.isEmpty());
    coverServer.stop();
}

TEST_F(LibraryWindowTest, TheOnlineServicesCoversReplaceThePlainCardsAsTheyArrive)
{
    // The stand-in's own contents and covers, as the online run serves them.
    ASSERT_TRUE(QFile::remove(QDir(fixtures.path()).filePath("getContents.xml")));
    LoopbackHttpServer coverServer;
    auto covers = std::make_shared<CoverImageStandIn>();
    coverServer.addService(covers);
    ASSERT_TRUE(coverServer.start());
    ContentCoverArt::serve(*covers, *webService, coverServer.hostAndPort());

    // The main window's list after a log-in asks for no covers: the shelf
    // opens with plain cards and its own request brings the covers.
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(fetchContents());
    ASSERT_EQ(ServerInterface::instance()->lastContentsData().contents.size(), 2);
    dialogtest::MessageCloser closer;
    LibraryWindow window;
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view(window)->getCovers().size() == 2; }, 30000));
    const QList<ContentCover>& shelf = view(window)->getCovers();
    // The shelf may already be there with plain cards, so the pictures are waited for apart from
    // the covers.
    EXPECT_TRUE(waitUntil(
        [&] { return shelf.at(0).widget->showsDownloadedImage() && shelf.at(1).widget->showsDownloadedImage(); },
        30000));
    for (const ContentCover& cover : shelf) {
        SCOPED_TRACE(cover.serviceId.toStdString());
        EXPECT_TRUE(cover.widget->shownText().isEmpty());
        EXPECT_TRUE(ContentImages::instance()->contains(cover.enabledCoverUrl));
    }
    // Disabled, a cover shows its grey picture, not the plain card.
    coverBox(shelf.at(0))->click();
    EXPECT_FALSE(shelf.at(0).widget->isActive());
    // Covers are decoded in a program of their own: the grey one may still
    // be on its way.
    EXPECT_TRUE(waitUntil([&] { return shelf.at(0).widget->showsDownloadedImage(); }, 30000));
    EXPECT_TRUE(closer.types.isEmpty());
    coverServer.stop();
}

// A content's name and description come from the service and are shown as
// they are: markup in them never makes the label open a local picture.
TEST(ContentWidgetText, NamesAndDescriptionsAreShownAsPlainText)
{
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    // The picture has to exist and be wide, because its width in the label is what would give it
    // away.
    const QString picture = dialogtest::saveWidePicture(local);
    ASSERT_FALSE(picture.isEmpty());
    const QString markup = QStringLiteral("<img src=\"%1\">").arg(picture);

    const struct {
        const char* name;
        bool back;
    } rows[] = { { "the name on the front", false }, { "the description on the back", true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget container;
        ContentWidget cover(&container);
        // Both texts get the markup, so whichever side is turned up shows it.
        cover.setName(markup);
        cover.setDescription(markup);
        cover.setFlipped(row.back, false);
        auto* label = cover.findChild<QLabel*>(QStringLiteral("labelText"));
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(markup, label->text());
        // The real check: text() gives back the same string whether or not the label reads it as
        // markup. As rich text the label would load the picture and grow to its width; as plain
        // text it needs only the room for the characters of the tag.
        EXPECT_LT(label->sizeHint().width(), 1000);
    }
}

// The dialog opens with the keyboard on a control that shows it, and Tab
// never rests on one that does not.
TEST_F(LibraryWindowTest, TheKeyboardOnlyRestsOnControlsThatShowIt)
{
    LibraryWindow window;
    fill(window, asContents(numbered(3)));
    window.show();
    window.activateWindow();
    // focusWidget gives null while no window of the program is active, so the keyboard checks have
    // to wait for this.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    for (int i = 0; i < 16; ++i) {
        QWidget* focus = nullptr;
        // The assignment inside the condition is meant: it keeps the widget that was found for the
        // rest of the pass.
        ASSERT_TRUE(waitUntil([&] { return (focus = QApplication::focusWidget()) != nullptr; }));
        SCOPED_TRACE(focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString());
        // Two pictures of the same control, with and without the focus, so that any difference
        // comes from the focus mark alone.
        const QImage with = focus->grab().toImage();
        focus->clearFocus();
        const QImage without = focus->grab().toImage();
        // The least number of changed pixels grows with the control: one of 100 by 30 needs 130.
        EXPECT_GE(dialogtest::clearlyChangedPixels(without, with), without.width() + without.height());
        // The focus was taken away for the second picture. It is given back before Tab is pressed,
        // so that the walk goes on from this control and does not start again.
        focus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
}

// Tab walks every control of the dialog, the check box of each cover too.
TEST_F(LibraryWindowTest, TabReachesEveryCoversControlsAndTheyShowIt)
{
    LibraryWindow window;
    fill(window, asContents(numbered(3)));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    // A set, since Tab starts again at the first control after the last one and meets the same
    // ones more than once.
    QSet<QWidget*> reached;
    for (int i = 0; i < 40; ++i) {
        if (QWidget* focus = QApplication::focusWidget())
            reached.insert(focus);
        // With nothing focused the key goes to the window itself, so that the walk can still
        // begin.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    }
    for (const ContentCover& cover : view(window)->getCovers()) {
        for (const char* name : { "checkBoxActive", "pushButtonShowBack" }) {
            SCOPED_TRACE(cover.name.toStdString() + " " + name);
            auto* control = cover.widget->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr);
            // Asked before the focus is set by hand below, so only the Tab key can have brought
            // the control into the set.
            EXPECT_TRUE(reached.contains(control));
            // Reached, it shows that it has the keyboard: a mark a person
            // sees, as long as two of its sides.
            control->clearFocus();
            const QImage without = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            // Focus may arrive a little after it is asked for; a picture taken too early would
            // show no mark.
            ASSERT_TRUE(waitUntil([&] { return control->hasFocus(); }));
            const int changed = dialogtest::clearlyChangedPixels(without, control->grab().toImage());
            EXPECT_GE(changed, without.width() + without.height());
        }
    }
}

