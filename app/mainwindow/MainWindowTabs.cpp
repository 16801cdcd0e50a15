// Result tabs and the web look-ups: the tab strip, the text translation
// panel, the image and definition look-ups and the photo panel. The look-up
// pages are templates of the resource tree driven by one-statement calls.
#include "mainwindow/MainWindow.h"

#include "core/Language.h"
#include "core/Settings.h"
#include "dialogs/BrowserLink.h"
#include "dialogs/QZeltoWebPage.h"
#include "log/AppLog.h"
#include "mainwindow/LookupBridge.h"
#include "mainwindow/QButtonFlickr.h"
#include "mainwindow/ScriptEscape.h"
#include "offline/PageText.h"
#include "pageguard/OutsidePageRecord.h"
#include "pageguard/PageScriptGuard.h"
#include "services/Analytics.h"
#include "ui_MainWindow.h"

#include <QFile>
#include <QTimer>
#include <QWebView>

#include <memory>
#include <QUrl>
#include <QUrlQuery>
#include <QWebFrame>

namespace {

// The trailing slash matters: relative addresses resolve against this base, so "lookups.css" in a
// built page becomes qrc:/root/resources/lookups.css.
const QUrl resourceBase(QStringLiteral("qrc:/root/resources/"));

const char normalTabStyle[] =
    "QPushButton {font-size: 12px;background-color: transparent;border: none;color: rgb(205, 68, 56);}"
    "QPushButton:hover {color: rgb(51, 51, 51);}QPushButton:disabled {color: rgba(205, 68, 56, 102);}"
    "QPushButton:pressed {color: white;}";
// No hover, pressed or disabled rule here, so the selected tab keeps one colour whatever the mouse
// does.
const char selectedTabStyle[] =
    "QPushButton {font-size: 12px;background-color: transparent;border: none;color: rgb(51, 51, 51);}";

void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

// The look-up inputs are kept escaped for script literals; the text box,
// the web search address and the translation request want the plain text.
QString unescapeScriptLiteral(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // A backslash is dropped and the character after it is copied unread, so \' gives ' and a
    // doubled backslash gives one. A lone backslash at the very end has nothing to protect and is
    // kept.
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        plain.append(text.at(i));
    }
    return plain;
}

// Only these two exact lower-case tags are removed; other markup in the word stays. It works on
// its own copy, so the caller's word keeps its marks.
QString withoutBoldTags(QString text)
{
    text.remove(QStringLiteral("<b>"));
    text.remove(QStringLiteral("</b>"));
    return text;
}

