// The result tabs and the web look-ups against the stand-in look-up services
// over loopback: translation (good answer, each error, time-out, daily
// limit, markup), the definition look-up (found, not found), the image tab
// and the web search in the browser.
#include <gtest/gtest.h>

#include "dialogs/QZeltoWebPage.h"
#include "pageguard/PageScriptGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTextEdit>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebView>

#include <functional>
#include <memory>

#include "AnalyticsQueue.h"
#include "LanguageKeeper.h"
#include "LookupStandIn.h"
#include "LoopbackHttpServer.h"
#include "PrivateHome.h"
#include "RecordingOpener.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "mainwindow/LookupBridge.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QButtonFlickr.h"
#include "platform/UrlOpener.h"
#include "services/Analytics.h"

namespace {

class MainWindowTabsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir home;
        enterPrivateHome(home);
    }

    void SetUp() override
    {
        clearAnalytics();
        // The connection as the machine has it: the searches offline (the
        // web service's address is a placeholder), the look-ups at the
        // stand-in's (a real one) fetched; put back as found.
        hadForcedOnline = qEnvironmentVariableIsSet("ZELTO_FORCE_ONLINE");
        forcedOnline = qgetenv("ZELTO_FORCE_ONLINE");
        qunsetenv("ZELTO_FORCE_ONLINE");
        lookups = std::make_shared<LookupStandIn>();
        server.addService(lookups);
        ASSERT_TRUE(server.start());
        const QString base = "http://" + server.hostAndPort();
        Settings* settings = Settings::instance();
        shipped = { settings->translationLookupUrl(), settings->definitionLookupUrl(),
                    settings->imageLookupLibraryUrl(), settings->webSearchUrl(), settings->lookupServiceKey() };
        settings->setTranslationLookupUrl(base + "/language/translate/v2");
        settings->setDefinitionLookupUrl(base + "/dictionary/json");
        settings->setImageLookupLibraryUrl(base + "/jsapi");
        settings->setWebSearchUrl(base + "/search");
        settings->setLookupServiceKey("test-key-&-more");

        window = new MainWindow(nullptr);
        window->show();
        window->showLoggedInUi();
        view = window->findChild<QWebView*>("webView");
        term = window->findChild<QComboBox*>("lineEditTerm");
        translateView = window->findChild<QWebView*>("webViewGoogleTranslate");
        defineView = window->findChild<QWebView*>("webViewGoogleDefine");
        imagesView = window->findChild<QWebView*>("webViewGoogleImages");
        ASSERT_TRUE(view && term && translateView && defineView && imagesView);
        // The image page is there; its search library comes when it searches.
        ASSERT_TRUE(QTest::qWaitFor([&] { return inPage(imagesView, "typeof image_search").toString() == "function"; },
                                    30000));
        window->slotChangeToTranslateTab();
    }

    void TearDown() override
    {
        delete window;
        server.stop();
        // Later suites of the process see the look-ups' own addresses.
        Settings* settings = Settings::instance();
        settings->setTranslationLookupUrl(shipped.translation);
        settings->setDefinitionLookupUrl(shipped.definition);
        settings->setImageLookupLibraryUrl(shipped.images);
        settings->setWebSearchUrl(shipped.webSearch);
        settings->setLookupServiceKey(shipped.key);
        if (hadForcedOnline)
            qputenv("ZELTO_FORCE_ONLINE", forcedOnline);
        else
            qunsetenv("ZELTO_FORCE_ONLINE");
    }

    bool hadForcedOnline = false;
    QByteArray forcedOnline;

    struct LookUpSettings {
        QString translation, definition, images, webSearch, key;
    } shipped;

    QVariant inPage(QWebView* page, const QString& script)
    {
        return page->page()->mainFrame()->evaluateJavaScript(script);
    }

    // With ZELTO_SHOTS_DIR set, the window's picture goes there (for a look
    // by eye, under Xvfb).
    void saveShot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("ZELTO_SHOTS_DIR");
        if (folder.isEmpty())
            return;
        QTest::qWait(500);  // pictures for a look by eye only: the page has painted
        window->grab().save(folder + "/" + name + ".png");
    }

    QString translation() { return inPage(translateView, "document.getElementById('translation').textContent").toString(); }

    void typeAndSearch(const QString& word)
    {
        term->lineEdit()->selectAll();
        QTest::keyClicks(term->lineEdit(), word);
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    }

    bool waitForResults(const QString& expectedText)
    {
        return QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results)
                   && view->page()->mainFrame()->toPlainText().contains(expectedText);
        }, 30000);
    }

    QList<RecordedRequest> requestsTo(const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests()) {
            if (request.path == path)
                found << request;
        }
        return found;
    }

    // A search in the Google Translate tab with "casa" shown.
    void showTranslateTabFor(const QString& word, const QString& expected)
    {
        typeAndSearch(word);
        ASSERT_TRUE(waitForResults(expected));
        window->slotChangeToGoogleTranslateTab();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QFrame*>("frameGoogleTranslate")->isVisible(); },
                                    30000));
    }

    // Shows the translation panel. After an error or a time-out the panel
    // asks for its translation again: that request reaches the service before
    // this returns, so that what a test queues next meets its own request.
    void showTranslationPanel()
    {
        const int asked = requestsTo("/language/translate/v2").size();
        window->slotSearchTabChanged(0);
        if (inPage(translateView, "g_timer !== null").toBool()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/language/translate/v2").size() > asked; }, 30000));
        }
    }

    // A reply without dictionary items for the word last searched.
    void replyWithoutItems()
    {
        ServerInterface::ControlData data;
        data.seqNum = 9191;
        data.search.text = "<!DOCTYPE html><html><body>nothing here</body></html>";
        window->setPendingSearch(9191);
        window->setSearchState(MainWindow::Waiting);
        window->slotEndSearch(data);
    }

    LoopbackHttpServer server;
    std::shared_ptr<LookupStandIn> lookups;
    MainWindow* window = nullptr;
    QWebView* view = nullptr;
    QComboBox* term = nullptr;
    QWebView* translateView = nullptr;
    QWebView* defineView = nullptr;
    QWebView* imagesView = nullptr;
};

