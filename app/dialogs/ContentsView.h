#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

#include "dialogs/ContentCover.h"

class ContentWidget;
class QMouseEvent;
class QResizeEvent;
class QScrollArea;
class QTimer;
class ShelfArea;

// The library's shelf: a scrollable grid of covers on painted boards,
// cells of 102 x 154 pixels centred in as many columns as fit, numbered.
// The user reorders covers by dragging them with the left button; the
// others glide to their new cells, and the view scrolls while the pointer
// is above or below it.
class ContentsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CellWidth = 102;
    static constexpr int CellHeight = 154;
    static constexpr int GridLeftMargin = 10;
    static constexpr int AnimationStepMsecs = 10;
    static constexpr int AutoScrollMsecs = 10;
    static constexpr int AutoScrollStep = 5;

    explicit ContentsView(QWidget* parent = nullptr);

    // Creates a widget and a number label for each cover, in order.
    void setContents(const QList<ContentCover>& list);
    void clear();
    void removeAt(int position);
    const QList<ContentCover>& getCovers() const { return covers; }
    void countActive(int& total, int& active) const;
    // No signal and no analytics event.
    void setAllActive(bool active);
    // The first cover whose disabled (or enabled) image key is `url`; null
    // when none is.
    ContentCover* coverForImageUrl(const QString& url, bool disabled);
    void showLoading();
    void hideLoading();

    // Geometry, for the library window and tests.
    int columnCount() const;
    int rowCount() const;
    // The grid index under a point of the shelf; -1 outside the grid.
    int indexAt(const QPoint& shelfPoint) const;
    ShelfArea* shelfArea() const { return shelf; }
    QScrollArea* scroller() const { return scrollArea; }
    bool isDragging() const { return dragged != nullptr; }

signals:
    void signalContentSetActive(bool active);

public slots:
    void animate();
    void autoScroll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCovers(bool animated);
    void followPointer();
    void reorder();
    int positionOf(const ContentWidget* widget) const;

    QList<ContentCover> covers;
    QList<ContentCover> restoreOrder;
    QList<ContentCover> orderAtPress;
    QScrollArea* scrollArea;
    ShelfArea* shelf;
    ContentWidget* dragged = nullptr;
    QPoint dragOffset;
    int lastDropIndex = -9999;
    int scrollDirection = 0;
    QTimer* autoScrollTimer;
    bool animationPending = false;
};
