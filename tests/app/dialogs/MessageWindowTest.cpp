/*
 * Drives MessageWindow, a dialog that shows one page of a stacked widget for each message type,
 * the way a user would: each test builds a window, looks up its labels and buttons by object name,
 * clicks them and reads back texts, geometry, visibility and resultCode(). The helpers at the top
 * turn the current page's name into the names of its labels, so one table can cover many pages.
 * Two fake parents count the calls the dialog makes to its owner. Tests that run a blocking exec
 * queue their click with a zero timer first, because nothing after exec runs until the dialog
 * closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "DialogTestSupport.h"
#include "core/GuiUtils.h"
#include "dialogs/GlobalText.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/UpdateOwner.h"

namespace {

// Stands for the main window: the corporate error page ends the program
// through its slot.
class FakeMainWindow : public QWidget
{
    Q_OBJECT

public:
    int closeCalls = 0;

public slots:
    // Needs the Q_OBJECT macro above and the .moc include at the end of the file: a class with
    // Q_OBJECT that is defined in a .cpp file doesn't link without that generated code.
    void slotMenuCloseZelto() { ++closeCalls; }
};

// Is both a widget and an UpdateOwner, so a single object can be passed as the dialog's parent and
// receive its answers. The counters are never reset, so a test that opens several messages on one
// owner has to compare running totals.
class FakeUpdateOwner : public QWidget, public UpdateOwner
{
public:
    void restartForUpdate() override { ++restarts; }
    void acceptUpdateLater() override { ++laters; }
    int restarts = 0;
    int laters = 0;
};

// The stack is found by object name and used without a null check, so renaming "stackedWidget" in
// the form crashes the tests here instead of failing an expectation.
QWidget* currentPage(MessageWindow& message)
{
    return message.findChild<QStackedWidget*>("stackedWidget")->currentWidget();
}

// Gives the ending that a page's label names carry. Normally that is the page name with its first
// letter raised, so "errorPlatform" becomes "ErrorPlatform"; the two authorization pages have long
// names and use the short forms in the map instead. A new page whose labels don't follow the first
// rule needs an entry there.
QString pageSuffix(const QString& page)
{
    static const QMap<QString, QString> shortNames {
        { "failedUserAuthorizationInThisPlatform1", "FailedAuth1" },
        { "failedUserAuthorizationInThisPlatform2", "FailedAuth2" },
    };
    if (shortNames.contains(page))
        return shortNames.value(page);
    return page.left(1).toUpper() + page.mid(1);
}

// Joins kind and page suffix, so "Title" on the page errorConnexion looks for
// "labelTitleErrorConnexion". Returns null when the page has no such label, which the page table
// relies on to check that some pages have no icon.
QLabel* pageLabel(MessageWindow& message, const char* kind)
{
    const QString page = currentPage(message)->objectName();
    return message.findChild<QLabel*>(QString("label%1%2").arg(kind, pageSuffix(page)));
}

// Takes the buttons below the current page only, so the dialog's own closeButton isn't in the
// list. Visibility isn't consulted, which lets the helper run before the window is shown. The
// order is that of the child objects, and the expected lists must follow it.
QStringList visibleButtonTexts(MessageWindow& message)
{
    QStringList texts;
    for (QPushButton* button : currentPage(message)->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

// One row of the page table. The page string is checked both against pageName() and against the
// object name of the page widget, so the two have to stay equal. The title is the label's text and
// may hold <b> tags.
struct PageCase {
    MessageWindow::MessageType type;
    const char* page;
    const char* title;
    const char* icon;   // picture of the icon label, null for none
    QStringList buttons;
};

TEST(MessageWindowPages, EachTypeShowsItsPage)
{
    const PageCase cases[] = {
        { MessageWindow::ErrorInitSession, "errorInitSession", "Error al iniciar sesión", "alerta",
          { "Crea una cuenta nueva", "recupera tu contraseña", "Cancelar" } },
        { MessageWindow::ErrorSendingPwd, "errorSendingPwd", "Contraseña no enviada", "alerta", { "Volver" } },
        { MessageWindow::ErrorConnexion, "errorConnexion", "Error de conexión o de proxy", "alerta", { "Volver" } },
        { MessageWindow::ErrorPlatform, "errorPlatform", "Error de plataforma", "alerta", { "Volver" } },
        { MessageWindow::ErrorUserDoesNotExist, "errorUserDoesNotExist", "Usuario no encontrado", "alerta",
          { "Volver" } },
        { MessageWindow::ErrorUserNotLogged, "errorUserNotLogged", "Usuario no identificado", "alerta",
          { "Volver" } },
        { MessageWindow::ErrorInitSessionCorporate, "errorInitSessionCorporate",
          "Error al iniciar la sesión en Zelto", "alerta", { "Cerrar Zelto" } },
        { MessageWindow::NewPasswordSent, "newPasswordSent", "Nueva contraseña enviada", "info", { "Aceptar" } },
        { MessageWindow::UpdateReady, "updateReady", "<b>Actualización</b> de Zelto Desktop", nullptr,
          { "Reiniciar Zelto", "Más tarde" } },
        { MessageWindow::FailedUserAuthorizationInThisPlatform1, "failedUserAuthorizationInThisPlatform1",
          "Error: Usuario no compatible con Zelto", "alerta", { "Cancelar", "Crear cuenta nueva" } },
        { MessageWindow::FailedUserAuthorizationInThisPlatform2, "failedUserAuthorizationInThisPlatform2",
          "Error: Usuario no compatible con Zelto", "alerta", { "Cancelar", "Crear cuenta nueva" } },
        { MessageWindow::RestartBrowser, "restartBrowser", "Aviso", nullptr,
          { "Reiniciar navegadores ahora", "Cancelar" } },
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.page);
        // Texts, names and pictures are compared before show(), so they must be complete once the
        // constructor returns. Only the size and position checks further down wait for the window
        // to be shown.
        MessageWindow message(c.type);
        EXPECT_EQ(message.objectName(), QString("MessageWindowClass"));
        // The window's title (task bars show it) is the page's, as plain text.
        EXPECT_EQ(message.windowTitle(), QString::fromUtf8(c.title).remove("<b>").remove("</b>"));
        EXPECT_EQ(MessageWindow::pageName(c.type), QString(c.page));
        EXPECT_EQ(currentPage(message)->objectName(), QString(c.page));
        // Must be an ASSERT, since the next line dereferences the label. A failure leaves the
        // whole test, so the rows after it aren't checked; SCOPED_TRACE tells which page it was.
        ASSERT_NE(pageLabel(message, "Title"), nullptr);
        EXPECT_EQ(pageLabel(message, "Title")->text(), QString::fromUtf8(c.title));
        EXPECT_FALSE(pageLabel(message, "Text")->text().isEmpty());
        QLabel* icon = pageLabel(message, "Icon");
        if (c.icon) {
            ASSERT_NE(icon, nullptr);
            const QImage expected = QPixmap(QString(":/root/resources/img/%1.png").arg(c.icon)).toImage();
            // Guards the comparison below: if the resource path were wrong, the expected image
            // would be null, and a label without a picture would compare equal to it.
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).toImage(), expected);
        } else {
            EXPECT_EQ(icon, nullptr);
        }
        QStringList expectedButtons;
        for (const QString& text : c.buttons)
            expectedButtons << text;
        EXPECT_EQ(visibleButtonTexts(message), expectedButtons);

        // Showing the window gives the layouts their final sizes; button positions read earlier
        // could be stale.
        message.show();
        EXPECT_EQ(message.width(), 497);
        if (c.type == MessageWindow::NewPasswordSent)
            EXPECT_EQ(message.height(), 180);
        else if (c.type == MessageWindow::UpdateReady)
            EXPECT_EQ(message.height(), 160);
        else
            EXPECT_TRUE(message.height() >= 200 && message.height() <= 350) << message.height();
        // The page's buttons lie inside the dialog's frame.
        for (QPushButton* button : currentPage(message)->findChildren<QPushButton*>()) {
            // A button's own position is relative to its parent, so it is mapped to the dialog
            // before comparing. The allowed area leaves out 6 pixels on each side: with a width of
            // 497 it is 485 wide and covers x from 6 to 490.
            const QRect area(button->mapTo(&message, QPoint(0, 0)), button->size());
            EXPECT_TRUE(QRect(6, 6, message.width() - 12, message.height() - 12).contains(area))
                << button->objectName().toStdString() << " " << area.y() << "+" << area.height();
        }
        EXPECT_EQ(message.cursor().shape(), Qt::SizeAllCursor);
        EXPECT_EQ(message.findChild<QPushButton*>("closeButton")->toolTip(), QString("Cerrar"));
    }
}

TEST(MessageWindowPages, ButtonsLeaveTheirResultAndClose)
{
    // The result tells the caller what was chosen: 1 for creating an account, 2 for recovering the
    // password, and 0 for the other buttons here, the window's close button included. Each button
    // listed must close its window, or exec() below would not return. The corporate error page
    // stays open on its buttons and is tested separately.
    const struct {
        MessageWindow::MessageType type;
        const char* button;
        int result;
    } cases[] = {
        { MessageWindow::ErrorInitSession, "pushButtonCreateAccountLink", 1 },
        { MessageWindow::ErrorInitSession, "pushButtonRememberPasswordLink", 2 },
        { MessageWindow::ErrorInitSession, "pushButtonCancelInitSession", 0 },
        { MessageWindow::ErrorInitSession, "closeButton", 0 },
        { MessageWindow::ErrorSendingPwd, "pushButtonBackSendingPwd", 0 },
        { MessageWindow::ErrorConnexion, "pushButtonBackConnexion", 0 },
        { MessageWindow::ErrorPlatform, "pushButtonBackPlatform", 0 },
        { MessageWindow::ErrorUserDoesNotExist, "pushButtonBackUserDoesNotExist", 0 },
        { MessageWindow::ErrorUserNotLogged, "pushButtonBackUserNotLogged", 0 },
        { MessageWindow::NewPasswordSent, "pushButtonAccept", 0 },
        { MessageWindow::UpdateReady, "pushButtonRestartZelto", 0 },
        { MessageWindow::UpdateReady, "pushButtonLater", 0 },
        { MessageWindow::FailedUserAuthorizationInThisPlatform1, "pushButtonCancelFailedAuth1", 0 },
        { MessageWindow::FailedUserAuthorizationInThisPlatform1, "pushButtonCreateAccountFailedAuth1", 1 },
        { MessageWindow::FailedUserAuthorizationInThisPlatform2, "pushButtonCancelFailedAuth2", 0 },
        { MessageWindow::FailedUserAuthorizationInThisPlatform2, "pushButtonCreateAccountFailedAuth2", 1 },
        { MessageWindow::FailedUserAuthorizationInThisPlatform2, "closeButton", 0 },
        { MessageWindow::RestartBrowser, "pushButtonCancelRestartBrowser", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        MessageWindow message(c.type);
        // Queued before exec(), the click runs once the dialog's own event loop starts. Capturing
        // the loop variables by reference works because exec() doesn't return until the click has
        // closed the window.
        QTimer::singleShot(0, &message, [&message, &c] { message.findChild<QPushButton*>(c.button)->click(); });
        message.exec();
        EXPECT_FALSE(message.isVisible());
        EXPECT_EQ(message.resultCode(), c.result);
    }
}

TEST(MessageWindowPages, LinkButtonsLookLikeLinks)
{
    MessageWindow message(MessageWindow::ErrorInitSession);
    for (const char* name : { "pushButtonCreateAccountLink", "pushButtonRememberPasswordLink" }) {
        QPushButton* link = message.findChild<QPushButton*>(name);
        // With NoFocus the Tab key passes over the links, so they can't be relied on to hold the
        // keyboard when the page opens.
        EXPECT_EQ(link->focusPolicy(), Qt::NoFocus) << name;
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << name;
        EXPECT_TRUE(link->styleSheet().contains("underline")) << name;
    }
    EXPECT_EQ(message.findChild<QLabel*>("labelOr")->text(), QString("o"));
    EXPECT_TRUE(message.findChild<QLabel*>("labelAfterLinks")->text().isEmpty());
}

TEST(MessageWindowPages, NoticeShowsTheCallersTitleAndText)
{
    // This constructor takes the title and text from the caller in place of the form's. A notice
    // that is only shown, with no button pressed, must already report 0.
    MessageWindow message(MessageWindow::NewPasswordSent, "Zelto", "Hecho.", nullptr);
    EXPECT_EQ(message.messageType(), MessageWindow::NewPasswordSent);
    EXPECT_EQ(message.findChild<QLabel*>("labelTitleNewPasswordSent")->text(), QString("Zelto"));
    EXPECT_EQ(message.findChild<QLabel*>("labelTextNewPasswordSent")->text(), QString("Hecho."));
    EXPECT_EQ(message.findChild<QPushButton*>("pushButtonAccept")->text(), QString("Aceptar"));
    message.show();
    EXPECT_EQ(message.size(), QSize(497, 180));
    EXPECT_EQ(message.resultCode(), 0);
    EXPECT_EQ(message.findChild<QPushButton*>("pushButtonAccept")->cursor().shape(), Qt::ArrowCursor);

    // Markup in a caller's text is shown as text.
    MessageWindow markup(MessageWindow::NewPasswordSent, "<b>t</b>", "<img src=x>");
    // QLabel's default text format guesses, and would render a string that looks like HTML. With
    // PlainText the tag appears letter by letter and no image is looked up.
    EXPECT_EQ(markup.findChild<QLabel*>("labelTextNewPasswordSent")->textFormat(), Qt::PlainText);

    // Without texts the form's own notice shows.
    MessageWindow plain(MessageWindow::NewPasswordSent);
    EXPECT_EQ(plain.findChild<QLabel*>("labelTitleNewPasswordSent")->text(), globalText(52));
}

TEST(MessageWindowPages, VeryLongTextsKeepTheDialogAndItsButtonInPlace)
{
    // A title without a single space offers no place to wrap, so it pushes on the dialog's width,
    // while the text built below has spaces and pushes on its height.
    const QString longTitle(10000, QChar('t'));
    QString longText;
    // Each pass adds 9 characters, such as "palabra3 ", so the loop builds 9000, which is within
    // the limit of 10000 set after it.
    for (int i = 0; i < 1000; ++i)
        longText += QStringLiteral("palabra%1 ").arg(i % 10);
    longText.truncate(10000);
    MessageWindow message(MessageWindow::NewPasswordSent, longTitle, longText);
    message.show();
    // The same size as with a two-word notice: long texts must not stretch the dialog.
    EXPECT_EQ(message.size(), QSize(497, 180));
    QPushButton* accept = message.findChild<QPushButton*>("pushButtonAccept");
    const QRect area(accept->mapTo(&message, QPoint(0, 0)), accept->size());
    EXPECT_TRUE(message.rect().contains(area));
    // Being inside the window isn't enough, since a button squeezed flat by the text would pass
    // that check too.
    EXPECT_GT(area.height(), 10);
}

TEST(MessageWindowPages, AnUnknownTypeShowsThePlatformError)
{
    // No page belongs to the value 5. The constructor falls back to the platform error page, while
    // the static pageName() reports the gap with an empty string, so code that must tell an
    // unknown type from a real platform error has to ask pageName().
    MessageWindow message(static_cast<MessageWindow::MessageType>(5));
    EXPECT_EQ(currentPage(message)->objectName(), QString("errorPlatform"));
    EXPECT_TRUE(MessageWindow::pageName(5).isEmpty());
}

TEST(MessageWindowPages, CorporateErrorEndsTheProgramInsteadOfClosing)
{
    FakeMainWindow mainWindow;
    // The parent is declared before the dialog so that it is destroyed after it; the other way
    // round, the parent would try to delete a child that lives on the stack. The same order is
    // kept wherever a test passes a parent.
    MessageWindow message(MessageWindow::ErrorInitSessionCorporate, &mainWindow);
    message.show();
    // The close button, the page's button and Escape each call the parent's slot exactly once,
    // taking the count from 1 to 3, and none of them hides the window.
    message.findChild<QPushButton*>("closeButton")->click();
    EXPECT_EQ(mainWindow.closeCalls, 1);
    EXPECT_TRUE(message.isVisible());
    message.findChild<QPushButton*>("pushButtonCloseZelto")->click();
    EXPECT_EQ(mainWindow.closeCalls, 2);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() delivers the key before it returns, so the counter can be read on the next line
    // without running an event loop.
    QApplication::sendEvent(&message, &escape);
    EXPECT_EQ(mainWindow.closeCalls, 3);
    EXPECT_TRUE(message.isVisible());

    // Other pages close on the close button as usual.
    MessageWindow other(MessageWindow::ErrorConnexion, &mainWindow);
    other.show();
    other.findChild<QPushButton*>("closeButton")->click();
    EXPECT_FALSE(other.isVisible());
    // Still 3 from the page before: an ordinary page closes itself and leaves the main window
    // alone, even with the same parent.
    EXPECT_EQ(mainWindow.closeCalls, 3);
}

TEST(MessageWindowPages, UpdateReadyAnswersItsOwner)
{
    FakeUpdateOwner owner;
    {
        // Each block ends the life of its message before the next one opens, while the owner and
        // its counts carry on. The totals go from one restart and no later, to one of each, and
        // stay there after the close button.
        MessageWindow message(MessageWindow::UpdateReady, &owner);
        message.show();
        message.findChild<QPushButton*>("pushButtonRestartZelto")->click();
        EXPECT_FALSE(message.isVisible());
        EXPECT_EQ(owner.restarts, 1);
        EXPECT_EQ(owner.laters, 0);
    }
    {
        MessageWindow message(MessageWindow::UpdateReady, &owner);
        message.show();
        message.findChild<QPushButton*>("pushButtonLater")->click();
        EXPECT_FALSE(message.isVisible());
        EXPECT_EQ(owner.laters, 1);
    }
    {
        // Its own close button closes only the message.
        MessageWindow message(MessageWindow::UpdateReady, &owner);
        message.show();
        message.findChild<QPushButton*>("closeButton")->click();
        EXPECT_FALSE(message.isVisible());
        EXPECT_EQ(owner.restarts, 1);
        EXPECT_EQ(owner.laters, 1);
    }
    // A parent that owns no update: the buttons just close.
    QWidget plain;
    MessageWindow message(MessageWindow::UpdateReady, &plain);
    message.show();
    message.findChild<QPushButton*>("pushButtonRestartZelto")->click();
    EXPECT_FALSE(message.isVisible());
}

// Every message opens with the keyboard on a control of its page that shows
// it: a mark a person sees, as long as two of the control's sides.
TEST(MessageWindowPages, EachMessageOpensWithTheKeyboardOnAControlThatShowsIt)
{
    const MessageWindow::MessageType types[] = {
        MessageWindow::ErrorInitSession, MessageWindow::ErrorSendingPwd, MessageWindow::ErrorConnexion,
        MessageWindow::ErrorPlatform, MessageWindow::ErrorUserDoesNotExist, MessageWindow::ErrorUserNotLogged,
        MessageWindow::UpdateReady, MessageWindow::FailedUserAuthorizationInThisPlatform1,
        MessageWindow::FailedUserAuthorizationInThisPlatform2,
    };
    FakeUpdateOwner owner;
    for (MessageWindow::MessageType type : types) {
        SCOPED_TRACE(int(type));
        MessageWindow message(type, &owner);
        message.show();
        message.activateWindow();
        // The window system grants activation some time after the request, so the test polls for
        // up to 10 seconds. Reading the focus widget straight away could find none.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &message; }, 10000));
        QWidget* focus = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (focus = QApplication::focusWidget()) != nullptr; }, 10000));
        EXPECT_TRUE(currentPage(message)->isAncestorOf(focus)) << focus->objectName().toStdString();
        EXPECT_TRUE(focus->isVisible()) << focus->objectName().toStdString();
        // The same control is drawn with and then without the keyboard, and the pixels that
        // clearly differ are counted. A control of 100 by 30 pixels needs at least 130 of them, so
        // a faint or tiny focus mark fails.
        const QImage with = focus->grab().toImage();
        focus->clearFocus();
        const QImage without = focus->grab().toImage();
        EXPECT_GE(dialogtest::clearlyChangedPixels(without, with), without.width() + without.height())
            << focus->objectName().toStdString();
    }
}

TEST(MessageWindowPages, OpenedTwiceEachShowingReportsItsOwnResult)
{
    // One object is run twice on purpose. The first run leaves 2; if the window didn't set its
    // result anew, closing the second run with the close button would still report that 2 instead
    // of 0.
    MessageWindow message(MessageWindow::ErrorInitSession);
    QTimer::singleShot(0, &message,
                       [&message] { message.findChild<QPushButton*>("pushButtonRememberPasswordLink")->click(); });
    message.exec();
    EXPECT_EQ(message.resultCode(), 2);
    QTimer::singleShot(0, &message, [&message] { message.findChild<QPushButton*>("closeButton")->click(); });
    message.exec();
    EXPECT_EQ(message.resultCode(), 0);
}

TEST(MessageWindowPages, RemovesTheCallersWaitCursor)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Makes sure the wait cursor was really set, since otherwise the last check would pass with
    // nothing removed. The window is never shown, so the removal has to happen in its constructor.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    MessageWindow message(MessageWindow::ErrorConnexion);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MessageWindowPages, TextsFollowTheInterfaceLanguage)
{
    const struct {
        Language::LangEnum language;
        const char* title;
        const char* back;
    } cases[] = {
        { Language::English, "Connection or proxy error", "Back" },
        { Language::Catalan, "Error de connexió o de servidor intermediari", "Torna" },
        { Language::Russian, "Ошибка соединения или прокси", "Назад" },
        { Language::Italian, "Errore di connessione o di proxy", "Indietro" },
    };
    for (const auto& c : cases) {
        // The language has to be in place before the window is built, because the texts are read
        // straight after construction. Checking that it loaded separates a missing translation
        // from a wrong text.
        dialogtest::ScopedLanguage language(c.language);
        ASSERT_TRUE(language.loaded);
        MessageWindow message(MessageWindow::ErrorConnexion);
        EXPECT_EQ(message.findChild<QLabel*>("labelTitleErrorConnexion")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(message.findChild<QPushButton*>("pushButtonBackConnexion")->text(), QString::fromUtf8(c.back));
        // The window's title too, which task bars show.
        EXPECT_EQ(message.windowTitle(), QString::fromUtf8(c.title));
    }
}

// The notice of a changed password is no error: its window says what it is.
TEST(MessageWindowPages, ANoticeIsNoError)
{
    for (const Language::LangEnum l : { Language::Spanish, Language::English, Language::Italian }) {
        dialogtest::ScopedLanguage language(l);
        // Both texts are fetched after the language switch, so the comparison below uses the same
        // language as the window. The caller's title must reach the window title as well as the
        // label.
        MessageWindow message(MessageWindow::NewPasswordSent, globalText(4), globalText(18));
        EXPECT_EQ(message.windowTitle(), globalText(4));
        EXPECT_FALSE(message.windowTitle().contains("Error"));
        EXPECT_FALSE(message.windowTitle().contains("Errore"));
    }
}

TEST(MessageWindowPages, ExecMessageWindowShowsANotice)
{
    // execMessageWindow() creates its dialog itself and blocks, so the timer has to find the
    // window among the top-level widgets. That list also holds hidden windows and other classes,
    // hence the cast and the visibility check. If nothing matched, no one would press the button
    // and the call would go on waiting.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* message = qobject_cast<MessageWindow*>(widget)) {
                if (message->isVisible()) {
                    EXPECT_EQ(message->findChild<QLabel*>("labelTitleNewPasswordSent")->text(), QString("Zelto"));
                    message->findChild<QPushButton*>("pushButtonAccept")->click();
                }
            }
        }
    });
    execMessageWindow(globalText(4), globalText(18), nullptr);
}

TEST(MessageWindowPages, ExecMessageWindowShowsTheCallersTitleAndTextUntilAccepted)
{
    QString seenTitle;
    QString seenText;
    bool closed = false;
    // Finds the dialog as the active modal widget, which also proves that it is modal. The texts
    // are copied out before the click, as the dialog is out of reach once the call returns. A
    // failed ASSERT in here leaves only the lambda, and closed then stays false.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        seenTitle = dialog->findChild<QLabel*>("labelTitleNewPasswordSent")->text();
        seenText = dialog->findChild<QLabel*>("labelTextNewPasswordSent")->text();
        dialog->findChild<QPushButton*>("pushButtonAccept")->click();
        closed = true;
    });
    execMessageWindow("Zelto", "Te hemos enviado tu nueva contraseña.", nullptr);
    EXPECT_TRUE(closed);
    EXPECT_EQ(seenTitle, QString("Zelto"));
    EXPECT_EQ(seenText, QString("Te hemos enviado tu nueva contraseña."));
    // No modal window may be left behind, or the rest of the program would stay blocked.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The address offered where no browser opens is copied with Ctrl+C alone:
// whatever the selection became meanwhile, it is whole again each time the
// message becomes the active window.
TEST(MessageWindowPages, AnOfferedAddressIsSelectedWheneverTheMessageIsActivated)
{
    MessageWindow message(MessageWindow::NewPasswordSent, "Zelto", "Copia esta dirección:");
    message.setAddress("https://example.org/ayuda");
    auto* field = message.findChild<QLineEdit*>("lineEditAddress");
    ASSERT_NE(field, nullptr);
    QWidget other;
    // The first round covers the opening of the window. The second proves that the selection is
    // renewed on activation and not just at first show: the message was never hidden in between,
    // only left by the keyboard.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        message.show();
        message.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return message.isActiveWindow(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 10000));
        EXPECT_EQ(field->selectedText(), field->text());
        // Something takes the selection away, and another window the keyboard.
        field->deselect();
        other.show();
        other.activateWindow();
        // Waits until the other window really is active; without that change the next round's
        // activateWindow() would have nothing to do, and the cleared selection would not be
        // renewed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 10000));
    }
}

} // namespace

#include "MessageWindowTest.moc"