TEST_F(MainWindowTabsTest, EachTabShowsItsPageForTheCurrentWord)
{
    const int translated = countEvents("Global.GoogleTranslate.Ok");
    showTranslateTabFor("casa", "house");

    // Text translation: the context of the word goes to the service, the
    // answer is shown with the word in bold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("is big & pretty."); }, 30000))
        << translation().toStdString();
    EXPECT_EQ(inPage(translateView, "document.querySelector('#translation b').textContent").toString(), "house");
    EXPECT_EQ(inPage(translateView, "document.querySelectorAll('#translation br').length").toInt(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return countEvents("Global.GoogleTranslate.Ok") == translated + 1; }, 30000));
    ASSERT_EQ(requestsTo("/language/translate/v2").size(), 1);
    const QUrlQuery query(QString::fromLatin1(requestsTo("/language/translate/v2").first().query));
    EXPECT_EQ(query.queryItemValue("key", QUrl::FullyDecoded), "test-key-&-more");
    EXPECT_FALSE(query.hasQueryItem("source")) << "Auto sends no source language";
    EXPECT_EQ(query.queryItemValue("target"), "es");
    EXPECT_EQ(query.queryItemValue("callback"), "translateText");
    EXPECT_TRUE(query.queryItemValue("q", QUrl::FullyDecoded).contains("casa"));
    auto* textBox = window->findChild<QTextEdit*>("textEditGoogleTranslate");
    EXPECT_TRUE(textBox->toPlainText().contains("casa"));
    saveShot("tab-text-translation");

    // The tab shown again for the same word translates nothing more.
    window->slotSearchTabChanged(0);
    QTest::qWait(300);  // a request would have arrived by now
    EXPECT_EQ(requestsTo("/language/translate/v2").size(), 1);

    // Images: the library's results, eight per page, four columns, without
    // the watermarks, with the other result pages as links.
    window->slotChangeToImagesTab();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return inPage(imagesView, "document.querySelectorAll('#images_content img').length").toInt() == 6;
    }, 30000));
    EXPECT_TRUE(window->findChild<QFrame*>("frameGoogleImages")->isVisible());
    EXPECT_EQ(inPage(imagesView, "document.querySelectorAll('#images_content .gs-watermark').length").toInt(), 0);
    EXPECT_EQ(inPage(imagesView, "document.querySelectorAll('#images_content tr').length").toInt(), 2);
    EXPECT_EQ(inPage(imagesView, "document.querySelectorAll('#images_content a.gichref').length").toInt(), 2);
    ASSERT_EQ(requestsTo("/images/search").size(), 1);
    const QUrlQuery images(QString::fromLatin1(requestsTo("/images/search").first().query));
    EXPECT_EQ(images.queryItemValue("q"), "casa");
    saveShot("tab-images");
    EXPECT_EQ(images.queryItemValue("rsz"), "8");
    EXPECT_EQ(images.queryItemValue("imgsz"), "medium");
    EXPECT_EQ(window->lastGoogleSearchWord(), "casa");
    window->slotSearchTabChanged(0);
    QTest::qWait(300);  // a request would have arrived by now
    EXPECT_EQ(requestsTo("/images/search").size(), 1) << "the same word is searched once";

    // Back to the dictionary tab: the results page again.
    window->slotChangeToTranslateTab();
    ASSERT_TRUE(waitForResults("house"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(window->findChild<QFrame*>("frameGoogleImages")->isVisible());
    saveShot("tab-translations");
    window->slotChangeToDefineTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    saveShot("tab-definitions");
}

TEST_F(MainWindowTabsTest, TranslationErrorsTimeOutAndDailyLimit)
{
    showTranslateTabFor("casa", "house");
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("pretty"); }, 30000));
    auto* translateButton = window->findChild<QPushButton*>("pushButtonGoogleTranslateTranslate");
    auto* translatePanel = window->findChild<QFrame*>("frameGoogleTranslate");
    auto* timeOutPanel = window->findChild<QFrame*>("frameGoogleTranslateTimeOut");
    auto* limitPanel = window->findChild<QFrame*>("frameGoogleTranslateDailyLimitExceeded");
    window->setGoogleTranslateLimitMsecs(400);

    struct Row {
        const char* name;
        LookupStandIn::TranslationAnswer answer;
        bool silence;
        const char* pageText;  // empty: nothing shown
        const char* event;
        bool timedOut;
        bool limit;
        int pageTimeOutMs;  // short where the row meets it or shows it is over
    };
    const Row rows[] = {
        { "bad language", LookupStandIn::TranslationBadLanguage, false,
          "No se ha podido detectar el idioma automáticamente.", nullptr, false, false, 2000 },
        { "other error", LookupStandIn::TranslationOtherError, false, "Error.", "Global.GoogleTranslate.Error",
          false, false, 60000 },
        { "daily limit", LookupStandIn::TranslationDailyLimit, false, "", "Global.GoogleTranslate.DailyLimitExceeded",
          false, true, 60000 },
        { "callback of another name", LookupStandIn::TranslationWrongCallback, false, nullptr,
          "Global.GoogleTranslate.TimeOut", true, false, 500 },
        { "silence", LookupStandIn::TranslationOk, true, nullptr, "Global.GoogleTranslate.TimeOut", true, false, 500 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Back on the translation panel, with the row's page time-out.
        showTranslationPanel();
        inPage(translateView, QString("TIME_OUT_MS = %1;").arg(row.pageTimeOutMs));
        lookups->setTranslationAnswer(row.answer);
        if (row.silence) {
            // Every request of the row: the panel shown again may first ask
            // again for the translation that timed out.
            Behaviour silent;
            silent.action = Behaviour::Silence;
            server.setDefaultBehaviour(silent);
        }
        window->findChild<QTextEdit*>("textEditGoogleTranslate")->setPlainText(QString::fromUtf8(row.name));
        const int before = row.event ? countEvents(row.event) : 0;
        const int errorsBefore = countEvents("Global.GoogleTranslate.Error");
        translateButton->click();
        if (row.event) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return countEvents(row.event) == before + 1; }, 30000));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return translation() == QString::fromUtf8(row.pageText); }, 30000))
                << translation().toStdString();
            QTest::qWait(row.pageTimeOutMs + 200);  // past the page's time-out: nothing more comes
            EXPECT_EQ(countEvents("Global.GoogleTranslate.Error"), errorsBefore);
        }
        if (row.pageText) {
            EXPECT_EQ(translation(), QString::fromUtf8(row.pageText));
        }
        EXPECT_EQ(window->isGoogleTranslateTimedOut(), row.timedOut);
        EXPECT_EQ(window->isGoogleTranslateLimitReached(), row.limit);
        EXPECT_EQ(timeOutPanel->isVisible(), row.timedOut);
        EXPECT_EQ(limitPanel->isVisible(), row.limit);
        EXPECT_EQ(translatePanel->isVisible(), !row.timedOut && !row.limit);
        if (row.timedOut) {
            EXPECT_EQ(window->findChild<QLabel*>("label_text_timeout")->text(),
                      QString::fromUtf8("Error accediendo a los servicios de Google"));
            saveShot("tab-text-translation-timeout");
        }
        if (row.limit) {
            saveShot("tab-text-translation-limit");
            // The limit holds for its time; then the panel comes back.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isGoogleTranslateLimitReached(); }, 30000));
        }
        server.clearBehaviours();
    }
    // A good answer after a time-out clears it.
    showTranslationPanel();
    inPage(translateView, "TIME_OUT_MS = 60000;");
    lookups->setTranslationAnswer(LookupStandIn::TranslationOk);
    window->findChild<QTextEdit*>("textEditGoogleTranslate")->setPlainText("la casa");
    translateButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("pretty"); }, 30000));
    EXPECT_FALSE(window->isGoogleTranslateTimedOut());
}

