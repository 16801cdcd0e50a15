// The search road: from the search box, a capture or a page to one request,
// and from the reply to a history entry and the view.
#include "mainwindow/MainWindow.h"

#include "core/GuiUtils.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TextUtils.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/ScriptEscape.h"
#include "offline/ManagerOffline.h"
#include "services/Analytics.h"
#include "services/ResponseTimeBucket.h"
#include "services/Stopwatch.h"
#include "ui_MainWindow.h"

#include <QCompleter>
#include <QDateTime>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>
#include <QWebFrame>

namespace {

void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

void runMessage(MessageWindow::MessageType type, QWidget* parent)
{
    MessageWindow message(type, parent);
    message.exec();
}

} // namespace

void MainWindow::groupFlags(bool& definition, bool& translation, bool& images) const
{
    definition = currentGroup != 1;
    translation = currentGroup != 0;
    images = currentGroup == 3;
}

QStringList MainWindow::defaultServices() const
{
    QStringList services;
    if (Settings::instance()->isCorporate())
        Settings::instance()->activeServiceIds(services);
    return services;
}

void MainWindow::normaliseContext(QString& context)
{
    context.replace(QLatin1String("\r\n"), QLatin1String(" "));
    context.replace(QLatin1String("\n\r"), QLatin1String(" "));
    context.replace(QLatin1Char('\n'), QLatin1Char(' '));
    context.replace(QLatin1Char('\r'), QLatin1Char(' '));
    for (int pass = 0; pass < 4; ++pass)
        context.replace(QLatin1String("  "), QLatin1String(" "));
}

QString MainWindow::displayText(const QString& word, const QString& context)
{
    if (context.isEmpty())
        return word;
    QString text = context;
    text.replace(QLatin1String("<w>"), QLatin1String(" <b>") + word + QLatin1String("</b>"));
    return text;
}

bool MainWindow::startUserSearch(const QString& word, const QString& context, int action, const QStringList& services,
                                 bool selectedServices, bool inServices, bool definition, bool translation, bool images)
{
    searchFromPage = false;
    return startSearch(word, context, action, services, selectedServices, inServices, definition, translation, images);
}

bool MainWindow::startPageSearch(const QString& word, const QString& context, const QStringList& services,
                                 bool selectedServices, bool inServices)
{
    bool definition, translation, images;
    groupFlags(definition, translation, images);
    searchFromPage = true;
    return startSearch(word, context, 1, services, selectedServices, inServices, definition, translation, images);
}

bool MainWindow::startSearch(const QString& wordIn, const QString& contextIn, int action, const QStringList& services,
                             bool selectedServices, bool inServices, bool definition, bool translation, bool images)
{
    // The connected-state query is part of the preparation. A search that
    // does not start leaves the last one's figure.
    const Stopwatch lastPrepare = prepareStopwatch;
    prepareStopwatch.start();
    const bool offline = switchOnlineOfflineIfNecessary() || localSearchOnly();

    // Pasted lines are one text: their breaks become blanks. The box, the
    // history and the look-ups keep the user's text; only the request gets
    // the escapes.
    QString word = wordIn;
    joinLines(word);
    word = word.trimmed();
    QString context = contextIn.trimmed();
    normaliseContext(context);
    QString sentWord = word;
    escapeControlCharacters(sentWord);
    escapeControlCharacters(context);
    if (word.isEmpty()) {
        prepareStopwatch = lastPrepare;
        return false;
    }

    // Asked before anything is changed: the offline engine refuses a second
    // search while one runs, and a refused search leaves the running one's
    // word, context and search box as they are, so that its reply is filed
    // under its own word. Neither back-end answers before the call returns.
    const int seqNum = sendSearch(offline, sentWord, context, services, selectedServices, inServices, definition,
                                  translation, images, action);
    if (seqNum == -1) {
        AppLog::instance()->system()->warn("Search refused while another one runs");
        prepareStopwatch = lastPrepare;
        return false;
    }

    lastSearchWord = word;
    lastSearchContext = context;
    ui->lineEditTerm->setFocus();
    ui->lineEditTerm->setEditText(word);
    if (ui->lineEditTerm->lineEdit())
        ui->lineEditTerm->lineEdit()->selectAll();

    // A search that replaces an awaited one goes back, should it fail, to
    // what was shown before that one: never to a wait nothing ends.
    if (searchState != Waiting)
        stateBeforeSearch = searchState;
    pendingSeqNum = seqNum;
    remakingShownEntry = false;
    searchAskedBy = lookupAskingNow;
    searchState = Waiting;
    searchStarted = true;
    enableResizeHandles(true);
    showPanel(1);

    setLookupTerm(word, displayText(word, context));

    if (searchCompleter) {
        auto* model = qobject_cast<QStringListModel*>(searchCompleter->model());
        QStringList words = model ? model->stringList() : QStringList();
        if (!words.contains(word, Qt::CaseSensitive)) {
            words.append(word);
            words.sort();
            if (model)
                model->setStringList(words);
            else
                searchCompleter->setModel(new QStringListModel(words, searchCompleter));
        }
    }
    refreshSearchUi(false);
    return true;
}