// The look-up text as rich text: everything is text except the bold marks
// that the search road put around the word.
QString lookupRichText(const QString& plain)
{
    // Everything is escaped first and only the bold marks are then turned back into tags. For
    // example a<b>x</b>&y ends as a<b>x</b>&amp;y, while a tag such as <i> stays visible text. The
    // reverse order would escape the bold tags too.
    QString html = plain.toHtmlEscaped();
    html.replace(QStringLiteral("&lt;b&gt;"), QStringLiteral("<b>"));
    html.replace(QStringLiteral("&lt;/b&gt;"), QStringLiteral("</b>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return html;
}

// Line ends would end a script literal; they travel as escapes.
QString literalSafe(QString text)
{
    // The backslashes added here must reach the page as they are, so this comes after any other
    // escaping: callers pass text that is already escaped, never escape the result again.
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

// Returns an empty string when the resource cannot be opened; callers do not tell that from an
// empty template and load a blank page.
QString readLookupTemplate(const QString& name)
{
    QFile file(QStringLiteral(":/root/resources/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// --- Tabs -------------------------------------------------------------------

void MainWindow::changeGroup(int group)
{
    // Stored before anything else, because the styling, the search begun at the end and the later
    // view refresh go by the group in force: 0 definitions, 1 translation, 2 web translation, 3
    // images.
    currentGroup = group;
    // A tab chosen by the user asks for the look-ups again.
    releaseLookupSources();
    // The search of the new tab replaces an awaited one; one the offline
    // engine refuses leaves the running search to its answer.
    leaveAwaitedSearch();
    switch (group) {
    case 0: styleTabsForDefine(); break;
    case 1: styleTabsForTranslate(); break;
    case 2: styleTabsForGoogleTranslate(); break;
    case 3: styleTabsForImages(); break;
    default: break;
    }
    // Comes last, once the old look-ups are released and the awaited search is left, so that the
    // new tab's search starts from a settled state.
    slotBeginSearchGroupChanged();
}

void MainWindow::slotChangeToDefineTab() { changeGroup(0); }
void MainWindow::slotChangeToTranslateTab() { changeGroup(1); }
void MainWindow::slotChangeToGoogleTranslateTab() { changeGroup(2); }
void MainWindow::slotChangeToImagesTab() { changeGroup(3); }

void MainWindow::styleTabsFor(QWidget* selected)
{
    // The marker is 15 by 6 pixels and is placed from the tab's present position and width: a tab
    // at x 100 that is 80 wide puts it at 100 + 40 - 5 = 135. It has to be placed again whenever
    // the buttons change width.
    tabSelector->setGeometry(selected->x() + selected->width() / 2 - 5, 26, 15, 6);
    for (QPushButton* button : { ui->pushButtonDefineTab, ui->pushButtonTranslateTab,
                                 ui->pushButtonGoogleTranslateTab, ui->pushButtonImagesTab })
        button->setStyleSheet(QString::fromLatin1(button == selected ? selectedTabStyle : normalTabStyle));
}

void MainWindow::styleTabsForDefine() { styleTabsFor(ui->pushButtonDefineTab); }
void MainWindow::styleTabsForTranslate() { styleTabsFor(ui->pushButtonTranslateTab); }
void MainWindow::styleTabsForGoogleTranslate() { styleTabsFor(ui->pushButtonGoogleTranslateTab); }
void MainWindow::styleTabsForImages() { styleTabsFor(ui->pushButtonImagesTab); }

// Redraws the strip for the current group without starting a search or touching the look-ups,
// unlike changeGroup. It serves for layout changes, such as the new button widths after a language
// change.
void MainWindow::slotUpdateTabs()
{
    switch (currentGroup) {
    case 0: styleTabsForDefine(); break;
    case 1: styleTabsForTranslate(); break;
    case 2: styleTabsForGoogleTranslate(); break;
    case 3: styleTabsForImages(); break;
    default: break;
    }
}

void MainWindow::retranslateTexts()
{
    // This sets the form's own texts again, so the texts that code puts in place are renewed after
    // it; the other way round they could be overwritten.
    ui->retranslateUi(this);
    retranslateTrayTexts();
    retranslateDynamicTexts();
    retranslateFieldMarks();
    for (QPushButton* button : { ui->pushButtonMainMenu, ui->pushButtonMainMenuPressed })
        button->setToolTip(tr("Menú"));
    // The look-ups in the interface language are asked again for the word
    // shown, in the new one, where they show (a web definition at once).
    const Language::LangEnum language = Settings::instance()->language();
    // With no word shown there is nothing to ask again, and an unchanged language leaves the
    // pending flags alone, so a repeated call costs no new request.
    if (!lookupWord.isEmpty() && lookupLanguage != language) {
        lookupLanguage = language;
        // Raised before the refresh below, which can then find them. The web translation is not
        // included, as its languages come from its own two boxes and not from the interface.
        googleDefinePending = googleImagesPending = true;
    }
    refreshSearchUi(false);
    // The buttons have their new widths only once the layout has run.
    QTimer::singleShot(100, this, &MainWindow::slotUpdateTabs);
}

void MainWindow::slotSearchTabChanged(int tabIndex)
{
    Q_UNUSED(tabIndex);  // the entry's saved scroll position is restored by the view refresh
    leaveAwaitedSearch();
    // The view is refreshed before the look-ups below, which may then change what the refreshed
    // panels show.
    refreshSearchView();
    // With an empty history there is no page to read, so the focus is left where it is.
    if (!searchHistory.isEmpty())
        ui->webView->setFocus(Qt::MouseFocusReason);
    queueEvent("UI.Search.ChangeTab");
    if (currentGroup == 2) {
        // Safe to reach on every visit to the tab: it sends a request only when one is pending or
        // the last one failed.
        updateGoogleTranslateTab();
        queueEvent("UI.Tab.GoogleTranslate");
    } else if (currentGroup == 3) {
        updateGoogleImagesTab();
        queueEvent("UI.Tab.GoogleImages");
    } else {
        queueEvent("UI.Tab.Other");
    }
}

// --- Look-up pages ----------------------------------------------------------

void MainWindow::setUpLookupPages()
{
    // The definition page's bridge first: it is the one tests and reports
    // of the definition reach by type.
    for (const char* name : { "googleDefine.html", "googleTranslate.html", "googleImages.html" })
        lookupBridges.insert(QLatin1String(name), new LookupBridge(this, QLatin1String(name), this));
    // The language is handed over once the page's scripts are there.
    connect(ui->webViewGoogleTranslate, &QWebView::loadFinished, this, [this] { setUiLanguageInPages(); });
    // Order matters twice: the loadFinished connection is made before this load can end, and the
    // bridges are in the map before loadLookupPage looks them up by name.
    loadLookupPage(ui->webViewGoogleTranslate, QStringLiteral("googleTranslate.html"));
    loadLookupPage(ui->webViewGoogleDefine, QStringLiteral("googleDefine.html"));

    AppLog::instance()->system()->info("Flickr Initialization");
    newPage(ui->webViewFlickrImages, true);
    // This page takes no bridge and no placeholders, so it skips loadLookupPage. Its content is
    // later replaced by the pages that buildFlickrPage makes.
    ui->webViewFlickrImages->setHtml(readLookupTemplate(QStringLiteral("flickrImages.html")), resourceBase);
    addFlickrNavigationButtons();

    // The image page reports nothing, but a double-click in it searches.
    // Its search library comes from the service: it is fetched the first
    // time the page searches, never at start.
    loadLookupPage(ui->webViewGoogleImages, QStringLiteral("googleImages.html"), false);
}

// Prepares a template and loads it into a new page: scripts are put in, placeholders filled, the
// bridge and guard attached, and only then is the HTML set. It can be called again for the same
// view, as the image look-up does to get its library.
void MainWindow::loadLookupPage(QWebView* view, const QString& name, bool withLibrary)
{
    // The page runs the look-up services' scripts.
    newPage(view, true)->guardOutsideScripts();
    QString page = readLookupTemplate(name);
    insertDovodirJavascript(page, captureScripts);
    replaceDovodirJavascriptTag(page, callbackScript);

    const Settings* settings = Settings::instance();
    // Encoded once here for use in an address. The same encoded form goes into the script literal
    // below and into the library's query string.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(settings->lookupServiceKey()));
    // Stays empty for a page other than these two; its endpoint placeholder is then replaced by an
    // empty string.
    QString endpoint;
    if (name == QLatin1String("googleTranslate.html"))
        endpoint = settings->translationLookupUrl();
    else if (name == QLatin1String("googleDefine.html"))
        endpoint = settings->definitionLookupUrl();
    page.replace(QStringLiteral("{lookup_endpoint}"), literalSafe(escapeForJavaScript(endpoint)));
    page.replace(QStringLiteral("{lookup_service_key}"), literalSafe(escapeForJavaScript(key)));
    // The tag is matched with its placeholder still inside, so it has to be removed before the
    // next replacement fills that placeholder in; afterwards the text would no longer match and
    // the library would load.
    if (!withLibrary)
        page.remove(QStringLiteral("<script type=\"text/javascript\" src=\"{lookup_library_src}\"></script>"));
    page.replace(QStringLiteral("{lookup_library_src}"),
                 (settings->imageLookupLibraryUrl() + QStringLiteral("?key=") + key).toHtmlEscaped());

    // Taken after newPage, since the frame belongs to the page, and the connection below has to be
    // on the page that will load the HTML.
    QWebFrame* frame = view->page()->mainFrame();
    LookupBridge* bridge = lookupBridges.value(name);
    if (bridge)
        connect(frame, &QWebFrame::javaScriptWindowObjectCleared, bridge, [bridge, frame] { bridge->addToFrame(frame); });
    // Both the guard and the bridge connection are in place before setHtml, because loading is
    // what clears the window object and runs the page's first scripts.
    PageScriptGuard::give(view->page(), resourceBase);
    view->setHtml(page, resourceBase);
}

// Calls one function of a look-up page with string arguments: "define" with a and b becomes
// define('a','b');. Each argument must already be escaped for a single-quoted literal, as only
// line ends are handled here; an unescaped quote would end the literal early. An empty list still
// passes one empty string.
void MainWindow::runInLookupPage(QWebView* view, const char* function, const QStringList& arguments)
{
    QStringList safe;
    safe.reserve(arguments.size());
    for (const QString& argument : arguments)
        safe.append(literalSafe(argument));
    const QString statement = QString::fromLatin1(function) + QStringLiteral("('")
                              + safe.join(QStringLiteral("','")) + QStringLiteral("');");
    view->page()->mainFrame()->evaluateJavaScript(statement);
}

// --- Text translation -------------------------------------------------------

QString MainWindow::encodeForTranslation(const QString& text)
{
    // "%" first, so that no escape is encoded twice.
    static const char characters[] = "%-.<>\\^_`{|}~!#$&'()*+,/:;=?@[]";
    QString encoded = text;
    for (const char* c = characters; *c; ++c) {
        // The first % is literal and %1 takes the two-digit hexadecimal code, so a comma (44)
        // gives %2C. Upper-casing touches only the escape, not the user's text.
        const QString escape = QStringLiteral("%%1").arg(static_cast<int>(*c), 2, 16, QLatin1Char('0')).toUpper();
        // Only the listed ASCII characters are encoded; letters, accented characters, spaces and
        // line ends pass through. Quotes and backslashes are in the list, which is why the result
        // can go into a script literal without escapeForJavaScript.
        encoded.replace(QLatin1Char(*c), escape);
    }
    return encoded;
}

void MainWindow::requestTranslation(const QString& text)
{
    QString encoded = encodeForTranslation(text);
    // Both failure flags drop before the request, so that what they say afterwards concerns this
    // translation and not the one before.
    googleTranslateTimedOut = false;
    googleTranslateFailed = false;
    // Line ends become tags after the encoding; done earlier, the tag's own characters would be
    // encoded as well.
    encoded.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    encoded = encoded.left(1024);
    // A cut through an escape ("%2" of "%2C") would leave a stray "%", and
    // the page's address parser then encodes every escape of the request
    // again (the service key included): the broken escape goes.
    const int percent = encoded.lastIndexOf(QLatin1Char('%'));
    // An escape needs three characters, so a last % at one of the final two places is incomplete.
    // With 1024 characters, a % at 1022 is cut off there, while one at 1021 starts a whole escape
    // and stays.
    if (percent >= 0 && percent > encoded.size() - 3)
        encoded.truncate(percent);
    // The old translation is cleared before the permission check, so a refused request leaves an
    // empty panel and not the translation of another text.
    ui->webViewGoogleTranslate->page()->mainFrame()->evaluateJavaScript(QStringLiteral("clearTranslation();"));
    if (!mayLoadOutsidePage(QUrl(Settings::instance()->translationLookupUrl())))
        return;
    const QString source = ui->comboBoxGoogleTranslateLanguageSource->currentData().toString();
    const QString target = ui->comboBoxGoogleTranslateLanguageTarget->currentData().toString();
    runInLookupPage(ui->webViewGoogleTranslate, "addGoogleTranslateScript",
                    { encoded, escapeForJavaScript(source), escapeForJavaScript(target),
                      escapeForJavaScript(tr("Buscando en Google...")),
                      escapeForJavaScript(QCoreApplication::translate(
                          "MainWindowClass", "No se ha podido detectar el idioma automáticamente.")) });
    Analytics::instance()->eventWithData(QStringLiteral("Global.GoogleTranslate.CharactersTranslated"),
                                         QString::number(encoded.size()));
}

void MainWindow::updateGoogleTranslateTab()
{
    // A translation that ended in an error or a time-out is asked for again.
    const bool failed = googleTranslateTimedOut || googleTranslateFailed;
    // While the look-up is held for an answer nothing changes and the pending flag stays up, so a
    // later call can still send it.
    if ((googleTranslatePending || failed) && !lookupHeldForAnswer(QStringLiteral("googleTranslate.html"))) {
        googleTranslatePending = false;
        // Index 0 of the source box has no counterpart in the target box, so with it selected
        // there is nothing to swap.
        ui->pushButtonGoogleTranslateSwapLanguages->setVisible(
            ui->comboBoxGoogleTranslateLanguageSource->currentIndex() > 0);
        // The text box needs the plain text for display, and the request needs it because
        // encodeForTranslation does its own encoding; the stored backslashes would otherwise be
        // translated as text.
        const QString plain = unescapeScriptLiteral(lookupText);
        ui->textEditGoogleTranslate->setHtml(lookupRichText(plain));
        requestTranslation(plain);
        // After a time-out the panel gives way to the translation frame again, now that a new
        // request has been made.
        if (ui->frameGoogleTranslateTimeOut->isVisible()) {
            ui->frameGoogleTranslateTimeOut->hide();
            ui->frameGoogleTranslate->show();
        }
    }
    // The translation is read, not typed into: the keyboard stays where the
    // next word or text is typed.
}

void MainWindow::retryFailedLookUp()
{
    // A retry makes sense only with results on screen; while a search is awaited, its answer
    // brings its own look-ups.
    if (searchState != Results || searchHistory.isEmpty())
        return;
    if (currentGroup == 2) {
        if (googleTranslateTimedOut || googleTranslateFailed)
            updateGoogleTranslateTab();
    } else if (currentGroup == 3) {
        // No check is needed here: the image look-up asks its page whether the library is missing
        // or the search timed out, and returns if neither holds and nothing is pending.
        updateGoogleImagesTab();
    } else if (searchHistory.current().result().results.isEmpty() && googleDefineAskedWord == lookupWord
               && googleDefineFoundWord != lookupWord) {
        googleDefineAfterEmptyResult = true;
        // Needed because updateGoogleDefine asks only while this is raised, and asking lowered it.
        // This branch covers a definition asked for the present word that has not been reported as
        // found, whether it failed, found nothing or has no report yet.
        googleDefinePending = true;
        updateGoogleDefine();
    }
}

bool MainWindow::showsWebDefinition() const
{
    // True only if the dictionary gave no results and the page's last report, found or failed, is
    // about the word shown now. A report for an earlier word, or one while the look-up language
    // differs from the interface language, does not count.
    return !searchHistory.isEmpty() && searchHistory.current().result().results.isEmpty() && !lookupWord.isEmpty()
           && (googleDefineFoundWord == lookupWord || googleDefineFailedWord == lookupWord)
           && lookupLanguage == Settings::instance()->language();
}

void MainWindow::slotPushButtonGoogleTranslateTranslateClicked()
{
    switchOnlineOfflineIfNecessary();
    queueEvent("UI.Translate.Manual");
    releaseLookupSources();
    // Sends what stands in the box, including the user's edits, and not the stored look-up text.
    // It bypasses the pending flag, so pressing the button again sends the text again.
    requestTranslation(ui->textEditGoogleTranslate->toPlainText());
}

void MainWindow::slotPushButtonGoogleTranslateClearClicked()
{
    queueEvent("UI.Translate.Clear");
    clearGoogleTranslateTab();
}

// Empties both sides but leaves the look-up word and the pending and failure flags alone, so it
// does not itself cause a new request.
void MainWindow::clearGoogleTranslateTab()
{
    ui->textEditGoogleTranslate->clear();
    ui->webViewGoogleTranslate->page()->mainFrame()->evaluateJavaScript(QStringLiteral("clearTranslation();"));
}

void MainWindow::slotPushButtonGoogleTranslateSwapClicked()
{
    QComboBox* source = ui->comboBoxGoogleTranslateLanguageSource;
    QComboBox* target = ui->comboBoxGoogleTranslateLanguageTarget;
    const int s = source->currentIndex();
    const int t = target->currentIndex();
    // The indices are read before either box changes, because setting one can make
    // slotGoogleTranslateLanguageChanged move the other. Source index 0 has no place in the target
    // list, so it cannot be swapped.
    if (s <= 0)
        return;
    // The source list has one extra entry in front, so equal languages are one index apart. Source
    // 3 and target 0 become source 1 and target 2.
    source->setCurrentIndex(t + 1);
    target->setCurrentIndex(s - 1);
}

void MainWindow::slotGoogleTranslateLanguageChanged(int)
{
    QComboBox* source = ui->comboBoxGoogleTranslateLanguageSource;
    QComboBox* target = ui->comboBoxGoogleTranslateLanguageTarget;
    const int s = source->currentIndex();
    const int t = target->currentIndex();
    // Source and target are the same language when the target index is one less than the source's.
    // The target then moves to 2, or to 0 if it was 2: source 3 with target 2 gives target 0. The
    // new value no longer matches, so the nested run does not move it again.
    if (s > 0 && t == s - 1)
        target->setCurrentIndex(t == 2 ? 0 : 2);  // runs this slot again
    ui->pushButtonGoogleTranslateSwapLanguages->setVisible(source->currentIndex() > 0);
    queueEvent("UI.Translate.SetLanguage");
}

void MainWindow::setGoogleTranslateLimitMsecs(int msecs)
{
    googleTranslateLimitMsecs = msecs;
}

// Runs on the timer started by the daily-limit report and only lowers the flag; the choice of
// panel is not made here.
void MainWindow::slotGoogleTranslateLimitTimeout()
{
    googleTranslateLimitReached = false;
}

void MainWindow::slotJSGoogleTranslateOk()
{
    queueEvent("Global.GoogleTranslate.Ok");
}

void MainWindow::slotJSGoogleTranslateError()
{
    // No panel changes here. The flag makes the next updateGoogleTranslateTab or retryFailedLookUp
    // ask again although nothing is pending.
    googleTranslateFailed = true;
    queueEvent("Global.GoogleTranslate.Error");
}

void MainWindow::slotJSGoogleTranslateTimeOut()
{
    // Set whichever tab is showing, since the report may arrive after the user has moved on; only
    // the panel switch below depends on the tab.
    googleTranslateTimedOut = true;
    ui->label_text_timeout->setText(tr("Error accediendo a los servicios de Google"));
    // Another tab keeps its panel; its next view refresh reads the flag.
    if (ui->frameGoogleTranslate->isVisible() || currentGroup == 2) {
        ui->frameGoogleTranslate->hide();
        ui->frameGoogleTranslateDailyLimitExceeded->hide();
        ui->frameGoogleTranslateTimeOut->show();
    }
    queueEvent("Global.GoogleTranslate.TimeOut");
}

void MainWindow::slotJSGoogleTranslateDailyLimitExceeded()
{
    googleTranslateLimitReached = true;
    ui->label_text_timeout->setText(tr("Error accediendo a los servicios de Google"));
    if (ui->frameGoogleTranslate->isVisible() || currentGroup == 2) {
        ui->frameGoogleTranslate->hide();
        ui->frameGoogleTranslateTimeOut->hide();
        ui->frameGoogleTranslateDailyLimitExceeded->show();
    }
    QTimer::singleShot(googleTranslateLimitMsecs, this, &MainWindow::slotGoogleTranslateLimitTimeout);
    queueEvent("Global.GoogleTranslate.DailyLimitExceeded");
}

// --- Image and definition look-ups ------------------------------------------

void MainWindow::updateGoogleImagesTab()
{
    QWebView* view = ui->webViewGoogleImages;
    // Without its search library (the service was out of reach when the
    // page loaded) the page cannot search; a search that timed out is
    // asked for again.
    const bool libraryMissing =
        view->page()->mainFrame()->evaluateJavaScript(QStringLiteral("typeof google == 'undefined'")).toBool();
    // The missing library is tested first, and the page's own time-out variable is read only if
    // the library is there.
    const bool failed =
        libraryMissing || view->page()->mainFrame()->evaluateJavaScript(QStringLiteral("g_timedOut")).toBool();
    // The permission check is reached only when a search is wanted and not held. Returning here
    // leaves the pending flag as it was, so a refused search can be made on a later visit.
    if ((!googleImagesPending && !failed) || lookupHeldForAnswer(QStringLiteral("googleImages.html"))
        || !mayLoadOutsidePage(QUrl(Settings::instance()->imageLookupLibraryUrl())))
        return;
    switchOnlineOfflineIfNecessary();
    googleImagesPending = false;
    const QString word = withoutBoldTags(lookupWord);
    const QString code = escapeForJavaScript(languageCode(Settings::instance()->language()));
    const QStringList arguments = {
        word, code, code,
        escapeForJavaScript(
            QCoreApplication::translate("MainWindowClass", "No se ha podido encontrar el término en Google Images")),
        escapeForJavaScript(tr("Error accediendo a los servicios de Google")),
        escapeForJavaScript(tr("Buscando en Google...")), escapeForJavaScript(tr("Recortado de Google")) };
    // Kept unescaped and without bold marks for the button that opens the web search, which does
    // its own encoding.
    googleSearchWord = unescapeScriptLiteral(word);
    if (!libraryMissing) {
        runInLookupPage(view, "image_search", arguments);
        return;
    }
    // The page is loaded again for its library; the search follows.
    auto loaded = std::make_shared<QMetaObject::Connection>();
    *loaded = connect(view, &QWebView::loadFinished, this, [this, view, arguments, loaded] {
        disconnect(*loaded);
        runInLookupPage(view, "image_search", arguments);
    });
    // Started after the connection above, so its end cannot be missed. That connection is held in
    // a shared object because the lambda must cut its own connection, whose handle exists only
    // once connect has returned; without the cut, each later load would repeat this old search.
    loadLookupPage(view, QStringLiteral("googleImages.html"));
}

void MainWindow::updateGoogleDefine()
{
    if (googleDefinePending)
        askWebDefinition();
    // The focus moves to the definition page whether or not a request was sent;
    // showAnsweredWebDefinition takes it back where the definition is not what shows.
    ui->webViewGoogleDefine->setFocus();
}

void MainWindow::askWebDefinition()
{
    // Leaving here keeps the pending flag and the earlier answer's words untouched, so the same
    // look-up can still be asked later.
    if (lookupHeldForAnswer(QStringLiteral("googleDefine.html"))
        || !mayLoadOutsidePage(QUrl(Settings::instance()->definitionLookupUrl())))
        return;
    if (LookupBridge* bridge = lookupBridges.value(QStringLiteral("googleDefine.html")))
        bridge->newDefinitionAsked();
    googleDefinePending = false;
    googleDefineAfterEmptyResult = true;
    // The page's reports carry no word, so the word asked is remembered: lookupWord may already be
    // another one when the report comes.
    googleDefineAskedWord = lookupWord;
    googleDefineAskedLanguage = lookupLanguage;
    // Emptying both words makes showsWebDefinition false until this request is answered, so an old
    // report cannot vouch for the new one.
    googleDefineFoundWord.clear();
    googleDefineFailedWord.clear();
    const QString word = withoutBoldTags(lookupWord);
    const QString code = escapeForJavaScript(languageCode(Settings::instance()->language()));
    runInLookupPage(ui->webViewGoogleDefine, "define",
                    { word, code, code,
                      escapeForJavaScript(QCoreApplication::translate(
                          "MainWindowClass", "No se ha podido encontrar el término en Google")),
                      escapeForJavaScript(tr("No se han podido consultar las definiciones.")),
                      escapeForJavaScript(tr("Buscando en Google...")) });
    googleSearchWord = unescapeScriptLiteral(word);
}

void MainWindow::showAnsweredWebDefinition()
{
    // The report of a word searched before must not take the view from the
    // search sent since: the waiting image stays until that search's answer.
    if (!googleDefineAfterEmptyResult || searchState == Waiting)
        return;
    // Lowered before the refresh, so that one request switches the view at most once. The slot
    // ignores its argument and works from currentGroup.
    googleDefineAfterEmptyResult = false;
    slotSearchTabChanged(0);
    // Only the web definition shown takes the keyboard; the page of a word
    // searched since, or a tab without the definition, does not.
    if (currentGroup >= 2 || !showsWebDefinition())
        restoreKeyboard();
}

void MainWindow::slotJSGoogleDefineResultsFound()
{
    // Taken from the word asked, not the word shown; if they differ by now, showsWebDefinition
    // does not take this report for the present word.
    googleDefineFoundWord = googleDefineAskedWord;
    showAnsweredWebDefinition();
}

// Nothing to record: the found and failed words stay empty from the request, so showsWebDefinition
// remains false and the view is not switched.
void MainWindow::slotJSGoogleDefineNoResultsFound() {}

void MainWindow::slotJSGoogleDefineError()
{
    // Not the same as a word without definitions: the page says why.
    googleDefineFailedWord = googleDefineAskedWord;
    showAnsweredWebDefinition();
}

void MainWindow::slotPushButtonGoogleDefineSearchGoogle()
{
    QUrl url(Settings::instance()->webSearchUrl());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("hl"), languageCode(Settings::instance()->language()));
    // The word is encoded before it joins the query, so that a character such as & cannot start
    // another parameter: R&D travels as R%26D.
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(googleSearchWord)));
    // This replaces any query the configured address already had; only hl and q are sent.
    url.setQuery(query);
    BrowserLink::open(url, this);
    queueEvent("UI.Translate.GoogleSearch");
}

// --- Photo panel ------------------------------------------------------------

void MainWindow::addFlickrNavigationButtons()
{
    AppLog::instance()->system()->debug("Creating flickr navigation buttons");
    typedef void (MainWindow::*PageSlot)(bool);
    // The clicked signal carries only a checked state, so each button gets its own slot that
    // supplies the page number. The table, the two loops and the bound in getFlickrButton all
    // assume eight pages and must change together.
    static const PageSlot pageSlots[8] = {
        &MainWindow::slotFlickrNavigation0, &MainWindow::slotFlickrNavigation1, &MainWindow::slotFlickrNavigation2,
        &MainWindow::slotFlickrNavigation3, &MainWindow::slotFlickrNavigation4, &MainWindow::slotFlickrNavigation5,
        &MainWindow::slotFlickrNavigation6, &MainWindow::slotFlickrNavigation7 };
    for (int i = 0; i < 8; ++i) {
        auto* button = new QButtonFlickr(QString::number(i + 1), i);
        button->setSelected(i == 0);
        connect(button, &QPushButton::clicked, this, pageSlots[i]);
        ui->horizontalLayoutFlickrImagesNavigation->addWidget(button);
    }
    // The stretch goes in after the buttons, because getFlickrButton finds a button by its
    // position in the layout; placed first, it would shift every index by one.
    ui->horizontalLayoutFlickrImagesNavigation->addStretch();
    ui->widgetFlickrImagesNavigation->hide();
}

void MainWindow::showFlickrNavigationButtons(int numPages, int selectedPage)
{
    AppLog::instance()->system()->debug(QStringLiteral("Flickr page selection: numPages=%1 selectedPage=%2 maxPages=%3")
                                            .arg(numPages).arg(selectedPage).arg(8));
    ui->widgetFlickrImagesNavigation->show();
    for (int i = 0; i < 8; ++i) {
        QButtonFlickr* button = getFlickrButton(i);
        if (!button)
            continue;
        button->setSelected(i == selectedPage);
        // Pages count from 0, so 3 pages show the buttons labelled 1 to 3 and hide the rest. A
        // count above 8 simply shows all eight.
        button->setVisible(i < numPages);
    }
}

QButtonFlickr* MainWindow::getFlickrButton(int index) const
{
    if (index < 0 || index > 7)
        return nullptr;
    QLayoutItem* item = ui->horizontalLayoutFlickrImagesNavigation->itemAt(index);
    // A position without an item, or one holding something other than a photo button such as the
    // stretch, gives null; callers have to test for it.
    return item ? qobject_cast<QButtonFlickr*>(item->widget()) : nullptr;
}

void MainWindow::slotFlickrNavigation(bool, int page)
{
    AppLog::instance()->system()->debug(QStringLiteral("Flickr navigating to page = %1").arg(page));
    // The old button is released while flickrPage still names it; after the assignment below it
    // could no longer be found.
    if (QButtonFlickr* button = getFlickrButton(flickrPage))
        button->setSelected(false);
    flickrPage = page;
    if (QButtonFlickr* button = getFlickrButton(page))
        button->setSelected(true);
    // Twelve photos to a page: page 2 starts at index 24 and shows up to index 35. The page is
    // rebuilt from the photos already held, with no new request.
    flickrFirstImage = page * 12;
    ui->webViewFlickrImages->setHtml(buildFlickrPage(flickrPhotos, flickrFirstImage), resourceBase);
}

void MainWindow::slotFlickrNavigation0(bool checked) { slotFlickrNavigation(checked, 0); }
void MainWindow::slotFlickrNavigation1(bool checked) { slotFlickrNavigation(checked, 1); }
void MainWindow::slotFlickrNavigation2(bool checked) { slotFlickrNavigation(checked, 2); }
void MainWindow::slotFlickrNavigation3(bool checked) { slotFlickrNavigation(checked, 3); }
void MainWindow::slotFlickrNavigation4(bool checked) { slotFlickrNavigation(checked, 4); }
void MainWindow::slotFlickrNavigation5(bool checked) { slotFlickrNavigation(checked, 5); }
void MainWindow::slotFlickrNavigation6(bool checked) { slotFlickrNavigation(checked, 6); }
void MainWindow::slotFlickrNavigation7(bool checked) { slotFlickrNavigation(checked, 7); }

// Builds one page of the photo panel from the given list alone. An empty list gives the not-found
// message; otherwise a list of at most twelve photos is followed by the service's notice.
QString MainWindow::buildFlickrPage(const QVector<FlickrPhoto>& photos, int firstImage)
{
    QString page = QStringLiteral(
        "<HTML><HEAD><TITLE>Flickr Images</TITLE>"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"lookups.css\">"
        "<style type=\"text/css\">table {width: 100%;} "
        ".myellipsis {white-space: nowrap; overflow: hidden; text-overflow: ellipsis; text-align: center;} "
        "ul {list-style-type: none; margin: 0; padding: 0;} "
        "li {display: inline-block; width: 120px; padding: 5px;}</style></HEAD><BODY>");
    if (photos.isEmpty()) {
        page += QStringLiteral("<center>")
                + QCoreApplication::translate("MainWindowClass", "No se ha podido encontrar el término en Flickr")
                + QStringLiteral("</center></BODY></HTML>");
        return page;
    }
    page += QStringLiteral("<ul id=\"listofthings\">");
    // The last index is inclusive and kept inside the list: with 30 photos and a first index of
    // 24, it is the smaller of 35 and 29, so six are shown. A first index past the end gives an
    // empty list, and a negative one starts at 0.
    const int last = std::min(firstImage + 11, static_cast<int>(photos.size()) - 1);
    for (int i = std::max(firstImage, 0); i <= last; ++i) {
        // All four texts go into one arg call, which fills the places in a single pass; with
        // chained calls, a caption containing %2 would be taken for a placeholder. The title fills
        // both %4 places.
        const FlickrPhoto& photo = photos.at(i);
        // The photo service's texts are shown as text.
        page += QStringLiteral("<li>")
                + QStringLiteral("<div class=\"myellipsis\"><a href=\"%1\"><img title=\"%4\" src=\"%2\"/></a><br/>"
                                 "<div class=\"myellipsis\"><span style=\"cursor: pointer;\" title=\"%4\">%3</span>"
                                 "</div></div>")
                      .arg(photo.link.toHtmlEscaped(), photo.imageUrl.toHtmlEscaped(),
                           photo.caption.toHtmlEscaped(), photo.title.toHtmlEscaped())
                + QStringLiteral("</li>");
    }
    page += QStringLiteral("</ul><div><i>")
            + QCoreApplication::translate("MainWindowClass",
                                          "Este producto utiliza la API de Flickr pero no esté respaldado ni "
                                          "certificado por Flickr.")
            + QStringLiteral("</i></div></BODY></HTML>");
    AppLog::instance()->system()->debug(QStringLiteral("Resulting HTML page = %1").arg(page));
    return page;
}