// A translation asked for again before the earlier answer came: the earlier
// answer, late, neither shows nor stops the later request's time-out.
TEST_F(MainWindowTabsTest, AnEarlierTranslationsLateAnswerLeavesTheLaterOneAlone)
{
    showTranslateTabFor("casa", "house");
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("pretty"); }, 30000));
    auto* translateButton = window->findChild<QPushButton*>("pushButtonGoogleTranslateTranslate");
    auto* text = window->findChild<QTextEdit*>("textEditGoogleTranslate");
    showTranslationPanel();
    inPage(translateView, "TIME_OUT_MS = 4000;");
    const int asked = requestsTo("/language/translate/v2").size();
    lookups->setTranslationAnswer(LookupStandIn::TranslationOk);
    Behaviour late;
    late.delayMs = 2000;
    server.queueBehaviour(late);
    text->setPlainText("la casa");
    translateButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/language/translate/v2").size() == asked + 1; }, 30000));

    lookups->setTranslationAnswer(LookupStandIn::TranslationWrongCallback);
    const int timeOuts = countEvents("Global.GoogleTranslate.TimeOut");
    text->setPlainText("otra casa");
    translateButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return countEvents("Global.GoogleTranslate.TimeOut") == timeOuts + 1; }, 30000));
    EXPECT_TRUE(window->isGoogleTranslateTimedOut());
    EXPECT_FALSE(translation().contains("pretty")) << translation().toStdString();
    server.clearBehaviours();
    lookups->setTranslationAnswer(LookupStandIn::TranslationOk);
}

// The translation page's own messages are in the interface language, and
// one on show follows a change of language.
TEST_F(MainWindowTabsTest, TheTranslationPagesOwnTextsFollowTheLanguage)
{
    const LanguageKeeper keeper;
    Language* language = Language::instance();
    // From the stored choice, which earlier tests leave as they found it.
    language->init();
    const Language::LangEnum before = language->language();
    showTranslateTabFor("casa", "house");
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("pretty"); }, 30000));
    lookups->setTranslationAnswer(LookupStandIn::TranslationOtherError);
    const struct {
        Language::LangEnum language;
        const char* error;
    } rows[] = {
        { Language::Italian, "Errore." },
        { Language::Russian, "\u041e\u0448\u0438\u0431\u043a\u0430." },
        { Language::Spanish, "Error." },
    };
    // Asked in one language, then shown while the language changes.
    for (bool askAgain : { true, false }) {
        for (const auto& row : rows) {
            SCOPED_TRACE(languageCode(row.language).toStdString() + (askAgain ? " asked" : " switched"));
            window->slotActionLanguage(row.language);
            if (askAgain) {
                window->findChild<QTextEdit*>("textEditGoogleTranslate")->setPlainText("la casa");
                window->findChild<QPushButton*>("pushButtonGoogleTranslateTranslate")->click();
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return translation() == QString::fromUtf8(row.error); }, 30000))
                << translation().toStdString();
            EXPECT_EQ(inPage(translateView, "document.documentElement.lang").toString(), languageCode(row.language));
        }
    }
    window->slotActionLanguage(before == Language::Default ? Language::Spanish : before);
}

TEST_F(MainWindowTabsTest, TranslatedMarkupShowsAsTextAndHugeTextsFit)
{
    lookups->setTranslationAnswer(LookupStandIn::TranslationMarkup);
    showTranslateTabFor("casa", "house");
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("safe"); }, 30000));
    QTest::qWait(300);  // an injected script would have run by now
    EXPECT_TRUE(translation().startsWith("<script>document.title='injected'")) << translation().toStdString();
    EXPECT_TRUE(translation().contains("<img src=\"x\"")) << translation().toStdString();
    EXPECT_TRUE(translation().endsWith("safe <i>text")) << translation().toStdString();
    EXPECT_EQ(inPage(translateView, "typeof window.injected").toString(), "undefined");
    EXPECT_EQ(inPage(translateView, "document.querySelectorAll('#translation script, #translation img').length").toInt(),
              0);
    EXPECT_EQ(translateView->title(), "Google Translation");

    // The page has no way to the result pages' calls.
    EXPECT_EQ(inPage(translateView, "typeof mainWindow.slotJSOpenBrowser").toString(), "undefined");
    EXPECT_EQ(inPage(translateView, "typeof mainWindow.slotJSGoogleTranslateOk").toString(), "function");
    EXPECT_EQ(inPage(imagesView, "typeof mainWindow.slotJSOpenBrowser").toString(), "undefined");
    EXPECT_EQ(inPage(imagesView, "typeof mainWindow.slotJSSearchNoDelay").toString(), "undefined");

    lookups->setTranslationAnswer(LookupStandIn::TranslationHuge);
    window->findChild<QPushButton*>("pushButtonGoogleTranslateTranslate")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return inPage(translateView, "document.getElementById('translation').textContent.length").toInt() > 1000000;
    }, 30000)) << [&] {
        auto* guard = qobject_cast<QZeltoWebPage*>(translateView->page())
                          ? qobject_cast<QZeltoWebPage*>(translateView->page())->findChild<PageScriptGuard*>()
                          : nullptr;
        return (guard ? guard->why() : QString("no guard")).toStdString() + " / "
               + inPage(translateView, "document.getElementById('translation').textContent.length").toString().toStdString()
               + inPage(translateView, "' characters; message \\'' + g_shown + '\\', timed out ' + g_timedOut + ', asked '"
                                        "+ !!document.getElementById('googleTranslateScript')").toString().toStdString();
    }();
}

// The searched word travels in bold to the service, asked for HTML; the
// answer keeps the bold around its translation, never as characters.
TEST_F(MainWindowTabsTest, TheSearchedWordStaysBoldInItsTranslation)
{
    lookups->setTranslationAnswer(LookupStandIn::TranslationWordByWord);
    showTranslateTabFor("casa", "house");
    // Into Spanish, the interface language: the Spanish word stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation() == "casa"; }, 30000)) << translation().toStdString();
    // A double-click on "house" in a context searches it with that context.
    window->slotJSCaptureText("house", "the <w> is big", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("grande"); }, 30000))
        << translation().toStdString();
    EXPECT_EQ(translation(), "el casa es grande");
    EXPECT_EQ(inPage(translateView, "document.querySelector('#translation b').textContent").toString(), "casa");
    EXPECT_EQ(window->findChild<QTextEdit*>("textEditGoogleTranslate")->toPlainText(), "the house is big");
}

