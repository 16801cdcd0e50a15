// A link opened through the desktop's own opener: where xdg-open is there
// but finds no browser, the address is shown to copy, with the keyboard's
// focus on it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "dialogs/BrowserLink.h"
#include "dialogs/MessageWindow.h"

namespace {

// A fake xdg-open first on PATH for the life of the object: it notes its
// arguments, one per line, and ends with `status`.
class FakeXdgOpen
{
public:
    explicit FakeXdgOpen(int status)
    {
        arguments = folder.filePath("arguments");
        QFile script(folder.filePath("xdg-open"));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n").arg(arguments).arg(status).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        previousPath = qgetenv("PATH");
        qputenv("PATH", folder.path().toUtf8() + ':' + previousPath);
    }
    ~FakeXdgOpen() { qputenv("PATH", previousPath); }

    // The arguments it was started with; empty until it ran.
    QStringList started() const
    {
        QFile file(arguments);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    QString arguments;
    QByteArray previousPath;
};

} // namespace

TEST(BrowserLinkTest, AnOpenerThatFindsNoBrowserBringsTheAddressWithTheFocusOnIt)
{
    const QString address = "https://example.org/ayuda?q=a%20b&c=d;e";
    const struct {
        const char* name;
        int status;
        bool shown;
    } rows[] = {
        { "no method available", 3, true },
        { "opened", 0, false },
        { "action failed", 4, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeXdgOpen opener(row.status);
        QWidget owner;
        owner.show();
        QStringList shown;
        bool focused = false;
        QPointer<MessageWindow> seen;
        QElapsedTimer since;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* message = qobject_cast<MessageWindow*>(QApplication::activeModalWidget());
            if (!message)
                return;
            if (message != seen) {
                seen = message;
                since.start();
            }
            auto* field = message->findChild<QLineEdit*>("lineEditAddress");
            const bool keyboard = field && QApplication::focusWidget() == field && message->isActiveWindow();
            // The window system hands the keyboard over a moment after the showing.
            if (!keyboard && since.elapsed() < 10000)
                return;
            focused = keyboard;
            if (field && field->selectedText() == field->text()
                && message->findChild<QLabel*>("labelTitleNewPasswordSent")->text()
                       == QString::fromUtf8("No se ha podido abrir el navegador"))
                shown << field->text();
            message->done(0);
        });
        poll.start();
        // The opener's failure comes a moment after the click.
        EXPECT_TRUE(BrowserLink::open(QUrl(address), &owner));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.started().isEmpty(); }, 30000));
        // The address as its one argument, not through a shell.
        EXPECT_EQ(opener.started(), QStringList({ address }));
        if (row.shown) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 30000));
            EXPECT_EQ(shown, QStringList({ address }));
            EXPECT_TRUE(focused);
        } else {
            QTest::qWait(500);  // the helper's end has been seen by now
            EXPECT_TRUE(shown.isEmpty());
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Two links asked for one after the other, with no browser: the failure
// of the second comes while the message of the first is open, and is not
// shown over it nor after it.
TEST(BrowserLinkTest, AFailureWhileTheMessageIsOpenBringsNoSecondMessage)
{
    FakeXdgOpen opener(3);
    QWidget owner;
    owner.show();
    int messages = 0;
    QPointer<MessageWindow> seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* message = qobject_cast<MessageWindow*>(QApplication::activeModalWidget());
        if (!message || message == seen)
            return;
        seen = message;
        ++messages;
        // Closed once the second opener has ended meanwhile.
        QTimer::singleShot(2000, message, [message] { message->done(0); });
    });
    poll.start();
    EXPECT_TRUE(BrowserLink::open(QUrl("https://example.org/a"), &owner));
    EXPECT_TRUE(BrowserLink::open(QUrl("https://example.org/b"), &owner));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages > 0; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    QTest::qWait(1000);  // a second message would be up by now
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
