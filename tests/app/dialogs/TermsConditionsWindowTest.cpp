/*
 * Drives the terms window as a user would and looks at its page through the web view found by the
 * object name "webView". The page is picked when a window is built, so a test sets the language or
 * the testing settings first and builds the window after. Loading goes on in the event loop, hence
 * the waiting for text before the page is used. Language and testing settings are shared by the
 * whole process, and the tests that change them put them back or load an empty folder at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include "RecordingOpener.h"
#include "core/Language.h"
#include "core/TestingSettings.h"
#include "dialogs/TermsConditionsWindow.h"
#include "mainwindow/QZeltoWebView.h"
#include "platform/UrlOpener.h"

namespace {

// Remembers the language in force, loads another and loads the first again when the scope ends.
// Declare it before the window: locals are destroyed in reverse order, so the window is gone
// before the language changes back.
class ScopedInterfaceLanguage
{
public:
    explicit ScopedInterfaceLanguage(Language::LangEnum language)
        : before(Language::instance()->language())
    {
        Language::instance()->loadTranslation(language);
    }
    ~ScopedInterfaceLanguage() { Language::instance()->loadTranslation(before); }

private:
    Language::LangEnum before;
};

QWebFrame* frameOf(TermsConditionsWindow& window)
{
    return window.findChild<QZeltoWebView*>("webView")->page()->mainFrame();
}

// Runs the event loop until the text is in the page, for at most 30 seconds. It gives false on a
// timeout and leaves it to the caller to fail the test.
bool waitForText(TermsConditionsWindow& window, const QString& text)
{
    return QTest::qWaitFor([&] { return frameOf(window)->toPlainText().contains(text); }, 30000);
}

TEST(TermsConditionsWindowTest, ThePageFollowsTheInterfaceLanguage)
{
    // Catalan, Default and the bare number 9 have no page of their own here and expect the Spanish
    // one, so a language without a page still shows terms instead of an empty view.
    const struct {
        Language::LangEnum language;
        const char* page;
        const char* heading;
    } cases[] = {
        { Language::Spanish, "es", "Términos y condiciones de uso de Zelto Desktop" },
        { Language::Catalan, "es", "Términos y condiciones de uso de Zelto Desktop" },
        { Language::Default, "es", "Términos y condiciones de uso de Zelto Desktop" },
        { Language::English, "en", "Zelto Desktop Terms and Conditions of Use" },
        { Language::Russian, "ru", "Условия использования Zelto Desktop" },
        { Language::Italian, "it", "Termini e condizioni d'uso di Zelto Desktop" },
        { static_cast<Language::LangEnum>(9), "es", "Términos y condiciones de uso de Zelto Desktop" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The path and the shown heading are checked apart: the first proves the choice, the
        // second that the file behind it really loads in the view.
        EXPECT_EQ(TermsConditionsWindow::pagePath(c.language),
                  QString(":/root/resources/terms_conditions_%1.html").arg(c.page));
        ScopedInterfaceLanguage language(c.language);
        TermsConditionsWindow window;
        EXPECT_TRUE(waitForText(window, QString::fromUtf8(c.heading)));
    }
}

TEST(TermsConditionsWindowTest, PagesAreSelfContained)
{
    for (const char* code : { "es", "en", "ru", "it" }) {
        SCOPED_TRACE(code);
        // Naming the file does not touch it. What counts is that open() comes after the window has
        // been built.
        QFile file(QString(":/root/resources/terms_conditions_%1.html").arg(code));
        TermsConditionsWindow window;   // registers the pages
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains("<style>"));
        // The style must sit in the page itself, and scripts and images are ruled out in upper or
        // lower case. The two kinds of link looked for below are the ones that
        // LinksOpenOutsideAndThePageStays clicks.
        EXPECT_FALSE(html.contains("<script", Qt::CaseInsensitive));
        EXPECT_FALSE(html.contains("<img", Qt::CaseInsensitive));
        EXPECT_TRUE(html.contains("href=\"https://"));
        EXPECT_TRUE(html.contains("href=\"mailto:"));
    }
}

TEST(TermsConditionsWindowTest, OpensAt710By610AndShrinksTo400)
{
    TermsConditionsWindow window;
    EXPECT_EQ(window.objectName(), QString("TermsConditionsWindowClass"));
    EXPECT_EQ(window.windowTitle(), QString("Zelto Términos y Condiciones"));
    EXPECT_EQ(window.windowModality(), Qt::WindowModal);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    window.show();
    EXPECT_EQ(window.size(), QSize(710, 610));
    EXPECT_EQ(window.minimumSize(), QSize(400, 400));

    auto* close = window.findChild<QPushButton*>("closeButton");
    auto* maximize = window.findChild<QPushButton*>("maximizeButton");
    // Both buttons are used through their pointers from here on, so a missing one has to stop the
    // test.
    ASSERT_TRUE(close && maximize);
    EXPECT_EQ(close->toolTip(), QString("Cerrar"));
    EXPECT_EQ(close->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(maximize->toolTip(), QString("Maximizar"));
    EXPECT_TRUE(maximize->testAttribute(Qt::WA_NoMousePropagation));
    EXPECT_EQ(window.findChild<QWidget*>("gripWidget")->cursor().shape(), Qt::SizeFDiagCursor);

    // The grip takes it down to 400 x 400 and no further.
    window.grab();
    const QPoint grip = window.mapToGlobal(window.gripPosition() + QPoint(3, 3));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, window.mapFromGlobal(grip));
    // The move is built by hand so that it carries the left button as held, which makes it a drag.
    // It aims 1000 pixels up and left: 710 - 1000 and 610 - 1000 are both negative, so the minimum
    // of 400 x 400 decides the size.
    QMouseEvent move(QEvent::MouseMove, window.mapFromGlobal(grip - QPoint(1000, 1000)), grip - QPoint(1000, 1000),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QTest::mouseRelease(&window, Qt::LeftButton);
    EXPECT_EQ(window.size(), QSize(400, 400));

    maximize->click();
    EXPECT_TRUE(window.isShapedMaximized());
    // The second click must bring back the size from just before maximising, 400 x 400, and not
    // the opening size of 710 x 610.
    maximize->click();
    EXPECT_EQ(window.size(), QSize(400, 400));
    close->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(TermsConditionsWindowTest, LinksOpenOutsideAndThePageStays)
{
    // The opener has to be in place before the click, since its list is what shows where the link
    // went.
    RecordingOpener opener;
    ScopedInterfaceLanguage language(Language::English);
    TermsConditionsWindow window;
    window.show();
    ASSERT_TRUE(waitForText(window, "Terms and Conditions"));
    QZeltoWebView* view = window.findChild<QZeltoWebView*>("webView");
    const QString before = frameOf(window)->toHtml();
    for (const char* selector : { "a[href^=\"https:\"]", "a[href^=\"mailto:\"]" }) {
        SCOPED_TRACE(selector);
        // Emptied for each selector, so that the comparison below also fails when one click opens
        // a link twice.
        opener.opened.clear();
        const QWebElement link = frameOf(window)->findFirstElement(selector);
        ASSERT_FALSE(link.isNull());
        frameOf(window)->scrollToAnchor(QString());
        // Element geometry counts from the top of the document, a click from the top of the view.
        // A link 21 pixels high at 900 is scrolled to 850; its centre, 910, is then clicked at 60.
        // The position is read back after scrolling because the frame keeps it within the page, so
        // near either end it can differ from what was asked.
        frameOf(window)->setScrollPosition(QPoint(0, link.geometry().top() - 50));
        QCoreApplication::processEvents();
        const QPoint at = link.geometry().center() - frameOf(window)->scrollPosition();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 30000));
        EXPECT_EQ(opener.opened, QStringList { link.attribute("href") });
        // Unchanged markup shows that the view did not follow the link itself.
        EXPECT_EQ(frameOf(window)->toHtml(), before);
    }
}

TEST(TermsConditionsWindowTest, TheDeveloperOverrideTurnsTheContextMenuOff)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("testing_settings.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<TestingSettings><WebView contextMenuEnabled=\"false\"/></TestingSettings>");
    // Closing writes out what is still buffered, so load() finds the whole file.
    file.close();
    TestingSettings::instance()->setDataDir(dir.path());
    TestingSettings::instance()->load();
    {
        TermsConditionsWindow window;
        EXPECT_EQ(window.findChild<QZeltoWebView*>("webView")->contextMenuPolicy(), Qt::NoContextMenu);
    }
    // Loading from a folder without the file shows the menu policy without the override, and keeps
    // the setting from reaching later tests in the same process.
    QTemporaryDir empty;
    TestingSettings::instance()->setDataDir(empty.path());
    TestingSettings::instance()->load();
    TermsConditionsWindow window;
    EXPECT_NE(window.findChild<QZeltoWebView*>("webView")->contextMenuPolicy(), Qt::NoContextMenu);
}

} // namespace