TEST_F(MainWindowTabsTest, TextSentForTranslationIsEncodedAndCut)
{
    struct Row {
        QString text;
        QString encoded;
    };
    const Row rows[] = {
        { "100% sure", "100%25 sure" },
        { "self-made.", "self%2Dmade%2E" },
        { "<b>l'home</b>", "%3Cb%3El%27home%3C%2Fb%3E" },
        { "a\\b \"c\" ñ", "a%5Cb \"c\" ñ" },
        { "%2D", "%252D" },
        { "!#$&()*+,/:;=?@[]^_`{|}~", "%21%23%24%26%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D%5E%5F%60%7B%7C%7D%7E" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(MainWindow::encodeForTranslation(row.text), row.encoded) << row.text.toStdString();

    // Line breaks become <br/> after the encoding; the text is cut to 1024
    // characters without splitting an escape, and the count reported is that
    // of the text sent.
    showTranslateTabFor("casa", "house");
    ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("pretty"); }, 30000));
    auto* textBox = window->findChild<QTextEdit*>("textEditGoogleTranslate");
    auto* translate = window->findChild<QPushButton*>("pushButtonGoogleTranslateTranslate");
    struct Cut {
        QString text;
        int sentChars;
        QString start;
    };
    const Cut cuts[] = {
        { "uno\ndos" + QString(2000, QLatin1Char(',')), 11 + 337 * 3, "uno<br/>dos,,," },  // "%2" would be cut
        { QString(1030, QLatin1Char('a')), 1024, "aaaa" },
        { QString(400, QLatin1Char('-')), 341 * 3, "---" },  // "%" alone would be cut
    };
    for (const Cut& cut : cuts) {
        server.clearRequests();
        textBox->setPlainText(cut.text);
        translate->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("/language/translate/v2").isEmpty(); }, 30000));
        const QUrlQuery query(QString::fromLatin1(requestsTo("/language/translate/v2").first().query));
        EXPECT_EQ(query.queryItemValue("key", QUrl::FullyDecoded), "test-key-&-more");
        EXPECT_TRUE(query.queryItemValue("q", QUrl::FullyDecoded).startsWith(cut.start))
            << query.queryItemValue("q", QUrl::FullyDecoded).left(40).toStdString();
        QString count;
        for (const Analytics::Item& item : Analytics::instance()->pending()) {
            if (item.name == "Global.GoogleTranslate.CharactersTranslated")
                count = item.value;
        }
        EXPECT_EQ(count, QString::number(cut.sentChars));
    }
}

TEST_F(MainWindowTabsTest, LanguagePairStaysValid)
{
    auto* source = window->findChild<QComboBox*>("comboBoxGoogleTranslateLanguageSource");
    auto* target = window->findChild<QComboBox*>("comboBoxGoogleTranslateLanguageTarget");
    auto* swap = window->findChild<QPushButton*>("pushButtonGoogleTranslateSwapLanguages");
    ASSERT_EQ(source->count(), 9);
    ASSERT_EQ(target->count(), 8);
    EXPECT_EQ(source->currentData().toString(), "auto");

    struct Row {
        int source, target;      // chosen in this order
        int wantSource, wantTarget;
        bool swapVisible;
    };
    const Row rows[] = {
        { 3, 2, 3, 0, true },   // English to English: the target becomes Spanish
        { 1, 0, 1, 2, true },   // Spanish to Spanish: the target becomes English
        { 0, 0, 0, 0, false },  // Auto: no swap
        { 5, 4, 5, 2, true },   // French to French: English
    };
    for (const Row& row : rows) {
        target->setCurrentIndex(row.target == 0 ? 1 : 0);
        source->setCurrentIndex(row.source);
        target->setCurrentIndex(row.target);
        EXPECT_EQ(source->currentIndex(), row.wantSource) << row.source;
        EXPECT_EQ(target->currentIndex(), row.wantTarget) << row.source;
        EXPECT_EQ(!swap->isHidden(), row.swapVisible) << row.source;
    }
    // Swapping German to Portuguese gives Portuguese to German; with Auto
    // nothing changes.
    source->setCurrentIndex(7);
    target->setCurrentIndex(7);
    swap->click();
    EXPECT_EQ(source->currentData().toString(), "pt");
    EXPECT_EQ(target->currentData().toString(), "de");
    source->setCurrentIndex(0);
    window->slotPushButtonGoogleTranslateSwapClicked();
    EXPECT_EQ(source->currentIndex(), 0);
    EXPECT_EQ(target->currentData().toString(), "de");
}

TEST_F(MainWindowTabsTest, DoubleClickedWordInALookUpPageIsSearched)
{
    const struct {
        const char* name;
        QWebView* view;
        const char* element;
        const char* text;
        const char* word;
        const char* expected;
    } rows[] = {
        { "translation", translateView, "#translation", "un perro grande", "perro", "dog" },
        { "definition", defineView, "#definition", "la casa blanca", "casa", "house" },
        { "images", imagesView, "#images_content", "otro perro", "perro", "dog" },
        // Nothing selected: no search.
        { "blank", translateView, "#translation", "   ", "", nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int searches = countEvents("UI.Search.SubSearch.CaptureOk");
        // The word is selected and the page gets the double-click, as the
        // web engine does for a double-click on the word.
        const QString script = QString(
            "(function () {"
            "  var e = document.querySelector('%1'); e.textContent = '%2';"
            "  var t = e.firstChild, at = t.data.indexOf('%3');"
            "  var s = window.getSelection(); s.removeAllRanges();"
            "  if ('%3'.length) { var r = document.createRange(); r.setStart(t, at); r.setEnd(t, at + %4);"
            "    s.addRange(r); }"
            "  var ev = document.createEvent('MouseEvents');"
            "  ev.initMouseEvent('dblclick', true, true, window, 2, 0, 0, 0, 0, false, false, false, false, 0, null);"
            "  e.dispatchEvent(ev); return s.toString(); })()")
            .arg(row.element, row.text, row.word).arg(QString(row.word).size());
        EXPECT_EQ(inPage(row.view, script).toString().trimmed(), QString::fromLatin1(row.word));
        if (!row.expected) {
            QTest::qWait(300);
            EXPECT_EQ(countEvents("UI.Search.SubSearch.CaptureOk"), searches);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && !window->history().isEmpty()
                   && window->history().current().word() == QString::fromLatin1(row.word)
                   && view->page()->mainFrame()->toPlainText().contains(row.expected);
        }, 30000));
        EXPECT_EQ(countEvents("UI.Search.SubSearch.CaptureOk"), searches + 1);
        EXPECT_EQ(term->currentText(), QString::fromLatin1(row.word));
    }
}

