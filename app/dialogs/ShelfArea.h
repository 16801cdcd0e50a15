#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;
class QMovie;
class QPaintEvent;

// The shelf's painted background: boards drawn from three pictures (left
// end, middle piece repeated, right end), and a busy look (grey boards, a
// white overlay and the loading animation) while the library loads or
// saves. A new shelf is busy.
class ShelfArea : public QFrame
{
    Q_OBJECT

public:
    // `centreOn` is the scroll area whose visible part the loading picture
    // is centred in.
    explicit ShelfArea(QWidget* centreOn, QWidget* parent = nullptr);

    // Takes effect at the next paint.
    void setNormal(bool value);
    bool isNormal() const { return normal; }
    QLabel* loadingLabel() const { return loading; }
    QFrame* overlayFrame() const { return overlay; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap left, middle, right;
    QPixmap leftGray, middleGray, rightGray;
    bool normal = false;
    QFrame* overlay;
    QLabel* loading;
    QMovie* movie;
    QWidget* centreOn;
};
