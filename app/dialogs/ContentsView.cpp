/*
 * Keeps the covers in one ordered list and derives each position and number from the index in it.
 * Changing the order therefore means changing the list and calling layoutCovers, which either
 * places the widgets at once or moves them a step and books the next one through animate. A drag
 * runs from press to release: the pointer moves the held cover, reorder shifts it within the list,
 * and a timer scrolls and repeats both while the pointer is above or below the view. The widgets
 * and labels are children of the shelf, and list copies share the pointers.
 */
#include "dialogs/ContentsView.h"

#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "dialogs/ContentWidget.h"
#include "dialogs/ShelfArea.h"
#include "services/Analytics.h"

namespace {

// Where a cover's number sits relative to the cover.
const QPoint kNumberOffset(34, 124);

} // namespace

ContentsView::ContentsView(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setFrameShape(QFrame::NoFrame);
    // Without a frame the area shows no mark of the keyboard: the covers'
    // buttons take it, and the area scrolls to the one that has it.
    scrollArea->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(scrollArea, 0, 0);
    shelf = new ShelfArea(scrollArea);
    shelf->setMinimumSize(10, 10);
    // The area is not told to resize its widget, so layoutCovers has to size the shelf itself.
    scrollArea->setWidget(shelf);

    autoScrollTimer = new QTimer(this);
    autoScrollTimer->setInterval(AutoScrollMsecs);
    connect(autoScrollTimer, &QTimer::timeout, this, &ContentsView::autoScroll);
    setCursor(Qt::OpenHandCursor);
}

// A width of 530 gives 520 / 102 = 5 columns. The minimum of 1 keeps a very narrow view from
// causing a division by zero in rowCount and layoutCovers.
int ContentsView::columnCount() const
{
    return qMax(1, (scrollArea->width() - GridLeftMargin) / CellWidth);
}

int ContentsView::rowCount() const
{
    const int cols = columnCount();
    // Rounds up: 11 covers in 5 columns give 15 / 5 = 3 rows, and no covers give 0.
    return (covers.size() + cols - 1) / cols;
}

void ContentsView::setContents(const QList<ContentCover>& list)
{
    for (int i = 0; i < list.size(); ++i) {
        ContentCover cover = list.at(i);
        auto* widget = new ContentWidget(shelf);
        connect(widget, &ContentWidget::signalContentSetActive, this, &ContentsView::signalContentSetActive);
        widget->setServiceId(cover.serviceId);
        widget->setName(cover.name);
        widget->setDescription(cover.description);
        widget->setActive(cover.active);
        widget->setEnabledImageUrl(cover.enabledImageUrl, false);
        widget->setDisabledImageUrl(cover.disabledImageUrl, false);
        // A child added to a parent that is already visible stays hidden until it is shown.
        widget->show();
        auto* number = new QLabel(QString(), shelf);
        number->setAlignment(Qt::AlignCenter);
        number->setMinimumWidth(20);
        number->setStyleSheet(QStringLiteral("font-size:12px;font-weight:bold;color:#333333;"));
        number->show();
        widget->setNumberLabel(number);
        // The addresses were stored without a refresh, so this draws the cover once, with its
        // state, name and addresses all set.
        widget->updateCoverImage(widget->isActive());
        cover.widget = widget;
        cover.numberLabel = number;
        covers.insert(qMin(i, covers.size()), cover);
    }
    layoutCovers(false);
}

void ContentsView::clear()
{
    while (!covers.isEmpty())
        removeAt(0);
}

void ContentsView::removeAt(int position)
{
    if (position < 0 || position >= covers.size())
        return;
    // Taken out of the list before its widgets are deleted, so the layout below cannot reach them.
    const ContentCover cover = covers.takeAt(position);
    // Ends the hold on this cover, or the next mouse move would use a deleted widget.
    if (dragged == cover.widget)
        dragged = nullptr;
    delete cover.widget;
    delete cover.numberLabel;
    layoutCovers(false);
}