TEST_F(MainWindowTabsTest, TranslationPageKnowsTheInterfaceLanguageFromTheStart)
{
    Settings* settings = Settings::instance();
    const Language::LangEnum previous = static_cast<Language::LangEnum>(settings->language());
    for (Language::LangEnum language : { Language::English, Language::Italian, Language::Spanish }) {
        SCOPED_TRACE(languageCode(language).toStdString());
        settings->setLanguage(language);
        MainWindow another(nullptr);
        auto* page = another.findChild<QWebView*>("webViewGoogleTranslate");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return inPage(page, "document.documentElement.lang").toString() == languageCode(language);
        }, 30000)) << inPage(page, "document.documentElement.lang").toString().toStdString();
    }
    settings->setLanguage(previous);
}

TEST_F(MainWindowTabsTest, DefinitionLookUpAfterAnEmptyResult)
{
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    const int changes = countEvents("UI.Search.ChangeTab");
    replyWithoutItems();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return inPage(defineView, "document.querySelectorAll('#definition .gicdict').length").toInt() == 2;
    }, 30000));
    const QString text = inPage(defineView, "document.getElementById('definition').textContent").toString();
    EXPECT_TRUE(text.contains("casa"));
    EXPECT_TRUE(text.contains("1 Edificio para habitar."));
    EXPECT_TRUE(text.contains("<script>window.injected=3</script>")) << text.toStdString();
    EXPECT_EQ(inPage(defineView, "typeof window.injected").toString(), "undefined");
    if (!qEnvironmentVariable("ZELTO_SHOTS_DIR").isEmpty())
        defineView->grab().save(qEnvironmentVariable("ZELTO_SHOTS_DIR") + "/definition-page.png");
    // The report that a definition was found refreshes the view once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return countEvents("UI.Search.ChangeTab") == changes + 1; }, 30000));
    ASSERT_EQ(requestsTo("/dictionary/json").size(), 1);
    const QUrlQuery query(QString::fromLatin1(requestsTo("/dictionary/json").first().query));
    EXPECT_EQ(query.queryItemValue("callback"), "defineText");
    EXPECT_EQ(query.queryItemValue("q"), "casa");
    const QString code = languageCode(Settings::instance()->language());
    EXPECT_EQ(query.queryItemValue("sl"), code);
    EXPECT_EQ(query.queryItemValue("tl"), code);
    EXPECT_EQ(query.queryItemValue("restrict"), "pr,de");
    EXPECT_EQ(query.queryItemValue("client"), "te");

    // The button opens the web search for the word in the browser.
    RecordingOpener opener;
    window->findChild<QPushButton*>("pushButtonGoogleDefineSearchGoogle")->click();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.urls.first().toString(QUrl::FullyEncoded),
              "http://" + server.hostAndPort() + "/search?hl=" + code + "&q=casa");

    // A word the dictionary does not know: the not-found text, no refresh.
    typeAndSearch("perro");
    ASSERT_TRUE(waitForResults("dog"));
    const int changesBefore = countEvents("UI.Search.ChangeTab");
    replyWithoutItems();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return inPage(defineView, "document.getElementById('definition').textContent").toString()
               == QString::fromUtf8("No se ha podido encontrar el término en Google");
    }, 30000));
    QTest::qWait(200);  // no refresh follows
    EXPECT_EQ(countEvents("UI.Search.ChangeTab"), changesBefore);
}

// A definition asked for a word, then for another before the first answer
// came: the first answer, late, does not show under the second word.
TEST_F(MainWindowTabsTest, AnEarlierWordsLateDefinitionIsNotShown)
{
    const QString notFound = QString::fromUtf8("No se ha podido encontrar el término en Google");
    auto definition = [&] { return inPage(defineView, "document.getElementById('definition').textContent").toString(); };
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    const int asked = requestsTo("/dictionary/json").size();
    Behaviour late;
    late.delayMs = 2000;
    server.queueBehaviour(late);
    replyWithoutItems();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/dictionary/json").size() == asked + 1; }, 30000));

    typeAndSearch("perro");
    ASSERT_TRUE(waitForResults("dog"));
    replyWithoutItems();
    ASSERT_TRUE(QTest::qWaitFor([&] { return definition() == notFound; }, 30000)) << definition().toStdString();
    const int changes = countEvents("UI.Search.ChangeTab");
    QTest::qWait(late.delayMs + 1000);  // past the first answer
    EXPECT_EQ(definition(), notFound);
    EXPECT_EQ(countEvents("UI.Search.ChangeTab"), changes);
    server.clearBehaviours();
}

// The web definition of a word that found nothing comes while the next
// word's search is still on its way: that search is not given up, and its
// answer shows.
TEST_F(MainWindowTabsTest, ALateDefinitionLeavesTheNextSearchToItsAnswer)
{
    auto definition = [&] { return inPage(defineView, "document.getElementById('definition').textContent").toString(); };
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    replyWithoutItems();
    // The next search goes out before the definition comes.
    window->setPendingSearch(9292);
    window->setSearchState(MainWindow::Waiting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return definition().contains("Edificio para habitar"); }, 30000))
        << definition().toStdString();
    QCoreApplication::processEvents();

    ServerInterface::ControlData data;
    data.seqNum = 9292;
    data.search.text = "<!DOCTYPE html><html><body>the next word</body></html>";
    ServerInterface::SearchResultItem item;
    data.search.results.append(item);
    window->slotEndSearch(data);
    EXPECT_TRUE(waitForResults("the next word"));
}

// The start asks the look-up service for nothing: the image page's search
// library (a script of the service's) is fetched when the page first
// searches, not at every start.
TEST_F(MainWindowTabsTest, TheStartFetchesNothingFromTheLookUpService)
{
    EXPECT_TRUE(requestsTo("/jsapi").isEmpty());
    EXPECT_EQ(server.requestCount(), 0);
}

// A report of the definition page still on its way when the next word's
// definition is asked belongs to the earlier word: it does not show the
// panel for a word that has no definition.
TEST_F(MainWindowTabsTest, ADefinitionReportOnItsWayWhenTheNextIsAskedIsDropped)
{
    auto* definePanel = window->findChild<QFrame*>("frameGoogleDefine");
    auto* bridge = window->findChild<LookupBridge*>();
    ASSERT_NE(bridge, nullptr);
    auto definition = [&] { return inPage(defineView, "document.getElementById('definition').textContent").toString(); };
    const QString notFound = QString::fromUtf8("No se ha podido encontrar el término en Google");
    typeAndSearch("perro");
    ASSERT_TRUE(waitForResults("dog"));
    bridge->slotJSGoogleDefineResultsFound();  // queued, as from the page
    replyWithoutItems();
    ASSERT_TRUE(QTest::qWaitFor([&] { return definition() == notFound; }, 30000)) << definition().toStdString();
    QCoreApplication::sendPostedEvents();  // whatever is still queued is delivered
    EXPECT_FALSE(definePanel->isVisible());
    EXPECT_TRUE(view->isVisible());
}