bool MainWindow::localSearchOnly()
{
    // "Search the local dictionaries only" sends searches to the engine as
    // with no connection. Without a working local dictionary the settings
    // no longer show the box, so a tick left from before cannot bind.
    return Settings::instance()->offlineSearchOnly() && ManagerOffline::instance()->hasWorkingDictionaries();
}

int MainWindow::sendSearch(bool offline, const QString& word, const QString& context, const QStringList& services,
                           bool selectedServices, bool inServices, bool definition, bool translation, bool images,
                           int action)
{
    const QString language = languageCode(Settings::instance()->language());
    enum { Corporate, InSelected, InServices, NoDelay } operation;
    if (Settings::instance()->isCorporate())
        operation = selectedServices ? InSelected : inServices ? InServices : Corporate;
    else if (services.isEmpty())
        operation = NoDelay;
    else
        operation = selectedServices ? InSelected : InServices;

    if (offline) {
        ManagerOffline* manager = ManagerOffline::instance();
        switch (operation) {
        case Corporate:
            return manager->searchInServicesCorporate(word, context, services, definition, translation, images,
                                                      action, language, callbackScript, captureScripts);
        case InSelected:
            return manager->searchInSelectedServices(word, context, services, definition, translation, images,
                                                     action, language, callbackScript, captureScripts);
        case InServices:
            return manager->searchInServices(word, context, services, definition, translation, images, action,
                                             language, callbackScript, captureScripts);
        case NoDelay:
            return manager->searchNoDelay(word, context, definition, translation, images, action, language,
                                          callbackScript, captureScripts);
        }
    }
    ServerInterface* server = ServerInterface::instance();
    switch (operation) {
    case Corporate:
        return server->searchInServicesCorporate(word, context, services, definition, translation, images, action,
                                                 language);
    case InSelected:
        return server->searchInSelectedServices(word, context, services, definition, translation, images, action,
                                                language);
    case InServices:
        return server->searchInServices(word, context, services, definition, translation, images, action, language);
    case NoDelay:
        break;
    }
    return server->searchNoDelay(word, context, definition, translation, images, action, language);
}

void MainWindow::noteFirstManualSearch()
{
    Settings* settings = Settings::instance();
    if (!settings->isFirstManualSearch())
        return;
    queueEvent("Global.FirstManualSearch");
    settings->setFirstManualSearch(false);
    const qint64 n = settings->firstLoginTime().secsTo(QDateTime::currentDateTime()) / 1800;
    Analytics::instance()->deviceData("Global.FirstManualSearchDelay",
                                      QString("%1-%2min").arg(30 * n).arg(30 * n + 30));
}

void MainWindow::beginTypedSearch(const QString& context)
{
    const QStringList services = defaultServices();
    bool definition, translation, images;
    groupFlags(definition, translation, images);
    // A search that does not start is not counted, and the running one
    // keeps its timer.
    const QElapsedTimer lastResponse = responseTimer;
    responseTimer.restart();
    if (!startUserSearch(ui->lineEditTerm->currentText().trimmed(), context, 0, services, false, false, definition,
                         translation, images)) {
        responseTimer = lastResponse;
        return;
    }
    searchSource = 2;
    noteFirstManualSearch();
    queueEvent("UI.Search.Manual");
    queueEvent("Global.Search");
}

