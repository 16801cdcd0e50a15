/*
 * Checks a small notice popup placed from an anchor rectangle in its parent's coordinates:
 * position, size, texts, close button and a balloon outline with a pointer. The tests build the
 * popup, show it where position or pixels matter, then read its widgets, its static path function
 * or a grabbed image. The language has to be chosen before the popup is built for the texts to
 * come out translated.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>

#include "DialogTestSupport.h"
#include "dialogs/PopupSkipWelcomeVideoWindow.h"

namespace {

TEST(PopupSkipWelcomeVideoWindowTest, OpensBesideTheAnchorAt154PixelsHigh)
{
    QWidget mainWindow;
    mainWindow.move(200, 150);
    mainWindow.resize(600, 500);
    mainWindow.show();
    // Read back after showing, since the platform may place the window elsewhere than asked.
    const QPoint origin = mainWindow.pos();
    PopupSkipWelcomeVideoWindow popup(QRect(40, 300, 180, 20), &mainWindow);
    EXPECT_EQ(popup.objectName(), QString("PopupSkipWelcomeVideoWindow"));
    EXPECT_EQ(popup.windowTitle(), QString("Preferencias"));
    EXPECT_EQ(popup.windowModality(), Qt::WindowModal);
    popup.show();
    EXPECT_EQ(popup.height(), 154);
    EXPECT_GE(popup.width(), 323);
    // The left edge lies 33 pixels before the anchor's centre, 40 + 90 - 33 = 97, and the top lies
    // 30 above the anchor's top, at 270; both are then shifted by the parent's position.
    EXPECT_EQ(popup.pos(), QPoint(40 + 90 - 33, 300 - 20 - 10) + origin);
    EXPECT_EQ(popup.findChild<QLabel*>("label_2")->text(),
              QString("Este vídeo no volverá a mostrarse. <br/>Si quieres puedes verlo en Ayuda dentro del Menú."));
    EXPECT_EQ(popup.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(popup.findChild<QPushButton*>("closeButton")->toolTip(), QString("Cerrar"));
}

TEST(PopupSkipWelcomeVideoWindowTest, CannotBeDraggedAndClosesWithItsButton)
{
    PopupSkipWelcomeVideoWindow popup(QRect(0, 100, 100, 20));
    popup.show();
    const QPoint before = popup.pos();
    dialogtest::drag(&popup, popup.mapToGlobal(QPoint(60, 60)), QPoint(50, 40));
    // The label covers part of the popup and gets its own mouse events, so a drag begun there is
    // tried too.
    QLabel* label = popup.findChild<QLabel*>("label_2");
    dialogtest::drag(label, label->mapToGlobal(QPoint(5, 5)), QPoint(50, 40));
    EXPECT_EQ(popup.pos(), before);
    popup.grab();
    EXPECT_EQ(popup.findChild<QPushButton*>("closeButton")->geometry(), QRect(popup.width() - 26, 10, 16, 16));
    popup.findChild<QPushButton*>("closeButton")->click();
    EXPECT_FALSE(popup.isVisible());
}

TEST(PopupSkipWelcomeVideoWindowTest, ThePointerIsAt43WhateverTheWidth)
{
    for (int width : { 323, 420, 700 }) {
        SCOPED_TRACE(width);
        const int h = 154;
        for (int k : { 0, 3, 6 }) {
            // The balloon is inset by k on each side. With k = 3 the bottom passed in is 151 and
            // the samples lie at y = 149, where x = 43 must be inside and 20 and 70 outside.
            const QPainterPath balloon = PopupSkipWelcomeVideoWindow::balloonPath(k, k, width - k, h - k, k);
            EXPECT_TRUE(balloon.contains(QPointF(43, h - k - 2))) << k;
            EXPECT_FALSE(balloon.contains(QPointF(20, h - k - 2))) << k;
            EXPECT_FALSE(balloon.contains(QPointF(70, h - k - 2))) << k;
        }
    }

    PopupSkipWelcomeVideoWindow popup(QRect(0, 100, 100, 20));
    popup.setFixedWidth(500);
    popup.show();
    const QImage image = popup.grab().toImage();
    const int h = popup.height();
    // The pointer's body below the balloon's bottom edge, and nothing beside it.
    EXPECT_EQ(qAlpha(image.pixel(43, h - 10)), 255);
    // Up to a quarter opaque is accepted here, so a faint shadow passes but a solid balloon does
    // not.
    EXPECT_LT(qAlpha(image.pixel(100, h - 10)), 64);
    EXPECT_EQ(qAlpha(image.pixel(250, 80)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(PopupSkipWelcomeVideoWindowTest, TheNoticeIsTranslated)
{
    dialogtest::ScopedLanguage english(Language::English);
    ASSERT_TRUE(english.loaded);
    PopupSkipWelcomeVideoWindow popup(QRect(0, 100, 100, 20));
    EXPECT_EQ(popup.windowTitle(), QString("Preferences"));
    EXPECT_TRUE(popup.findChild<QLabel*>("label_2")->text().startsWith("This video will not be shown again."));
    popup.show();
    EXPECT_EQ(popup.height(), 154);
}

} // namespace