// A search that finds nothing shows the web definition in its place when
// the definitions service answers one for the word, and only then.
TEST_F(MainWindowTabsTest, WebDefinitionShowsWhereTheSearchFoundNothing)
{
    auto* definePanel = window->findChild<QFrame*>("frameGoogleDefine");
    const struct {
        const char* word;
        const char* resultText;  // of the dictionary search
        bool replyEmpty;
        bool definitionShown;
    } rows[] = {
        { "casa", "house", true, true },
        { "perro", "dog", true, false },    // the service has no definition of it
        { "house", "casa", false, false },  // the search found entries
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        server.clearRequests();
        typeAndSearch(row.word);
        ASSERT_TRUE(waitForResults(row.resultText));
        if (row.replyEmpty)
            replyWithoutItems();
        if (row.definitionShown) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return definePanel->isVisible(); }, 30000));
            EXPECT_FALSE(view->isVisible());
            EXPECT_EQ(inPage(defineView, "document.querySelectorAll('#definition .gicdict').length").toInt(), 2);
            saveShot("web-definition");
        } else if (row.replyEmpty) {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return inPage(defineView, "document.getElementById('definition').textContent").toString()
                       == QString::fromUtf8("No se ha podido encontrar el término en Google");
            }, 30000));
        }
        QTest::qWait(300);  // a late report would have changed the panel by now
        EXPECT_EQ(definePanel->isVisible(), row.definitionShown);
        EXPECT_EQ(view->isVisible(), !row.definitionShown);
        EXPECT_EQ(requestsTo("/dictionary/json").size(), row.replyEmpty ? 1 : 0);
    }
}

// Back and forward to a word that found nothing show its web definition,
// asked for again where the page holds another word's; so does a change of
// the interface language while one is shown, in the new language.
TEST_F(MainWindowTabsTest, BackForwardAndANewLanguageKeepTheWebDefinition)
{
    const LanguageKeeper keeper;
    Language::instance()->init();
    window->slotActionLanguage(Language::Spanish);
    auto* definePanel = window->findChild<QFrame*>("frameGoogleDefine");
    auto definition = [&] { return inPage(defineView, "document.getElementById('definition').textContent").toString(); };
    const QString notFound = QString::fromUtf8("No se ha podido encontrar el término en Google");
    // Each word: its search's own entry, then one without items (contents unticked).
    const struct {
        const char* word;
        const char* resultText;
    } searches[] = { { "casa", "house" }, { "perro", "dog" } };
    for (const auto& search : searches) {
        typeAndSearch(search.word);
        ASSERT_TRUE(waitForResults(search.resultText));
        replyWithoutItems();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return definition() == notFound; }, 30000)) << definition().toStdString();
    EXPECT_FALSE(definePanel->isVisible());

    enum Move { Back, Forward, English, Spanish };
    const struct {
        const char* name;
        Move move;
        bool definitionShown;  // else the result page
        const char* definitionText;
        bool asked;            // the definitions service again
        const char* language;
    } rows[] = {
        { "back to perro's entry", Back, false, nullptr, false, "es" },
        { "back to casa, nothing found", Back, true, "Edificio para habitar", true, "es" },
        { "forward to perro's entry", Forward, false, nullptr, false, "es" },
        { "forward to perro, nothing found", Forward, false, nullptr, true, "es" },
        { "back to perro's entry again", Back, false, nullptr, false, "es" },
        { "back to casa again", Back, true, "Edificio para habitar", true, "es" },
        { "English while it is shown", English, true, "Edificio para habitar", true, "en" },
        { "Spanish again", Spanish, true, "Edificio para habitar", true, "es" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearRequests();
        switch (row.move) {
        case Back: window->slotSearchBack(); break;
        case Forward: window->slotSearchForward(); break;
        case English: window->slotActionLanguage(Language::English); break;
        case Spanish: window->slotActionLanguage(Language::Spanish); break;
        }
        if (row.asked) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/dictionary/json").size() == 1; }, 30000));
            const QUrlQuery query(QString::fromLatin1(requestsTo("/dictionary/json").first().query));
            EXPECT_EQ(query.queryItemValue("sl"), row.language);
        }
        if (row.definitionShown) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return definePanel->isVisible(); }, 30000));
            EXPECT_TRUE(definition().contains(row.definitionText)) << definition().toStdString();
            EXPECT_FALSE(view->isVisible());
        } else {
            if (row.asked) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return definition() == notFound; }, 30000))
                    << definition().toStdString();
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 30000));
        }
        QTest::qWait(300);  // a late report would have changed the panel by now
        EXPECT_EQ(definePanel->isVisible(), row.definitionShown);
        EXPECT_EQ(requestsTo("/dictionary/json").size(), row.asked ? 1 : 0);
    }
}

// Where only the definitions service fails (an error, or no answer in time)
// for a word that found nothing, the page says that the definitions could
// not be reached, in the interface language, not that there are none.
TEST_F(MainWindowTabsTest, ADefinitionsServiceThatFailsIsToldApartFromNoDefinition)
{
    const LanguageKeeper keeper;
    Language::instance()->init();
    auto* definePanel = window->findChild<QFrame*>("frameGoogleDefine");
    auto definition = [&] { return inPage(defineView, "document.getElementById('definition').textContent").toString(); };
    const struct {
        Language::LangEnum language;
        const char* text;
    } languages[] = {
        { Language::Spanish, "No se han podido consultar las definiciones." },
        { Language::English, "The definitions could not be reached." },
        { Language::Catalan, "No s'han pogut consultar les definicions." },
        { Language::Russian, "\u041d\u0435 \u0443\u0434\u0430\u043b\u043e\u0441\u044c \u043f\u043e\u043b\u0443\u0447\u0438\u0442\u044c "
                             "\u0434\u043e\u0441\u0442\u0443\u043f \u043a \u043e\u043f\u0440\u0435\u0434\u0435\u043b\u0435\u043d\u0438\u044f\u043c." },
        { Language::Italian, "Non \u00e8 stato possibile consultare le definizioni." },
    };
    enum Failure { ErrorStatus, NoAnswer };
    for (Failure failure : { ErrorStatus, NoAnswer }) {
        for (const auto& row : languages) {
            SCOPED_TRACE(languageCode(row.language).toStdString() + (failure == ErrorStatus ? " error" : " silent"));
            window->slotActionLanguage(row.language);
            // The definition asked again in the new language has come; a
            // word in between, so that casa is searched anew.
            ASSERT_TRUE(QTest::qWaitFor([&] { return inPage(defineView, "g_timer === null").toBool(); }, 30000));
            typeAndSearch("perro");
            ASSERT_TRUE(waitForResults("dog"));
            typeAndSearch("casa");
            ASSERT_TRUE(waitForResults("house"));
            server.clearRequests();
            Behaviour broken;
            if (failure == ErrorStatus) {
                broken.httpStatus = 500;
                broken.body = "Internal Server Error";
            } else {
                // Past the page's time limit (an answer that late is not waited for).
                broken.delayMs = 2000;
                inPage(defineView, "TIME_OUT_MS = 500;");
            }
            server.queueBehaviour(broken);
            replyWithoutItems();
            ASSERT_TRUE(QTest::qWaitFor([&] { return definePanel->isVisible(); }, 30000))
                << definition().toStdString();
            EXPECT_EQ(definition(), QString::fromUtf8(row.text));
            EXPECT_FALSE(view->isVisible());
            inPage(defineView, "TIME_OUT_MS = 10000;");
            server.clearBehaviours();
            // Return on the word asks again, the service back: the definition.
            QTest::keyClick(term->lineEdit(), Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return definition().contains("Edificio para habitar"); }, 30000))
                << definition().toStdString();
            EXPECT_TRUE(definePanel->isVisible());
        }
    }
    window->slotActionLanguage(Language::Spanish);
}