// Asks the check boxes, because a cover's `active` field only gives the starting state and does
// not follow the user's clicks.
void ContentsView::countActive(int& total, int& active) const
{
    total = covers.size();
    active = 0;
    for (const ContentCover& cover : covers)
        active += cover.widget && cover.widget->isActive();
}

void ContentsView::setAllActive(bool active)
{
    for (const ContentCover& cover : covers) {
        cover.widget->setActive(active);
        // setActive changes only the box and its tool tip, so the picture has to be updated
        // separately.
        cover.widget->updateCoverImage(active);
    }
}

// The pointer leads into the list itself: use it before covers are next added, removed or
// reordered.
ContentCover* ContentsView::coverForImageUrl(const QString& url, bool disabled)
{
    for (ContentCover& cover : covers) {
        if ((disabled ? cover.disabledCoverUrl : cover.enabledCoverUrl) == url)
            return &cover;
    }
    return nullptr;
}

void ContentsView::showLoading()
{
    shelf->setNormal(false);
}

void ContentsView::hideLoading()
{
    shelf->setNormal(true);
}

void ContentsView::animate()
{
    // Cleared first, so that the layout can book the following step if covers are still on their
    // way.
    animationPending = false;
    layoutCovers(true);
}

void ContentsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCovers(false);
}

void ContentsView::layoutCovers(bool animated)
{
    const int cols = columnCount();
    // Centres the columns, then shifts them 8 pixels left: at a width of 530 with 5 columns, (530
    // - 510) / 2 - 8 = 2.
    const int xOffset = (scrollArea->width() - cols * CellWidth) / 2 - 8;
    bool done = true;
    for (int i = 0; i < covers.size(); ++i) {
        const ContentCover& cover = covers.at(i);
        const int row = i / cols;
        const int col = i % cols;
        cover.numberLabel->setText(QString::number(i + 1));
        // The held cover belongs to the pointer. It gets its new number here, but followPointer
        // places it and its label.
        if (cover.widget == dragged)
            continue;
        const QSize size = cover.widget->size();
        const QPoint target((CellWidth - size.width()) / 2 + col * CellWidth + xOffset,
                            (CellHeight - size.height()) / 2 + 2 + row * CellHeight);
        if (!animated) {
            cover.widget->move(target);
        } else {
            const QPoint now = cover.widget->pos();
            // Each step covers a tenth of the way left, cut to whole pixels: from 100 towards 200
            // it goes to 110, 119, 127. At 191 the step of 0.9 is cut to nothing, which counts as
            // arrived, and the cover jumps the last 9 pixels.
            const int stepX = static_cast<int>(now.x() + (target.x() - now.x()) * 0.1);
            const int stepY = static_cast<int>(now.y() + (target.y() - now.y()) * 0.1);
            // Stays false once a cover in this pass has moved, so covers after it are not snapped
            // to their cells until a later pass.
            done = done && stepX == now.x() && stepY == now.y();
            cover.widget->move(done ? target : QPoint(stepX, stepY));
        }
        cover.numberLabel->move(cover.widget->pos() + kNumberOffset);
    }
    // One pending step at a time: a drag asks for layouts faster than they
    // run.
    if (animated && !done && !animationPending) {
        animationPending = true;
        QTimer::singleShot(AnimationStepMsecs, this, &ContentsView::animate);
    }
    const int rows = (covers.size() + cols - 1) / cols;
    // At least as high as the visible area, so a short list still fills the view with shelf.
    shelf->resize(scrollArea->width(), qMax(scrollArea->height(), rows * CellHeight));
}

int ContentsView::indexAt(const QPoint& p) const
{
    // Tested before dividing, since integer division would turn a slightly negative distance into
    // column or row 0.
    if (p.x() < GridLeftMargin || p.y() < 0)
        return -1;
    const int col = (p.x() - GridLeftMargin) / CellWidth;
    const int row = p.y() / CellHeight;
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount())
        return -1;
    // With 5 columns the point (230, 160) is column 220 / 102 = 2 in row 1, so index 7. If there
    // are only 7 covers that cell is empty and the answer is -1.
    const int index = row * columnCount() + col;
    return index < covers.size() ? index : -1;
}

