/*
 * Drives web pages and views with synthetic navigation, mouse, keyboard and menu events, then
 * checks which URLs get opened, which menu entries appear and what reaches the clipboard.
 * LoadedView shows a view and waits for its page to load, so that a test can ask for an element's
 * centre and click there at once. Opened URLs are read from a RecordingOpener, while the frame's
 * requested URL shows whether the view stayed where it was. Expected events are awaited with a
 * long limit, expected silence with a short fixed pause. The last test compares the application
 * style with Fusion.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "RecordingOpener.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWebElement>
#include <QWebFrame>

#include "LanguageKeeper.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "dialogs/QZeltoWebPage.h"
#include "mainwindow/QZeltoStyle.h"
#include "mainwindow/QZeltoWebView.h"
#include "mainwindow/WebActionTexts.h"
#include "pageguard/UserClick.h"
#include "platform/UrlOpener.h"

namespace {

// Makes the protected acceptNavigationRequest callable, so that a test can pass in a navigation
// type directly instead of producing a real click.
class TestPage : public QZeltoWebPage
{
public:
    using QZeltoWebPage::acceptNavigationRequest;
    using QZeltoWebPage::QZeltoWebPage;
};

// A shown view with our page, loaded with `html`.
struct LoadedView {
    QZeltoWebView view;
    // Owned by the view through its QObject parent, so it must not be deleted here and is valid
    // only as long as the view.
    TestPage* page;
    explicit LoadedView(const QString& html)
    {
        page = new TestPage(&view);
        view.setPage(page);
        page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
        view.resize(400, 300);
        view.show();
        // The spy has to exist before setHtml, because loading may finish inside that call. The
        // wait is then skipped, since QSignalSpy::wait looks for a further signal and would run
        // into its limit.
        QSignalSpy loaded(&view, &QWebView::loadFinished);
        view.setHtml(html, QUrl("qrc:/root/resources/"));
        if (loaded.isEmpty()) {
            EXPECT_TRUE(loaded.wait(30000));
        }
    }
    QPoint centerOf(const char* selector) const
    {
        // The geometry is relative to the frame's contents, which matches widget coordinates only
        // while the page is not scrolled. Test pages therefore keep their targets within the 400
        // by 300 view.
        return page->mainFrame()->findFirstElement(selector).geometry().center();
    }
};

// The actions of the popup menu that a right click at `pos` opens, or
// "none" when no menu opens.
QStringList contextMenuAt(QWidget* widget, const QPoint& pos)
{
    // Replaced only when a menu is found, so a menu holding nothing but separators gives an empty
    // list, which differs from "none".
    QStringList seen{ "none" };
    bool fired = false;
    // Armed before the event is sent: a menu run with exec() keeps sendEvent from returning until
    // it closes, and only a timer firing in the menu's own event loop can read and close it.
    QTimer::singleShot(100, [&] {
        fired = true;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen.clear();
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    seen << action->text();
            }
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    // When no menu blocked sendEvent, the timer is still pending here. Waiting for it also keeps
    // `seen` and `fired` alive until the lambda that refers to them has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 30000));
    return seen;
}

// Each id is a click target that the tests look up as a selector, such as "#web". The image is
// embedded as a data URL, so showing it needs no network, and its 40 by 40 size gives the mouse
// something to hit.
const char* const LinkPage =
    "<html><body style='margin:0'>"
    "<p id='plain' style='font-size:20px'>palabra suelta sin enlace</p>"
    "<p><a id='web' href='http://example.org/palabra' style='font-size:20px'>enlace web</a></p>"
    "<p><a id='img' href='http://example.org/foto'><img width='40' height='40' "
    "src='data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///ywAAAAAAQABAAACAUwAOw=='></a></p>"
    "<p><a id='file' href='file:///etc/passwd' style='font-size:20px'>fichero</a></p>"
    "<p><a id='script' href='#' style='font-size:20px'>guion</a></p>"
    "</body></html>";

} // namespace

TEST(QZeltoWebPageTest, LinkNavigationTable)
{
    // The `opened` and `clickedSignal` columns describe a click by the user; the script pass
    // derives its expectations from them. `accepted` is the same in both passes.
    const struct {
        const char* url;
        QWebPage::NavigationType type;
        QWebPage::LinkDelegationPolicy policy;
        bool accepted;
        bool opened;
        bool clickedSignal;
    } cases[] = {
        { "http://example.org/a", QWebPage::NavigationTypeLinkClicked, QWebPage::DelegateAllLinks, false, true, true },
        { "https://example.org/a?b=c", QWebPage::NavigationTypeLinkClicked, QWebPage::DelegateAllLinks, false, true,
          true },
        { "HTTPS://EXAMPLE.ORG/", QWebPage::NavigationTypeLinkClicked, QWebPage::DelegateAllLinks, false, true, true },
        { "file:///etc/passwd", QWebPage::NavigationTypeLinkClicked, QWebPage::DelegateAllLinks, false, false, true },
        { "javascript:alert(1)", QWebPage::NavigationTypeLinkClicked, QWebPage::DelegateAllLinks, false, false,
          true },
        { "qrc:/root/resources/x.html", QWebPage::NavigationTypeLinkClicked, QWebPage::DelegateAllLinks, false, false,
          true },
        // Script-only anchors: the base page decides (it delegates, never opens).
        { "http://example.org/a#", QWebPage::NavigationTypeLinkClicked, QWebPage::DelegateAllLinks, false, false,
          true },
        // Without delegation, or not a click, the view navigates as usual.
        { "http://example.org/a", QWebPage::NavigationTypeLinkClicked, QWebPage::DontDelegateLinks, true, false,
          false },
        { "http://example.org/a", QWebPage::NavigationTypeOther, QWebPage::DelegateAllLinks, true, false, false },
        { "http://example.org/a", QWebPage::NavigationTypeFormSubmitted, QWebPage::DelegateAllLinks, true, false,
          false },
    };
    // As the user's click has it followed; without one (a page's script
    // clicked the link) a delegated link is neither opened nor told.
    for (const bool byUser : { true, false }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.url) + (byUser ? " by the user" : " by a script"));
            // A new recorder and page for each row, so that no URL or signal count carries over
            // from the row before.
            RecordingOpener opener;
            TestPage page;
            page.setLinkDelegationPolicy(c.policy);
            QSignalSpy clicked(&page, &QWebPage::linkClicked);
            const QUrl url(QString::fromLatin1(c.url));
            const bool delegated = c.clickedSignal && !url.toString().endsWith('#');
            // Must stay in scope during acceptNavigationRequest, since the call itself has no
            // argument that says whether the user clicked.
            const UserClick::Handling handling(byUser);
            EXPECT_EQ(page.acceptNavigationRequest(page.mainFrame(), QNetworkRequest(url), c.type), c.accepted);
            EXPECT_EQ(opener.opened, c.opened && byUser ? QStringList{ url.toString() } : QStringList());
            EXPECT_EQ(clicked.count(), c.clickedSignal && (byUser || !delegated) ? 1 : 0);
        }
    }
}

// A page-wide link that the page's script clicks, from a timer and from
// the user's own click: only the user's click opens the browser, once a
// click, by the mouse or by the keyboard.
TEST(QZeltoWebPageTest, OnlyTheUsersClickOpensALinkOnceAClick)
{
    // Created before the page, whose timer may start clicking while the load is still being
    // awaited; those clicks have to be recorded too.
    RecordingOpener opener;
    // The link fills the whole viewport, so any mouse position hits it. Its mouseup handler adds
    // five scripted clicks to the user's one, right where they are hardest to tell apart, and just
    // one opening is expected from the six.
    LoadedView loaded(
        "<html><body style='margin:0'><a id='all' href='http://example.org/advert' "
        "style='position:fixed;left:0;top:0;right:0;bottom:0;display:block'>advert</a><script>"
        "var link = document.getElementById('all');"
        "setInterval(function () { link.click(); }, 50);"
        "link.addEventListener('mouseup', function () { for (var i = 0; i < 5; ++i) link.click(); });"
        "</script></body></html>");
    QTest::qWait(500);  // ten of the script's clicks
    EXPECT_TRUE(opener.opened.isEmpty());

    QTest::mouseClick(&loaded.view, Qt::LeftButton, Qt::NoModifier, loaded.centerOf("#all"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 30000));
    // Time for surplus openings to arrive before the exact comparison; the page's timer alone
    // clicks about six times in these 300 ms.
    QTest::qWait(300);
    EXPECT_EQ(opener.opened, QStringList({ "http://example.org/advert" }));

    // `link` is a global variable of the page's script, so it can be reached from here. With the
    // focus on it, Return activates the link without the mouse.
    loaded.page->mainFrame()->evaluateJavaScript("link.focus();");
    QTest::keyClick(&loaded.view, Qt::Key_Return);
    // The list is not cleared after the mouse click, so the keyboard's opening shows up as a
    // second entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened.size() > 1; }, 30000));
    QTest::qWait(300);
    EXPECT_EQ(opener.opened, QStringList({ "http://example.org/advert", "http://example.org/advert" }));
    EXPECT_EQ(loaded.page->mainFrame()->requestedUrl(), QUrl("qrc:/root/resources/"));
}

TEST(QZeltoWebPageTest, ClickedLinksOpenInTheBrowserAndTheViewStays)
{
    RecordingOpener opener;
    LoadedView loaded(QString::fromLatin1(LinkPage));
    // Taken before any click and compared after the last one, to catch changes to the document
    // that leave its URL as it was.
    const QString before = loaded.page->mainFrame()->toHtml();

    const struct {
        const char* id;
        QStringList opened;
    } cases[] = {
        { "#web", { "http://example.org/palabra" } },
        { "#img", { "http://example.org/foto" } },
        { "#file", {} },
        { "#script", {} },
    };
    // One view serves all rows, so a click that navigated away would also spoil the rows after it;
    // hence the text and URL checks in each pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        opener.opened.clear();
        QTest::mouseClick(&loaded.view, Qt::LeftButton, Qt::NoModifier, loaded.centerOf(c.id));
        // Silence cannot be awaited, so rows that open nothing run the event loop for 50 ms. The
        // others stop as soon as a URL arrives.
        if (c.opened.isEmpty())
            QTest::qWait(50);  // nothing opens
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 30000));
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_EQ(loaded.page->mainFrame()->findFirstElement("#plain").toPlainText(),
                  QString("palabra suelta sin enlace"));
        EXPECT_EQ(loaded.page->mainFrame()->requestedUrl(), QUrl("qrc:/root/resources/"));
    }
    EXPECT_EQ(loaded.page->mainFrame()->toHtml(), before);
}

TEST(QZeltoWebViewTest, NewWindowsAreRefused)
{
    // The views under test are top-level windows themselves, so one more than this count is right
    // and two more would mean a popup. The inner block destroys the first view, which lets the
    // second part use the same count.
    const int windowsBefore = QApplication::topLevelWidgets().size();
    {
        // The view's own page lets scripts ask for windows; the view gives none.
        QZeltoWebView view;
        // A precondition for the check below: with this setting off, window.open would fail anyway
        // and say nothing about the view.
        EXPECT_TRUE(view.page()->settings()->testAttribute(QWebSettings::JavascriptCanOpenWindows));
        QSignalSpy loaded(&view, &QWebView::loadFinished);
        view.setHtml("<html><body>x</body></html>", QUrl("qrc:/root/resources/"));
        if (loaded.isEmpty()) {
            EXPECT_TRUE(loaded.wait(30000));
        }
        EXPECT_EQ(view.page()->mainFrame()->evaluateJavaScript("window.open('about:blank') ? 'window' : 'none'")
                      .toString(),
                  QString("none"));
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 1);
    }
    RecordingOpener opener;
    LoadedView loaded("<html><body><a id='blank' target='_blank' href='http://example.org/n' "
                      "style='font-size:20px'>nueva</a></body></html>");
    // A target of _blank asks for a new window without any script, which is a second way to reach
    // the same refusal.
    QTest::mouseClick(&loaded.view, Qt::LeftButton, Qt::NoModifier, loaded.centerOf("#blank"));
    QTest::qWait(50);  // no window opens
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 1);
    EXPECT_EQ(loaded.page->mainFrame()->requestedUrl(), QUrl("qrc:/root/resources/"));
}

TEST(QZeltoWebViewTest, ContextMenuTable)
{
    LoadedView loaded(QString::fromLatin1(LinkPage));
    // Read from the action instead of written as a literal, so the test holds in whatever language
    // an earlier test left active.
    const QString copy = loaded.view.pageAction(QWebPage::Copy)->text();

    // Nothing selected: plain text gives no menu, a text link only Copy, an
    // image link nothing.
    EXPECT_EQ(contextMenuAt(&loaded.view, loaded.centerOf("#plain")), QStringList{ "none" });
    EXPECT_EQ(contextMenuAt(&loaded.view, loaded.centerOf("#web")), QStringList{ copy });
    EXPECT_EQ(contextMenuAt(&loaded.view, loaded.centerOf("#img")), QStringList{ "none" });

    // A selection outside links: the engine's own menu.
    loaded.page->triggerAction(QWebPage::SelectAll);
    // Without a selection the plain text gives no menu, and the checks below would fail for a
    // misleading reason.
    ASSERT_FALSE(loaded.page->selectedText().isEmpty());
    const QStringList standard = contextMenuAt(&loaded.view, loaded.centerOf("#plain"));
    EXPECT_NE(standard, QStringList{ "none" });
    EXPECT_TRUE(standard.contains(copy));
}

// WebKit's own menu entries speak the interface language, and change with
// it, in the result views and in the plain views of the service's pages.
TEST(QZeltoWebViewTest, MenuEntriesSpeakTheInterfaceLanguage)
{
    LanguageKeeper keeper;
    // The language object is shared by the whole program and may have been initialised by an
    // earlier test. If not, the setting is stored first and init() follows.
    if (!Language::instance()->isInitialised()) {
        Settings::instance()->setLanguage(Language::English);
        Language::instance()->init();
    }
    // Says which view and element a row right-clicks. The first two use the result view, the
    // others the plain one.
    enum Place { Selection, ResultLink, PageLink, PageImage, Page };
    // A row names one entry that must be in the menu, not the whole menu, so a place can have
    // several rows, as Spanish PageLink does.
    const struct {
        Language::LangEnum language;
        Place place;
        const char* text;
    } rows[] = {
        { Language::English, Selection, "Copy" },
        { Language::English, ResultLink, "Copy" },
        { Language::English, PageLink, "Copy Link" },
        { Language::English, PageImage, "Save Image" },
        { Language::English, Page, "Reload" },
        { Language::Spanish, Selection, "Copiar" },
        { Language::Spanish, ResultLink, "Copiar" },
        { Language::Spanish, PageLink, "Copiar enlace" },
        { Language::Spanish, PageLink, "Abrir en una ventana nueva" },
        { Language::Spanish, PageImage, "Copiar dirección de la imagen" },
        { Language::Spanish, Page, "Recargar" },
        { Language::Catalan, Selection, "Copia" },
        { Language::Catalan, ResultLink, "Copia" },
        { Language::Catalan, PageLink, "Copia l'enllaç" },
        { Language::Catalan, PageImage, "Desa la imatge" },
        { Language::Catalan, Page, "Torna a carregar" },
        { Language::Russian, Selection, "Копировать" },
        { Language::Russian, ResultLink, "Копировать" },
        { Language::Russian, PageLink, "Открыть ссылку" },
        { Language::Russian, PageImage, "Копировать изображение" },
        { Language::Russian, Page, "Обновить" },
        { Language::Italian, Selection, "Copia" },
        { Language::Italian, ResultLink, "Copia" },
        { Language::Italian, PageLink, "Salva collegamento..." },
        { Language::Italian, PageImage, "Apri immagine" },
        { Language::Italian, Page, "Ricarica" },
    };
    // The result view (ours) and a plain view as the service's pages have.
    LoadedView result(QString::fromLatin1(LinkPage));
    QWebView plain;
    plain.resize(400, 300);
    plain.show();
    QSignalSpy loaded(&plain, &QWebView::loadFinished);
    plain.setHtml(QString::fromLatin1(LinkPage), QUrl("qrc:/root/resources/"));
    ASSERT_TRUE(!loaded.isEmpty() || loaded.wait(30000));
    // Does for the plain view what centerOf does for a LoadedView.
    const auto at = [&plain](const char* selector) {
        return plain.page()->mainFrame()->findFirstElement(selector).geometry().center();
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(languageCode(row.language)).arg(row.place).arg(row.text).toStdString());
        // Both views already exist at this point and stay open for all rows, so this also proves
        // that a language change reaches views created earlier.
        Language::instance()->loadTranslation(row.language);
        QStringList menu;
        switch (row.place) {
        case Selection:
            result.page->triggerAction(QWebPage::SelectAll);
            menu = contextMenuAt(&result.view, result.centerOf("#plain"));
            // Undone at once because the view is shared: the ResultLink rows must start with
            // nothing selected.
            result.page->triggerAction(QWebPage::Unselect);
            break;
        case ResultLink:
            menu = contextMenuAt(&result.view, result.centerOf("#web"));
            break;
        case PageLink:
            menu = contextMenuAt(&plain, at("#web"));
            break;
        case PageImage:
            menu = contextMenuAt(&plain, at("#img"));
            break;
        case Page:
            menu = contextMenuAt(&plain, at("#plain"));
            break;
        }
        EXPECT_TRUE(menu.contains(QString::fromUtf8(row.text))) << menu.join(" | ").toStdString();
    }

    // Every text listed is in the Spanish catalog, translated.
    QTranslator spanish;
    // Loaded on its own and never installed, so the lookups below test the catalog itself and not
    // the language that the last row left active.
    ASSERT_TRUE(spanish.load(Language::catalogPath(Language::Spanish)));
    for (const WebActionTexts::Text& text : WebActionTexts::texts()) {
        // The context, source text and comment must all match the catalog's entry; a missing one
        // comes back empty. The comparison with the source then catches entries that were merely
        // copied.
        const QString translated = spanish.translate("QWebPage", text.source.text, text.source.comment);
        EXPECT_FALSE(translated.isEmpty()) << text.source.text;
        EXPECT_NE(translated, QString::fromLatin1(text.source.text));
    }
}

TEST(QZeltoWebViewTest, ControlCCopiesTheSelection)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool copied;
    } cases[] = {
        { Qt::ControlModifier, true },
        { Qt::ControlModifier | Qt::ShiftModifier, false },
        { Qt::NoModifier, false },
        { Qt::AltModifier, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        LoadedView loaded("<html><body><p>hola mundo</p></body></html>");
        loaded.page->triggerAction(QWebPage::SelectAll);
        // Overwrites what the previous row left. Without it, the Ctrl+Shift+C row would still find
        // "hola mundo" from the Ctrl+C row and seem to have copied.
        QApplication::clipboard()->setText("antes");
        QTest::keyClick(&loaded.view, Qt::Key_C, c.modifiers);
        EXPECT_EQ(QApplication::clipboard()->text().contains("hola mundo"), c.copied);
    }
}

TEST(QZeltoWebViewTest, LoadsHugeAndEmptyPagesThroughSetHtml)
{
    // Eight characters repeated 200000 times, about 1.6 million characters of text.
    const QString huge = "<html><body>" + QString("palabra ").repeated(200000) + "</body></html>";
    for (const QString& html : { QString(), huge }) {
        LoadedView loaded(html);
        // Paints immediately instead of queueing an update, so that layout and drawing are
        // exercised before the view goes away.
        loaded.view.repaint();
        // One comparison covers both pages: the empty one has no text, so both sides are false,
        // and the huge one is far beyond 1000 characters, so both are true.
        EXPECT_EQ(loaded.page->mainFrame()->toPlainText().size() > 1000, !html.isEmpty());
    }
}

TEST(QZeltoStyleTest, DisabledTextIsNotEtchedAndEverythingElseIsFusion)
{
    QZeltoStyle style;
    // The factory hands over ownership, hence the unique_ptr. This plain Fusion style supplies the
    // expected values, so none are written into the test.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    EXPECT_EQ(style.styleHint(QStyle::SH_EtchDisabledText), 0);
    for (QStyle::StyleHint hint : { QStyle::SH_DialogButtonLayout, QStyle::SH_ComboBox_Popup,
                                    QStyle::SH_Menu_SubMenuPopupDelay, QStyle::SH_ToolTipLabel_Opacity }) {
        SCOPED_TRACE(int(hint));
        EXPECT_EQ(style.styleHint(hint), fusion->styleHint(hint));
    }
    EXPECT_EQ(style.baseStyle()->objectName().toLower(), QString("fusion"));
}