// A look-up tab left on its error, the service back, tries again when it is
// shown again or its word is searched again.
TEST_F(MainWindowTabsTest, ALookUpOnItsErrorTriesAgainWhenShownOrSearchedAgain)
{
    const quint16 port = server.port();
    auto* timeOutPanel = window->findChild<QFrame*>("frameGoogleTranslateTimeOut");
    auto* translatePanel = window->findChild<QFrame*>("frameGoogleTranslate");
    const QString errorText = QString::fromUtf8("Error accediendo a los servicios de Google");
    auto imagesText = [&] { return inPage(imagesView, "document.getElementById('images_content').textContent").toString(); };
    enum Tab { Translation, Images };
    enum Again { ShownAgain, ReturnOnTheWord };
    const struct {
        const char* word;
        Tab tab;
        Again again;
    } rows[] = {
        { "perro", Translation, ShownAgain },
        { "gato", Translation, ReturnOnTheWord },
        { "casa", Images, ShownAgain },
        { "house", Images, ReturnOnTheWord },
    };
    auto showTab = [&](Tab tab) {
        if (tab == Translation)
            window->slotChangeToGoogleTranslateTab();
        else
            window->slotChangeToImagesTab();
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        showTab(row.tab);
        // The service goes away; the word's look-up ends on its error.
        server.stop();
        inPage(translateView, "TIME_OUT_MS = 500;");
        inPage(imagesView, "TIME_OUT_MS = 500;");
        typeAndSearch(row.word);
        if (row.tab == Translation) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return timeOutPanel->isVisible(); }, 30000));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return imagesText() == errorText; }, 30000)) << imagesText().toStdString();
        }
        // From here on an answer has all the time it needs.
        inPage(translateView, "TIME_OUT_MS = 60000;");
        inPage(imagesView, "TIME_OUT_MS = 60000;");
        // It comes back.
        ASSERT_TRUE(server.start(port));
        server.clearRequests();
        if (row.again == ShownAgain) {
            window->slotChangeToTranslateTab();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results) && view->isVisible(); },
                                        30000));
            showTab(row.tab);
        } else {
            typeAndSearch(row.word);
        }
        if (row.tab == Translation) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return translation().contains("pretty"); }, 30000))
                << translation().toStdString();
            EXPECT_TRUE(translatePanel->isVisible());
            EXPECT_FALSE(timeOutPanel->isVisible());
            EXPECT_FALSE(window->isGoogleTranslateTimedOut());
            EXPECT_EQ(requestsTo("/language/translate/v2").size(), 1);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return inPage(imagesView, "document.querySelectorAll('#images_content img').length").toInt() > 0;
            }, 30000)) << imagesText().toStdString();
            EXPECT_EQ(requestsTo("/images/search").size(), 1);
        }
    }
}

TEST_F(MainWindowTabsTest, PhotoPanelPagesAndButtons)
{
    EXPECT_TRUE(MainWindow::buildFlickrPage({}, 0).contains(
        QString::fromUtf8("No se ha podido encontrar el término en Flickr")));
    QVector<FlickrPhoto> photos;
    for (int i = 0; i < 14; ++i)
        photos.append({ QString("https://example.org/%1").arg(i), QString("https://example.org/%1.jpg").arg(i),
                        QString("<b>caption %1</b>").arg(i), QString("title \"%1\"").arg(i) });
    const QString first = MainWindow::buildFlickrPage(photos, 0);
    EXPECT_EQ(first.count("<li>"), 12);
    EXPECT_TRUE(first.contains("&lt;b&gt;caption 0&lt;/b&gt;"));
    EXPECT_TRUE(first.contains("title=\"title &quot;0&quot;\""));
    EXPECT_EQ(MainWindow::buildFlickrPage(photos, 12).count("<li>"), 2);

    EXPECT_EQ(window->getFlickrButton(8), nullptr);
    EXPECT_EQ(window->getFlickrButton(-1), nullptr);
    ASSERT_TRUE(window->getFlickrButton(0) && window->getFlickrButton(7));
    EXPECT_TRUE(window->getFlickrButton(0)->isSelected());
    window->getFlickrButton(7)->click();
    EXPECT_TRUE(window->getFlickrButton(7)->isSelected());
    EXPECT_FALSE(window->getFlickrButton(0)->isSelected());
    window->showFlickrNavigationButtons(3, 1);
    EXPECT_TRUE(window->getFlickrButton(1)->isSelected());
    EXPECT_TRUE(window->getFlickrButton(2)->isVisibleTo(window->getFlickrButton(2)->parentWidget()));
    EXPECT_FALSE(window->getFlickrButton(3)->isVisibleTo(window->getFlickrButton(3)->parentWidget()));
}