void MainWindow::slotBeginSearch()
{
    beginTypedSearch(QString());
}

void MainWindow::slotBeginSearchComboBoxChanged()
{
    // The editable combo box reports one Return twice; the word being
    // searched is not searched again.
    if (searchState == Waiting && pendingSeqNum != -1 && ui->lineEditTerm->currentText().trimmed() == lastSearchWord)
        return;
    if (searchHistory.isEmpty() || ui->lineEditTerm->currentText() != searchHistory.current().word()) {
        slotBeginSearch();
        return;
    }
    // The word shown is not searched again; as after a search, the next word
    // typed replaces it (the box set its text again on the Return).
    retryFailedLookUp();
    restoreKeyboard();
}

void MainWindow::slotBeginSearchGroupChanged()
{
    if (searchHistory.isEmpty()) {
        slotBeginSearch();
        return;
    }
    const SearchHistoryEntry& entry = searchHistory.current();
    beginTypedSearch(ui->lineEditTerm->currentText() == entry.word() ? entry.searchContext() : QString());
}

void MainWindow::slotJSCaptureText(const QString& word, const QString& context, bool)
{
    if (ui->stackedWidget->currentWidget() != ui->searchTerm) {
        AppLog::instance()->system()->warn("*** Cannot search when not logged in ***");
        queueEvent("UI.Search.CaptureNotLoggedIn");
        runMessage(MessageWindow::ErrorUserNotLogged, this);
        return;
    }
    if (word.trimmed().isEmpty()) {
        ui->lineEditTerm->setEditText(QString());
        pendingSeqNum = -1;
        searchState = WordNotFound;
        refreshSearchUi(false);
        queueEvent("UI.Search.SubSearch.CaptureNotOk");
        return;
    }
    const QElapsedTimer lastResponse = responseTimer;
    responseTimer.restart();
    // The word joins the search box's list only once its search runs.
    if (!startPageSearch(word, context, defaultServices(), false, false)) {
        responseTimer = lastResponse;
        return;
    }
    searchSource = 1;
    // The box shows the word searched (a double-click selects the blank after
    // it; captured lines are joined).
    const QString searched = lastSearchWord;
    int index = ui->lineEditTerm->findText(searched, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        ui->lineEditTerm->insertItem(0, searched);
        index = 0;
    }
    ui->lineEditTerm->setCurrentIndex(index);
    queueEvent("UI.Search.SubSearch.CaptureOk");
    queueEvent("Global.Search");
}

void MainWindow::searchAskedByLookup(const QString& word, const QString& context, bool selected,
                                     const QString& lookup)
{
    lookupAskingNow = lookup;
    slotJSCaptureText(word, context, selected);
    lookupAskingNow.clear();
}

bool MainWindow::lookupHeldForAnswer(const QString& lookup) const
{
    return !answerAskedBy.isEmpty() && answerAskedBy == lookup;
}

void MainWindow::slotJSSearchNoDelay(const QString& word, const QString& context)
{
    slotJSCaptureText(word, context, false);
}

void MainWindow::slotJSSearchInSelectedServices(const QString& word, const QString& context,
                                                const QStringList& services)
{
    queueEvent("UI.Search.SearchInSelectedServices");
    startPageSearch(word, context, services, currentGroup != 3, false);
}

void MainWindow::slotJSSearchInServices(const QString& word, const QString& context, const QStringList& services)
{
    queueEvent("UI.Search.SearchInServices");
    startPageSearch(word, context, services, false, currentGroup != 3);
}

void MainWindow::slotJSActivateServiceAndSearch(const QString& word, const QString& context, const QString& serviceId)
{
    queueEvent("UI.Search.SearchInServices");
    startPageSearch(word, context, QStringList { serviceId }, false, false);
}

void MainWindow::slotSearchBarTextChanged(const QString& text)
{
    const bool empty = text.isEmpty();
    ui->pushButtonSearch->setEnabled(!empty);
    ui->pushButtonSearch->setIcon(empty ? searchIconDisabled : searchIcon);
}

