#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "dialogs/MessageWindow.h"

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "message_window_test";
    static char* argv[] = { name, nullptr };
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

TEST(MessageWindowTest, NewPasswordSentShowsTheCallersTexts)
{
    ensureApplication();
    MessageWindow message(MessageWindow::NewPasswordSent, "Zelto", "Hecho.", nullptr);
    EXPECT_EQ(message.messageType(), MessageWindow::NewPasswordSent);
    EXPECT_EQ(message.findChild<QLabel*>("labelTitle")->text(), QString("Zelto"));
    EXPECT_EQ(message.findChild<QLabel*>("labelText")->text(), QString("Hecho."));
    EXPECT_EQ(message.findChild<QPushButton*>("pushButtonAccept")->text(), QString("Aceptar"));
    message.show();
    EXPECT_EQ(message.height(), 180);
    EXPECT_EQ(message.resultCode(), 0);
    EXPECT_EQ(message.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(message.findChild<QPushButton*>("pushButtonAccept")->cursor().shape(), Qt::ArrowCursor);
}

TEST(MessageWindowTest, AcceptClosesWithResultZero)
{
    ensureApplication();
    MessageWindow message(MessageWindow::NewPasswordSent, "t", "x");
    QTimer::singleShot(0, &message, [&message] { message.findChild<QPushButton*>("pushButtonAccept")->click(); });
    message.exec();
    EXPECT_FALSE(message.isVisible());
    EXPECT_EQ(message.resultCode(), 0);
}

TEST(MessageWindowTest, RemovesTheCallersWaitCursor)
{
    ensureApplication();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    MessageWindow message(MessageWindow::ErrorConnexion);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