// Every report that can arrive while a search is awaited: the wait ends in
// that search's answer, in the answer of the search that replaced it, or,
// after a log-out, in no wait at all. The search awaited follows a word
// that found nothing, so that its web definition's report is on its way.
TEST_F(MainWindowTabsTest, EveryReportWhileASearchIsAwaitedLeavesTheWaitAnEnd)
{
    const LanguageKeeper keeper;
    Language::instance()->init();
    auto definition = [&] { return inPage(defineView, "document.getElementById('definition').textContent").toString(); };
    const int awaited = 9393;
    const QString answer = "the awaited answer";
    enum End { AwaitedAnswer, ReplacingAnswer, NoWait };
    const struct {
        const char* report;
        std::function<void()> arrive;
        End end;
    } rows[] = {
        { "definition found", [&] {
              ASSERT_TRUE(QTest::qWaitFor([&] { return definition().contains("Edificio para habitar"); }, 30000));
          }, AwaitedAnswer },
        { "definition failed", [&] {
              ASSERT_TRUE(QTest::qWaitFor([&] { return definition().contains("No se han podido consultar"); }, 30000))
                  << definition().toStdString();
          }, AwaitedAnswer },
        { "results tab refreshed", [&] { window->slotSearchTabChanged(0); }, AwaitedAnswer },
        { "language change", [&] { window->slotActionLanguage(Language::English); }, AwaitedAnswer },
        { "back", [&] { window->slotSearchBack(); }, AwaitedAnswer },
        { "forward", [&] { window->slotSearchForward(); }, AwaitedAnswer },
        { "tab change", [&] { window->slotChangeToDefineTab(); }, ReplacingAnswer },
        { "second search", [&] { typeAndSearch("perro"); }, ReplacingAnswer },
        { "log-out", [&] { window->showLoggedOutUi(); }, NoWait },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.report);
        typeAndSearch("casa");
        ASSERT_TRUE(waitForResults("house"));
        if (QString(row.report) == "definition failed") {
            Behaviour broken;
            broken.httpStatus = 500;
            broken.body = "Internal Server Error";
            server.queueBehaviour(broken);
        }
        replyWithoutItems();
        // The next search goes out before anything else comes.
        window->setPendingSearch(awaited);
        window->setSearchState(MainWindow::Waiting);
        row.arrive();
        QCoreApplication::processEvents();

        ServerInterface::ControlData data;
        data.seqNum = awaited;
        data.search.text = "<!DOCTYPE html><html><body>" + answer + "</body></html>";
        data.search.results.append(ServerInterface::SearchResultItem());
        window->slotEndSearch(data);
        switch (row.end) {
        case AwaitedAnswer:
            EXPECT_TRUE(waitForResults(answer)) << view->page()->mainFrame()->toPlainText().toStdString();
            break;
        case ReplacingAnswer:
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isSearchState(MainWindow::Waiting); }, 30000));
            break;
        case NoWait:
            EXPECT_TRUE(window->isSearchState(MainWindow::Idle));
            EXPECT_TRUE(window->history().isEmpty());
            window->showLoggedInUi();
            break;
        }
        server.clearBehaviours();
        window->slotActionLanguage(Language::Spanish);
        window->slotChangeToTranslateTab();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isSearchState(MainWindow::Waiting); }, 30000));
    }
}

// After a search that failed, the tab of the word shown before still shows
// the web definition it had: it is not asked for again.
TEST_F(MainWindowTabsTest, AFailedSearchLeavesTheShownDefinition)
{
    auto definition = [&] { return inPage(defineView, "document.getElementById('definition').textContent").toString(); };
    window->slotChangeToDefineTab();
    typeAndSearch("perro");
    ASSERT_TRUE(waitForResults("dog"));
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    replyWithoutItems();
    ASSERT_TRUE(QTest::qWaitFor([&] { return definition().contains("Edificio para habitar"); }, 30000));
    QCoreApplication::processEvents();
    const int asked = requestsTo("/dictionary/json").size();

    // The next word's search fails with a lost connection (its message is
    // closed as a person does).
    window->setLookupTerm("house", "house");
    window->setPendingSearch(9494);
    window->setSearchState(MainWindow::Waiting);
    QTimer::singleShot(0, [] {
        if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000))
            QApplication::activeModalWidget()->close();
    });
    ServerInterface::ControlData failed;
    failed.seqNum = 9494;
    failed.errCode = ServerInterface::ConnectionError;
    window->slotEndSearch(failed);
    ASSERT_TRUE(window->isSearchState(MainWindow::Results));
    QCoreApplication::processEvents();
    EXPECT_TRUE(definition().contains("Edificio para habitar")) << definition().toStdString();
    EXPECT_EQ(requestsTo("/dictionary/json").size(), asked);
    EXPECT_TRUE(window->findChild<QFrame*>("frameGoogleDefine")->isVisible());
}

// With the service out of reach, a search of the text-translation or the
// image tab gives one error, its message: the tab sends no look-up of its
// own to fail later. The look-up goes out with the next answer.
TEST_F(MainWindowTabsTest, AFailedSearchsMessageIsItsOneError)
{
    const struct {
        const char* name;
        std::function<void()> open;
        QWebView* view;
    } rows[] = {
        { "text translation", [this] { window->slotChangeToGoogleTranslateTab(); }, translateView },
        { "images", [this] { window->slotChangeToImagesTab(); }, imagesView },
    };
    typeAndSearch("casa");
    ASSERT_TRUE(waitForResults("house"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWebView* page = row.view;
        row.open();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && inPage(page, "g_timer === null").toBool();
        }, 30000));
        QCoreApplication::processEvents();

        window->setLookupTerm("perro", "perro");
        window->setPendingSearch(9595);
        window->setSearchState(MainWindow::Waiting);
        QTimer::singleShot(0, [] {
            if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000))
                QApplication::activeModalWidget()->close();
        });
        ServerInterface::ControlData failed;
        failed.seqNum = 9595;
        failed.errCode = ServerInterface::ConnectionError;
        window->slotEndSearch(failed);
        ASSERT_TRUE(window->isSearchState(MainWindow::Results));
        EXPECT_TRUE(inPage(page, "g_timer === null").toBool()) << "a look-up went out after the message";
        EXPECT_EQ(term->currentText(), QStringLiteral("casa"));
    }
}

// After an answer on the text-translation tab the keyboard is in the search
// box, the word selected: the next word typed replaces it.
TEST_F(MainWindowTabsTest, AfterAnAnswerOnTheTranslationTabTheNextWordIsTypedIntoTheBox)
{
    showTranslateTabFor("casa", "house");
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPage(translateView, "g_timer === null").toBool(); }, 30000));
    QWidget* focus = window->focusWidget();
    EXPECT_TRUE(focus == term || focus == term->lineEdit()) << (focus ? focus->objectName().toStdString() : "none");
    EXPECT_EQ(term->lineEdit()->selectedText(), QStringLiteral("casa"));
    // An answer without items: the web definition is asked for, but its
    // view is not on this tab and takes no keyboard.
    replyWithoutItems();
    focus = window->focusWidget();
    EXPECT_TRUE(focus == term || focus == term->lineEdit()) << (focus ? focus->objectName().toStdString() : "none");
}

} // namespace