void MainWindow::slotEndSearch(const ServerInterface::ControlData& data)
{
    if (static_cast<int>(data.seqNum) != pendingSeqNum || pendingSeqNum == -1)
        return;
    // An answered search is no longer awaited: a second reply carrying the
    // same number is stale.
    pendingSeqNum = -1;
    const bool remake = remakingShownEntry;
    remakingShownEntry = false;
    // The time of the last search only times the idle reminder: it can wait,
    // and the window does not wait for the disk.
    Settings::instance()->setLastSearchTime(QDateTime::currentDateTime());
    Settings::instance()->saveLater();

    if (data.errCode != ServerInterface::NoError) {
        MessageWindow::MessageType type = MessageWindow::ErrorPlatform;
        bool show = true;
        // A refused password is told by the window itself (slotStoredPasswordRefused),
        // and so is the end of the session a search sent before it met.
        if (data.errCode == ServerInterface::Superseded || data.errCode == ServerInterface::LoginRefused
            || (data.errCode == ServerInterface::SessionExpired && ServerInterface::instance()->userName().isEmpty()))
            show = false;
        else if (data.errCode == ServerInterface::ConnectionError)
            type = MessageWindow::ErrorConnexion;
        else if (data.errCode == ServerInterface::PlatformError && data.opCode == ServerInterface::SearchInServicesCorporate)
            type = MessageWindow::ErrorInitSessionCorporate;
        AppLog::instance()->system()->warn("Search failed with error code %1", static_cast<int>(data.errCode));
        if (stateBeforeSearch == Idle)
            searchStarted = false;
        if (show)
            runMessage(type, this);
        searchState = stateBeforeSearch;
        // The page before the search stays: the box and the look-ups go back to its word.
        if (searchState == Results && !searchHistory.isEmpty())
            setLookupTermFromEntry(searchHistory.current());
        if (show) {
            // The message is the one error of this search: the tab's web
            // look-up is not sent to wait for an error of its own; it is
            // asked for with the next answer.
            updateHistoryButtons();
            showCurrentWordInSearchBox();
            refreshSearchView();
            // A look-up tab not yet asked for the word shown still holds an
            // earlier word's answer: it shows nothing until its own comes.
            if (searchState == Results && currentGroup == 2 && googleTranslatePending) {
                clearGoogleTranslateTab();
            } else if (searchState == Results && currentGroup == 3 && googleImagesPending) {
                ui->webViewGoogleImages->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
                    "(function () { var e = document.getElementById('images_content'); if (e) e.innerHTML = ''; })();"));
            }
        } else {
            refreshSearchUi(true);
        }
        hideWaitingImage();
        loadAdsPage();
        return;
    }

    // The look-up page that asked for this search is not asked again for
    // its answer; the user's next step (a tab, a search) asks it.
    answerAskedBy = searchAskedBy;
    struct AnswerShown {
        QString& asked;
        ~AnswerShown() { asked.clear(); }
    } answerShown { answerAskedBy };
    SearchHistoryEntry entry(data.search, lastSearchWord, lastSearchContext, lastSearchContext);
    if (!searchHistory.isEmpty() && searchHistory.current().word() == lastSearchWord) {
        entry.setTabIndex(0, searchHistory.current().tabIndex(0));
        entry.setTabIndex(1, searchHistory.current().tabIndex(1));
    }
    setLookupTermFromEntry(entry);
    searchState = Results;
    shownEntryLanguage = Settings::instance()->language();
    if (remake && !searchHistory.isEmpty())
        searchHistory.current() = entry;
    else if (!searchFromPage || searchHistory.isEmpty())
        searchHistory.addGroup(entry);
    else
        searchHistory.appendToCurrentGroup(entry);
    // Nothing found: the word's web definition is asked for, also for a
    // word searched again; the view asks on the definition tabs.
    googleDefineAfterEmptyResult = false;
    if (data.search.results.isEmpty())
        googleDefinePending = true;
    // The page this refresh starts reports this reply's timing.
    replyAwaitingPage = true;
    refreshSearchUi(false);
    replyAwaitingPage = false;
    reportResponseTime();
    if (data.search.results.isEmpty()) {
        updateGoogleDefine();
        // The web definition shows on the definition tabs only: on the
        // others the hidden view must not keep the keyboard.
        if (currentGroup >= 2)
            restoreKeyboard();
    } else {
        // A look-up view of the tab took the keyboard on its refresh; the
        // next word is typed into the search box. The box itself is left
        // as it is: the user may be typing the next word already.
        QWidget* focus = focusWidget();
        if (focus != ui->lineEditTerm && focus != ui->lineEditTerm->lineEdit())
            restoreKeyboard();
    }
    bringWindowToFront(this, false);
    loadAdsPage();
}