int ContentsView::positionOf(const ContentWidget* widget) const
{
    for (int i = 0; i < covers.size(); ++i) {
        if (covers.at(i).widget == widget)
            return i;
    }
    return -1;
}

void ContentsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Covers are placed in shelf coordinates, which differ from the view's by the scroll position.
    const QPoint onShelf = shelf->mapFrom(this, event->pos());
    for (int i = 0; i < covers.size(); ++i) {
        ContentWidget* widget = covers.at(i).widget;
        if (!widget->frameGeometry().contains(onShelf))
            continue;
        dragged = widget;
        setCursor(Qt::ClosedHandCursor);
        autoScrollTimer->start();
        // Starting at the cover's own index keeps reorder idle until the pointer reaches another
        // cell.
        lastDropIndex = i;
        restoreOrder = covers;
        orderAtPress = covers;
        // The distance from pointer to cover corner, the same in view and shelf coordinates: a
        // corner at (112, 20) pressed at (150, 60) gives (-38, -40).
        dragOffset = shelf->mapTo(this, widget->pos()) - event->pos();
        widget->raise();
        return;
    }
}

void ContentsView::followPointer()
{
    // Reads the cursor instead of a mouse event, because autoScroll calls this too, when the shelf
    // moves under a pointer that may be still.
    const QPoint p = shelf->mapFromGlobal(QCursor::pos());
    dragged->move(p + dragOffset);
    if (QLabel* number = dragged->getNumberLabel())
        number->move(dragged->pos() + kNumberOffset);
}

void ContentsView::reorder()
{
    const int i = indexAt(shelf->mapFromGlobal(QCursor::pos()));
    if (i == lastDropIndex)
        return;
    const int from = positionOf(dragged);
    if (i >= 0 && i != from && from >= 0) {
        // Taking the cover out first leaves `i` as its final index: A B C D with A dropped at 2
        // becomes B C A D.
        covers.insert(i, covers.takeAt(from));
    } else if (i < 0) {
        // Off the grid or over an empty cell, the order from the press comes back, so letting go
        // there moves nothing.
        covers = restoreOrder;
    }
    lastDropIndex = i;
    layoutCovers(true);
}

void ContentsView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragged)
        return;
    followPointer();
    reorder();
    const int y = event->pos().y();
    scrollDirection = y < 0 ? -1 : (y > height() ? 1 : 0);
}

void ContentsView::autoScroll()
{
    if (!dragged || scrollDirection == 0)
        return;
    QScrollBar* bar = scrollArea->verticalScrollBar();
    // The scroll bar limits the value to its range, so nothing more is needed at either end.
    bar->setValue(bar->value() + scrollDirection * AutoScrollStep);
    followPointer();
    reorder();
}

void ContentsView::mouseReleaseEvent(QMouseEvent*)
{
    if (!dragged)
        return;
    setCursor(Qt::OpenHandCursor);
    autoScrollTimer->stop();
    // A value indexAt cannot return, as its lowest result is -1.
    lastDropIndex = -9999;
    // Has to precede the layout, which skips a held cover; this way it glides into its cell.
    dragged = nullptr;
    restoreOrder.clear();
    dragOffset = QPoint(0, 0);
    layoutCovers(true);
    scrollDirection = 0;
    // Compares the ids with the order at the press, so a cover brought back to its old place logs
    // no move. Differing sizes settle it before the loop indexes both lists.
    bool moved = covers.size() != orderAtPress.size();
    for (int i = 0; !moved && i < covers.size(); ++i)
        moved = covers.at(i).serviceId != orderAtPress.at(i).serviceId;
    orderAtPress.clear();
    if (moved)
        Analytics::instance()->event(QStringLiteral("UI.Library.ContentMoved"));
}
