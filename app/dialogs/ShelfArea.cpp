/*
 * Tiles rows of board pictures over the whole frame, in colour or, while busy, in grey beneath a
 * white overlay with an animation. setNormal() only records the state and requests a repaint;
 * paintEvent() picks the pictures and also shows, sizes or hides the overlay.
 */
#include "dialogs/ShelfArea.h"

#include <QLabel>
#include <QMovie>
#include <QPainter>

#include "dialogs/FramePictures.h"

namespace {

QPixmap picture(const char* name)
{
    return QPixmap(QStringLiteral(":/root/resources/img/") + QLatin1String(name));
}

} // namespace

ShelfArea::ShelfArea(QWidget* centreOn, QWidget* parent)
    : QFrame(parent)
    , centreOn(centreOn)
{
    initDialogPictures();
    left = picture("shelf_left.png");
    middle = picture("shelf_middle.png");
    right = picture("shelf_right.png");
    leftGray = picture("shelf_left_gray.png");
    middleGray = picture("shelf_middle_gray.png");
    rightGray = picture("shelf_right_gray.png");

    // The overlay is a child of the shelf, so it covers the painted boards, and the label is a
    // child of the overlay, so both show and hide together.
    overlay = new QFrame(this);
    overlay->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 255);"));
    loading = new QLabel(overlay);
    movie = new QMovie(QStringLiteral(":/root/resources/img/loading.gif"), QByteArray(), loading);
    // The wheel is drawn for the results view's overlay; a shelf shows it small.
    movie->setScaledSize(QSize(64, 64));
    loading->setMovie(movie);
    movie->start();
    loading->adjustSize();
}

void ShelfArea::setNormal(bool value)
{
    normal = value;
    update();
}

void ShelfArea::paintEvent(QPaintEvent*)
{
    // A picture that failed to load has zero width and height, and the loops below would then
    // never advance.
    for (const QPixmap* image : {&left, &middle, &right, &leftGray, &middleGray, &rightGray}) {
        if (image->isNull())
            return;
    }
    const QPixmap* l = &left;
    const QPixmap* m = &middle;
    const QPixmap* r = &right;
    if (normal) {
        overlay->hide();
    } else {
        l = &leftGray;
        m = &middleGray;
        r = &rightGray;
        overlay->resize(width(), height());
        overlay->show();
        overlay->raise();
        const QWidget* area = centreOn ? centreOn : this;
        loading->move(area->width() / 2 - loading->width() / 2, area->height() / 2 - loading->height() / 2);
    }

    QPainter painter(this);
    const int rowHeight = l->height();
    const int w = width();
    for (int y = 0; y < height(); y += rowHeight) {
        painter.drawPixmap(QRect(0, y, l->width(), rowHeight), *l);
        const int end = w - r->width();
        for (int x = l->width(); x < end; x += m->width()) {
            // The last middle piece is cut, not squeezed. With a width of 250, ends of 20 and a
            // middle of 100, pieces start at 20, 120 and 220, the last only 10 wide.
            const int piece = qMin(m->width(), end - x);
            painter.drawPixmap(QRect(x, y, piece, rowHeight), *m, QRect(0, 0, piece, rowHeight));
        }
        painter.drawPixmap(QRect(w - r->width(), y, r->width(), rowHeight), *r);
    }
}