void MainWindow::refreshSearchUi(bool putWordInSearchBox)
{
    updateHistoryButtons();
    if (putWordInSearchBox)
        showCurrentWordInSearchBox();
    refreshResultTabs();
    refreshSearchView();
}

void MainWindow::remakeShownPage()
{
    if (ui->stackedWidget->currentWidget() != ui->searchTerm)
        return;
    // The local pages are chosen by language when shown.
    if (searchState == WordNotFound || searchState == UnableToCapture) {
        refreshSearchView();
        return;
    }
    // A word's page holds the texts of the language it was asked in: the
    // word is asked again, and its answer takes the entry's place. An entry
    // without items shows the word's web definition instead, which is asked
    // again in the new language by itself.
    if (searchState != Results || searchHistory.isEmpty() || shownEntryLanguage == Settings::instance()->language()
        || searchHistory.current().result().results.isEmpty())
        return;
    const SearchHistoryEntry& entry = searchHistory.current();
    bool definition, translation, images;
    groupFlags(definition, translation, images);
    if (startUserSearch(entry.word(), entry.searchContext(), 0, defaultServices(), false, false, definition,
                        translation, images))
        remakingShownEntry = true;
}

void MainWindow::updateHistoryButtons()
{
    if (searchState == Results) {
        ui->toolButtonBack->setEnabled(searchHistory.canGoBack());
        ui->toolButtonForward->setEnabled(searchHistory.canGoForward());
    } else {
        ui->toolButtonForward->setEnabled(false);
        ui->toolButtonBack->setEnabled(searchState == WordNotFound);
    }
}

void MainWindow::showCurrentWordInSearchBox()
{
    if (searchState != Results)
        return;
    ui->lineEditTerm->setFocus();
    if (!searchHistory.isEmpty()) {
        ui->lineEditTerm->setEditText(searchHistory.current().word());
        if (ui->lineEditTerm->lineEdit())
            ui->lineEditTerm->lineEdit()->selectAll();
    }
}

void MainWindow::refreshResultTabs()
{
    if (searchState == Idle) {
        ui->textEditGoogleTranslate->clear();
        ui->webViewGoogleTranslate->page()->mainFrame()->evaluateJavaScript(QStringLiteral("clearTranslation();"));
    } else if (searchState == Results && !searchHistory.isEmpty()) {
        checkResultDictionaries(searchHistory.current().result());
        if (currentGroup == 2) {
            updateGoogleTranslateTab();
            queueEvent("UI.Tab.GoogleTranslate");
        } else if (currentGroup == 3) {
            updateGoogleImagesTab();
            queueEvent("UI.Tab.Images");
        }
    }
}

void MainWindow::checkResultDictionaries(const ServerInterface::SearchResult& result)
{
    // A later item of the same dictionary decides for it.
    QMap<QString, bool> visualByService;
    for (const ServerInterface::SearchResultItem& item : result.results)
        visualByService[item.servId] = item.isTypeDict10;
    if (result.hasType1 == 0) {
        for (bool visual : visualByService) {
            if (visual)
                AppLog::instance()->system()->debug("Discarding dictionary [Visual Content]");
        }
    }
}

void MainWindow::refreshSearchView()
{
    if (ui->stackedWidget->currentWidget() != ui->searchTerm)
        return;
    switch (searchState) {
    case Idle:
        stateBeforeSearch = Idle;
        if (currentGroup == 2) {
            showPanel(googleTranslateLimitReached ? 4 : 2);
        } else {
            showPanel(9);
            adjustSize();
        }
        break;
    case Waiting:
        showWaitingImage();
        break;
    case Results:
        if (searchHistory.isEmpty())
            break;
        if (currentGroup == 2) {
            if (googleTranslateTimedOut)
                ui->label_text_timeout->setText(tr("Error accediendo a los servicios de Google"));
            showPanel(googleTranslateTimedOut ? 3 : googleTranslateLimitReached ? 4 : 2);
        } else if (currentGroup == 3) {
            showPanel(6);
        } else {
            // An entry that found nothing shows its word's web definition,
            // asked for again when the word or the language changed since
            // (back, forward, a new interface language).
            if (searchHistory.current().result().results.isEmpty() && googleDefinePending)
                askWebDefinition();
            if (showsWebDefinition()) {
                showPanel(5);
                break;
            }
            showPanel(1);
            showResults(searchHistory.current().result().text, currentXsl());
            QTimer::singleShot(300, this, &MainWindow::slotSetScrollPosition);
        }
        break;
    case WordNotFound:
        if (currentGroup == 2)
            showPanel(googleTranslateLimitReached ? 4 : 2);
        else
            showPanel(1);
        showLocalPage(localPage(wordNotFoundPages));
        break;
    case UnableToCapture:
        // Out of the welcome panel too: the page says why nothing was found.
        showPanel(1);
        showLocalPage(localPage(unableToCapturePages));
        break;
    }
}

void MainWindow::slotSearchForward()
{
    slotSaveScrollPosition();
    leaveAwaitedSearch();
    if (searchState == Results && searchHistory.forward()) {
        const SearchHistoryEntry& entry = searchHistory.current();
        setLookupTerm(entry.word(), displayText(entry.word(), entry.displayContext()));
        refreshSearchUi(true);
    }
    queueEvent("UI.Search.Forward");
}

void MainWindow::slotSearchBack()
{
    slotSaveScrollPosition();
    leaveAwaitedSearch();
    if (searchState == Results) {
        if (!searchHistory.isEmpty() && searchHistory.back()) {
            const SearchHistoryEntry& entry = searchHistory.current();
            setLookupTerm(entry.word(), displayText(entry.word(), entry.displayContext()));
            refreshSearchUi(true);
        }
    } else if (searchState == WordNotFound) {
        if (searchHistory.isEmpty()) {
            searchState = Idle;
        } else {
            searchState = Results;
            const SearchHistoryEntry& entry = searchHistory.current();
            setLookupTerm(entry.word(), displayText(entry.word(), entry.displayContext()));
        }
        refreshSearchUi(true);
    }
    queueEvent("UI.Search.Back");
}

void MainWindow::leaveAwaitedSearch()
{
    // The view moved away from a search whose answer would now cover it;
    // one still waited for keeps its answer, which alone ends the wait.
    if (searchState != Waiting)
        pendingSeqNum = -1;
}

void MainWindow::setLookupTerm(const QString& word, const QString& text)
{
    const QString escapedWord = escapeForJavaScript(word);
    const Language::LangEnum language = Settings::instance()->language();
    if (escapedWord != lookupWord || language != lookupLanguage) {
        lookupLanguage = language;
        googleTranslatePending = googleImagesPending = true;
        // Back at a word whose definition the page still shows (a search of
        // another word failed): it is not asked for again.
        googleDefinePending = !(escapedWord == googleDefineAskedWord && escapedWord == googleDefineFoundWord
                                && language == googleDefineAskedLanguage);
        lookupWord = escapedWord;
        lookupText = escapeForJavaScript(text);
    }
    flickrPage = 0;
    flickrFirstImage = 0;
    flickrPhotos.clear();
}

void MainWindow::setLookupTermFromEntry(const SearchHistoryEntry& entry)
{
    const ServerInterface::SearchResult& result = entry.result();
    // The offline engine's single item names no entry: the searched word then.
    const QString word = result.results.isEmpty() || result.results.first().entry.isEmpty()
                             ? entry.word()
                             : result.results.first().entry;
    setLookupTerm(word, displayText(entry.word(), entry.displayContext()));
}

void MainWindow::reportResponseTime()
{
    const int elapsed = responseTimer.isValid() ? static_cast<int>(responseTimer.elapsed()) : 0;
    if (searchSource == 1) {
        captureResponseTime.add(elapsed);
        Analytics::instance()->deviceData("Global.ResponseTime.SearchCapture",
                                          responseTimeBucket(captureResponseTime.average()));
    } else if (searchSource == 2) {
        manualResponseTime.add(elapsed);
        Analytics::instance()->deviceData("Global.ResponseTime.SearchManual",
                                          responseTimeBucket(manualResponseTime.average()));
    }
}
