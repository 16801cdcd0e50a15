#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <memory>
#include <vector>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QSystemTrayIcon>

#include "capture/TTSThreaded.h"
#include "core/Language.h"
#include "mainwindow/FlickrPhoto.h"
#include "mainwindow/SearchHistory.h"
#include "mainwindow/Shapedwindow.h"
#include "services/ResponseTimeAverage.h"
#include "services/ServerInterface.h"

class QCompleter;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class QWebFrame;
class QWebView;
class QZeltoWebView;
class QtSingleApplication;
class QZeltoWebPage;
class NativeMessageEvent;
class ScriptBridge;
class XslPageMaker;
class QCustomMainMenu;
class MessageWindow;
class LookupBridge;
class OutsidePageRecord;
class UpdateOffer;
class WindowWatch;
class QButtonFlickr;
class QCloseEvent;
class QMoveEvent;
class QHideEvent;

namespace Ui { class MainWindowClass; }
namespace Phonon { class MediaObject; }

// The application's one top-level window: search box, result views, account
// pages and tray icon. Its code is split by concern over the MainWindow*.cpp
// files; this header lists the members grouped the same way.
class MainWindow : public Shapedwindow
{
    Q_OBJECT

public:
    enum SearchState { Idle, Waiting, Results, WordNotFound, UnableToCapture };

    MainWindow(QtSingleApplication* application, QWidget* parent = nullptr, Qt::WindowFlags flags = {},
               bool startHidden = false);
    ~MainWindow() override;

    // State accessors used across the concerns.
    bool isLoggedIn() const { return !loggedOut; }
    void setLoggedOut(bool value) { loggedOut = value; }
    bool isSearchState(SearchState state) const { return searchState == state; }
    SearchState currentSearchState() const { return searchState; }
    void setSearchState(SearchState state) { searchState = state; }
    bool isPendingSearch() const { return pendingSeqNum != -1; }
    int pendingSearch() const { return pendingSeqNum; }
    void setPendingSearch(int seqNum) { pendingSeqNum = seqNum; }
    void clearPendingSearch() { pendingSeqNum = -1; }
    const SearchHistory& history() const { return searchHistory; }
    int group() const { return currentGroup; }

    // Construction and start-up (MainWindow.cpp).
    void showLoggedInUi();

    // Main menu (MainWindowMenu.cpp).
    enum MenuState { LoggedOut, LoggedIn, Corporate };
    void buildMainMenu();
    void refreshMenuState(MenuState state);
    void updateOnlineOfflineControls();
    QCustomMainMenu* mainMenu() const { return mainMenuPopup; }
    // How long the menu button keeps its pressed look after the menu lost
    // the activation under the pointer (400 ms), for the click on its way.
    void setMenuButtonsSettleMsecs(int msecs);

    // Menu actions and the interface language (MainWindowMenuActions.cpp).
    void retranslateDynamicTexts();
    void retranslateTrayTexts();
    void setUiLanguageInPages();
    void refreshMainMenuTexts();

    // Log-in page (MainWindowLogin.cpp).
    void autoLogin(bool isRetry);
    void doLogin(const QString& user, const QString& password);
    void performLogin(const QString& user, const QString& password, const SearchPreferences& preferences,
                      const QString& campaignId);
    bool hasValidAutoLoginCredentials() const;
    void fillLoginForm();
    void updatePasswordFieldVisibility(const QString& user);
    void beginBusy();
    void endBusy();
    // The log-in page's own heading, shown again when a log-in ends.
    void showLoginHeader();
    bool isBusy() const { return busy; }
    void loadAdsPage();

    // Error marks inside the account fields (MainWindowFieldMarks.cpp).
    enum MarkField { LoginEmailMark, LoginPasswordMark, CreateAccountEmailMark, RememberPasswordEmailMark,
                     NonActivatedEmailMark, MarkFieldCount };
    void showLoginEmailError(int messageIndex) { showFieldError(LoginEmailMark, messageIndex); }
    void showLoginPasswordError(int messageIndex) { showFieldError(LoginPasswordMark, messageIndex); }
    void showCreateAccountEmailError(int messageIndex) { showFieldError(CreateAccountEmailMark, messageIndex); }
    void showRememberPasswordEmailError(int messageIndex) { showFieldError(RememberPasswordEmailMark, messageIndex); }
    void showNonActivatedEmailError(int messageIndex) { showFieldError(NonActivatedEmailMark, messageIndex); }
    void showFieldError(MarkField field, int messageIndex);
    void removeFieldMark(MarkField field);
    bool isFieldMarked(MarkField field) const { return marks[field].marked; }
    // What the user typed: empty while the field shows its mark.
    QString fieldValue(MarkField field) const;
    // Puts a value into the field, removing its mark first.
    void setFieldValue(MarkField field, const QString& text);
    int fieldMarkIndex(MarkField field) const { return marks[field].messageIndex; }
    void retranslateFieldMarks();

    // Account pages (MainWindowAccount.cpp).
    void startCreateAccount(const QString& email, const QString& password, bool wantInfo);
    void accountCreatedGoToLogin();

    // Log-in completion, log-out and connectivity (MainWindowSession.cpp).
    void finishLogin();
    // The log-in now waits for the answer to this contents request (-1: the
    // client refused to make one).
    void waitForLoginContents(int seqNum);
    void showLoginFields();
    void showLoggedOutUi();
    // Closes the open dialogs that work on the account (library, account
    // data, password, preferences, result sections): the session they
    // need has ended.
    void closeSessionDialogs();
    bool switchOnlineOfflineIfNecessary();

    // Panels of the search page (MainWindowPanels.cpp).
    void showPanel(int panel, bool force = false);
    void loadWelcomeVideo();
    void clearWelcomeVideo();
    // Shown where a page of the service cannot be loaded; `dark` for the
    // welcome panel's dark background.
    QString noConnectionPage(bool dark) const;
    void fillUpdateSettingsCombos();
    void retranslateLanguageCombos();
    static void selectComboItemByData(class QComboBox* combo, int value);
    static QString definitionServiceId(class QComboBox* combo);
    static int translationServiceIds(class QComboBox* combo, QString ids[]);
    bool mustUpgrade() const { return mustUpgradeProfile; }
    // The profile's service identifiers as the update-settings page chooses them.
    QStringList upgradeServiceIds() const;

    // Search road (MainWindowSearch.cpp). False when the search was not
    // started (an empty word, or one refused while another runs).
    bool startUserSearch(const QString& word, const QString& context, int action, const QStringList& services,
                         bool selectedServices, bool inServices, bool definition, bool translation, bool images);
    void refreshSearchUi(bool putWordInSearchBox);
    void setLookupTerm(const QString& word, const QString& text);

    // Result pages (MainWindowRender.cpp).
    void showResults(const QString& resultText, const QString& xsl);
    void showLocalPage(const QString& page);
    void showWaitingImage();
    void hideWaitingImage();
    void insertWaitingImage();
    QString currentXsl() const;

    // The page bridge (MainWindowBridge.cpp).
    ScriptBridge* scriptBridge() const { return bridge; }
    // The speech threads made so far; finished ones are reused.
    const std::vector<std::unique_ptr<TTSThreaded>>& speechThreads() const { return ttsThreads; }
    // The player of the last sound; null before the first one.
    Phonon::MediaObject* currentSoundPlayer() const { return soundPlayer; }

    // Capture (MainWindowCapture.cpp). The kinds of a hook notification.
    enum HookNotification { CaptureAtPoint = 0, ReinstallHooks = 1, ShowMainWindow = 2 };
    // Hook notifications (WM_USER) and the capture program's answers
    // (WM_COPYDATA); true when the message was handled.
    bool winEvent(const NativeMessageEvent* message, long* result);
    void putWordInSearchBox(const QString& word);
    void searchPendingCapture();
    bool isCapturePending() const { return capturePending; }
    // The number of the capture request whose answer is awaited (0: none).
    quint64 pendingCaptureRequest() const { return capturePending ? captureRequest : 0; }
    bool hasPendingCapture() const { return pendingCapture; }
    // The watchdog's first wait and its one extension (2500 and 20000 ms).
    void setCaptureWaits(int firstMsecs, int extraMsecs);
    // The message that tells a capture was refused for an open dialog,
    // while it shows.
    MessageWindow* captureRefusedMessage() const;

public slots:
    // Search road.
    void slotBeginSearch();
    void slotBeginSearchComboBoxChanged();
    void slotBeginSearchGroupChanged();
    void slotSearchBarTextChanged(const QString& text);
    void slotSearchBack();
    void slotSearchForward();
    void slotEndSearch(const ServerInterface::ControlData& data);
    void slotJSCaptureText(const QString& word, const QString& context, bool selected);
    // A look-up page's search (through its LookupBridge): its answer does
    // not run that page's look-up again.
    void searchAskedByLookup(const QString& word, const QString& context, bool selected, const QString& lookup);
    void slotJSSearchNoDelay(const QString& word, const QString& context);
    void slotJSSearchInServices(const QString& word, const QString& context, const QStringList& services);
    void slotJSSearchInSelectedServices(const QString& word, const QString& context, const QStringList& services);
    void slotJSActivateServiceAndSearch(const QString& word, const QString& context, const QString& serviceId);

    // Result pages.
    void slotWebViewLoadFinishedStep1(bool ok);
    void slotWebViewLoadFinishedStep2(bool ok);
    void slotXslResultsReceived(Language::LangEnum language, const QString& xsl);
    void slotCssChanged(const QString& css);
    void slotSaveScrollPosition();
    void slotSetScrollPosition();
    void clearCacheInfo();

    // Page bridge.
    void slotAddObjectToWebView();
    void slotAddObjectToWebViewAds();
    void slotJSTTS(const QString& text);
    void slotJSPlaySound(const QString& url);
    void slotJSOpenBrowser(const QString& url);

    // Log-in and account pages (MainWindowLogin.cpp).
    void lineLoginEmailChangedSlot(const QString& text);
    void slotAutoLoginRetryTimeout();
    void slotBeginLogin();
    void slotEndLogin(const ServerInterface::ControlData& data);
    void slotEndLoginCorporate(const ServerInterface::ControlData& data);
    void slotLoginAutoLoginChanged(int state);
    void slotLoginGoToCreateAccount();
    void slotLoginGoToRememberPassword();
    void slotGoToLogin();
    void slotClearPassword();
    void slotClearCreateAccountS1();
    void slotGoToCreateAccount();
    void slotCreateAccountS2PrevStep();
    void slotGoToMailHasBeenSent();
    void slotInvalidLoginGoToCreateAccount();
    void slotInvalidLoginGoToRememberPassword();
    void slotCreateAccountS1GoToLogin();
    void slotCreateAccountS1TermsAndConditions();
    void slotCreateAccountS1NextStep();
    void slotGoToLoginFromAccountValidation();
    void slotGoBackFromAccountValidation();
    void slotRememberPasswordGoToCreateAccount();
    void slotRememberPasswordGoToLogin();
    void slotRememberPasswordSend();
    void slotPushButtonNonActivatedAccountBackClicked();
    void slotPushButtonNonActivatedAccountSendAgainClicked();
    void slotEndSendPassword(const ServerInterface::ControlData& data);
    void slotEndCreateAccount(const ServerInterface::ControlData& data);
    void slotUserExistsReceived(const ServerInterface::ControlData& data);
    void slotPingReceived(const ServerInterface::ControlData& data);
    void slotEndLogout(const ServerInterface::ControlData& data);
    // The service no longer takes the stored password: the user is told and
    // logged out to the log-in page.
    void slotStoredPasswordRefused();
    void slotEndGetContents(const ServerInterface::ControlData& data);
    void slotEndGetContentsAfterLogin();
    void slotMenuCloseSession();
    void slotRefreshProxySettings();

    // Panels of the search page (MainWindowPanels.cpp).
    void slotSkipWelcomeVideo(bool skip);
    void slotButtonLoginWelcome();
    void slotButtonCreateAccountWelcome();
    void slotUpgradeAccount();
    void slotWelcomeContinue();
    void slotStackedCurrentChanged(int index);
    void slotWelcomeHtmlReceived(int errCode, const QString& page);
    void slotComboBoxUpdateSettingsDefine1(int index);
    void slotComboBoxUpdateSettingsDefine2(int index);
    void slotComboBoxUpdateSettingsTranslate1(int index);
    void slotComboBoxUpdateSettingsTranslate2(int index);
    void slotEndUpgradeToZeltoDesktopProfile(const ServerInterface::ControlData& data);

    // Window events and tray (MainWindowTray.cpp).
    void slotFocusChanged(QWidget* old, QWidget* now);
    void slotResizeTimeout();
    void slotMoveTimeout();
    void slotTrayOpen();
    void slotTrayClose();
    void slotTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void slotTrayBalloonStillNotLogged();
    void slotTrayBalloonTimeout();
    void slotTrayIconInactivityMessageClicked();
    void slotTrayIconNotLoggedMessageClicked();

    // The keyboard (MainWindowFocus.cpp): to the place the user types next,
    // the search box on the search page, the first empty field of the
    // log-in page; `restoreLostKeyboard` only where no such place has it.
    void restoreKeyboard();
    void restoreLostKeyboard();
    // After the menu or a dialog of the window: the keyboard goes back to the
    // place the user types next unless a field of the window was taking text.
    void restoreKeyboardAfterPopUp();
    // The program brings the window to the front: an open menu goes first,
    // with no click on its way to the menu button.
    void closeMainMenu();
    // The window got the activation: a dialog or message still open over
    // it takes the activation back, else a lost keyboard comes back.
    void slotActivated();

    // Capture (MainWindowCapture.cpp).
    void slotCaptureTimeout();
    bool hasOpenedChildrenWindows();

public:
    // Window events and tray (MainWindowTray.cpp).
    void startTrayBalloonTimer();
    bool hasTrayIcon() const { return trayIcon != nullptr; }
    // Whether the desktop has a system tray; tests fake the answer
    // (-1 asks the desktop again).
    static bool systemTrayAvailable();
    static void setSystemTrayAvailableOverride(int available);

protected:
    // Removes an account field's error mark when the field gets the focus
    // or a key (MainWindowTray.cpp).
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void movedByUser() override;

public slots:

    // Menu (MainWindowMenu.cpp).
    void slotShowMainMenu();
    void slotPressCloseMenuButton();
    void slotCloseMainMenu();
    // However the menu went, its button shows closed again.
    void slotMainMenuHidden();
    void slotMenuButtonsSettled();
    void slotNewMenuCollapsibleHelp(bool checked);
    void slotNewMenuCollapsibleConfiguration(bool checked);

    // Menu actions and the interface language (MainWindowMenuActions.cpp).
    void slotLogoZelto();
    void slotMenuHowto();
    void slotMenuFAQ();
    void slotMenuContact();
    void slotMenuTermsAndConditions();
    void slotMenuSendFeedback();
    void slotMenuAbout();
    // The about box opened by itself, to offer an update that has waited.
    void slotOfferUpdate();
    void slotMenuMyAccount();
    void slotMenuChangePassword();
    void slotMenuContents();
    void slotMenuSettings();
    void slotMenuConnectionOptions();
    void slotMenuCloseZelto();
    void slotMenuStartSession();
    void slotMenuResults();
    void slotMenuReinstallHooks();
    void slotActionSpanish();
    void slotActionEnglish();
    void slotActionCatalan();
    void slotActionRussian();
    void slotActionItalian();
    void slotActionLanguage(Language::LangEnum language);

    // Result tabs and look-ups (MainWindowTabs.cpp).
    void slotChangeToDefineTab();
    void slotChangeToTranslateTab();
    void slotChangeToGoogleTranslateTab();
    void slotChangeToImagesTab();
    void slotPushButtonGoogleTranslateTranslateClicked();
    void slotPushButtonGoogleTranslateClearClicked();
    void slotPushButtonGoogleTranslateSwapClicked();
    void slotGoogleTranslateLanguageChanged(int index);
    void slotPushButtonGoogleDefineSearchGoogle();
    void slotJSGoogleTranslateOk();
    void slotJSGoogleTranslateError();
    void slotJSGoogleTranslateTimeOut();
    void slotJSGoogleTranslateDailyLimitExceeded();
    void slotJSGoogleDefineResultsFound();
    void slotJSGoogleDefineNoResultsFound();
    // The definitions service failed (an error or no answer in time).
    void slotJSGoogleDefineError();
    void slotUpdateTabs();
    void slotSearchTabChanged(int tabIndex);
    void slotGoogleTranslateLimitTimeout();
    void slotFlickrNavigation(bool checked, int page);
    void slotFlickrNavigation0(bool checked);
    void slotFlickrNavigation1(bool checked);
    void slotFlickrNavigation2(bool checked);
    void slotFlickrNavigation3(bool checked);
    void slotFlickrNavigation4(bool checked);
    void slotFlickrNavigation5(bool checked);
    void slotFlickrNavigation6(bool checked);
    void slotFlickrNavigation7(bool checked);

public:
    // Result tabs and look-ups (MainWindowTabs.cpp).
    void retranslateTexts();
    void updateGoogleTranslateTab();
    void updateGoogleImagesTab();
    // The look-up of the tab on screen runs again when it ended in an error.
    void retryFailedLookUp();
    // The current entry found nothing and the web definition service
    // answered definitions for its word, or could not be reached for it:
    // its page is shown instead, with the definitions or saying so.
    bool showsWebDefinition() const;
    void requestTranslation(const QString& text);
    // The text to translate and its translation go.
    void clearGoogleTranslateTab();
    static QString encodeForTranslation(const QString& text);
    void addFlickrNavigationButtons();
    void showFlickrNavigationButtons(int numPages, int selectedPage);
    QButtonFlickr* getFlickrButton(int index) const;
    static QString buildFlickrPage(const QVector<FlickrPhoto>& photos, int firstImage);
    bool isGoogleTranslateTimedOut() const { return googleTranslateTimedOut; }
    bool isGoogleTranslateLimitReached() const { return googleTranslateLimitReached; }
    const QString& lastGoogleSearchWord() const { return googleSearchWord; }
    // How long a daily-limit report keeps the translation tab away (60000 ms).
    void setGoogleTranslateLimitMsecs(int msecs);

protected:
    // Capture (MainWindowCapture.cpp).
    void customEvent(QEvent* event) override;
    void normalSizeRestored() override;

private:
    // Runs a settings dialog of the menu modally and then brings the
    // log-in form, the tray texts and the search view up to date.
    template <class Dialog>
    void runSettingsDialog();
    // Runs a dialog of the menu modally, holding the keyboard.
    void execMenuDialog(class QDialog& dialog);

    // Construction (MainWindow.cpp).
    void createTitleButtons();
    void createFrameMenuButtons();
    void createResizeHandles();
    void placeWindow();
    // Centres the window as it is now, while Zelto chooses its place and
    // nothing else has moved it since the start.
    void centreOnScreen();
    // The size the user gave the results window, with the advert strip's
    // height when it shows.
    QSize userSize() const;
    void setUpWebPages();
    void connectSignals();
    void loadScripts();
    void loadLocalPages();
    void createTray();
    void startNormal(bool startHidden);
    void startCorporate();
    void fillTranslateLanguageCombos();
    QZeltoWebPage* newPage(QWebView* view, bool copyShortcut);
    void enableResizeHandles(bool enable);
    void connectByName(const char* sender, const char* signal, const char* slot);
    class QLineEdit* loginEmailField() const;
    class QLineEdit* loginPasswordField() const;
    class QCheckBox* autoLoginCheckBox() const;

    // Search road (MainWindowSearch.cpp).
    bool startSearch(const QString& word, const QString& context, int action, const QStringList& services,
                     bool selectedServices, bool inServices, bool definition, bool translation, bool images);
    bool startPageSearch(const QString& word, const QString& context, const QStringList& services,
                         bool selectedServices, bool inServices);
    bool localSearchOnly();
    int sendSearch(bool offline, const QString& word, const QString& context, const QStringList& services,
                   bool selectedServices, bool inServices, bool definition, bool translation, bool images,
                   int action);
    void groupFlags(bool& definition, bool& translation, bool& images) const;
    QStringList defaultServices() const;
    void noteFirstManualSearch();
    void beginTypedSearch(const QString& context);
    void updateHistoryButtons();
    void showCurrentWordInSearchBox();
    void refreshResultTabs();
    void refreshSearchView();
    // After a language change: the page shown is made again in the new one.
    void remakeShownPage();
    void setLookupTermFromEntry(const SearchHistoryEntry& entry);
    // Back, forward and a tab change drop an awaited reply, but never one
    // the window is waiting for.
    void leaveAwaitedSearch();
    void reportResponseTime();
    void checkResultDictionaries(const ServerInterface::SearchResult& result);
    QString localPage(const QString* pages) const;
    static QString displayText(const QString& word, const QString& context);
    static void normaliseContext(QString& context);

    // Result pages (MainWindowRender.cpp).
    void showRenderError(const QString& why);
    // Starts the timing of a page that no reply just brought.
    void beginPageTiming();
    // The page's text at `textZoom` times its own size.
    void loadPage(const QString& page, bool withLoadSteps, bool countsAsResult, qreal textZoom = 1.0);
    void runInResultsView(const QString& script);
    void writeTimingLine(bool ok);
    void dumpToFile(const QString& path, const QString& text);
    void showResultPage(const QString& resultText, QString page, const QString& xsl, qreal textZoom = 1.0);
    // Makes result pages away from the window (limits: TestingSettings).
    XslPageMaker* xslPages = nullptr;

    // Capture (MainWindowCapture.cpp).
    int onCaptureHook(int x, int y, int kind, long* result);
    void captureAtPoint(int x, int y);
    // Captures the click that came while the last capture waited, if any.
    bool captureQueuedClick();
    int onCopyData(const QString& word, const QString& context, quint64 request, long* result);
    // The capture program ended without answering `request`.
    void captureLost(quint64 request);
    // A dialog of the window is open: the user learns why nothing is searched.
    void tellCaptureRefused();
    void placeNearPoint(int px, int py);
    void captureFailed();
    void searchCapturedWord(const QString& word, const QString& context);
    void restoreAndRaise();
    void doubleClickInPage(int x, int y);

    // Log-in and account helpers.
    class QLineEdit* markField(MarkField field) const;
    void setPasswordRowVisible(bool visible);
    void clearStoredPassword();
    int runAnswerMessage(int type);

    // Main menu helpers (MainWindowMenu.cpp, MainWindowMenuActions.cpp).
    class QPushButton* menuAnchorButton() const;
    class QPushButton* menuPressedButton() const;
    void hideMainMenu();
    void restoreMenuButtons();
    bool pointerOnPressedMenuButton() const;
    void openSitePage(const QString& base, const QString& path);

    // Result tabs and look-ups (MainWindowTabs.cpp).
    void updateGoogleDefine();
    // Asks the definitions service for the look-up word (no focus change).
    void askWebDefinition();
    // A definition report for the word that found nothing shows its panel,
    // unless a search is awaited.
    void showAnsweredWebDefinition();
    void changeGroup(int group);
    void styleTabsFor(QWidget* selected);
    void styleTabsForDefine();
    void styleTabsForTranslate();
    void styleTabsForGoogleTranslate();
    void styleTabsForImages();
    void setUpLookupPages();
    void loadLookupPage(QWebView* view, const QString& name, bool withLibrary = true);
    void runInLookupPage(QWebView* view, const char* function, const QStringList& arguments);

    // The keyboard (MainWindowFocus.cpp).
    QWidget* typingPlace() const;
    bool keyboardIsLost() const;
    // An editable field of the window has the keyboard.
    bool keyboardIsInAField() const;
    // The field the user is typing in, or the one a request or a message
    // took the keyboard from; null when in none.
    QWidget* userField() const;
    // Gives `field` the keyboard again with its text selected, when it is
    // still on the page shown and can take it.
    void returnKeyboardTo(QWidget* field);
    // Shows, raises and activates the window with the keyboard where the
    // user types next; a dialog or message open over it keeps the keyboard.
    void bringToFront();

    // Window events and tray (MainWindowTray.cpp).
    void restoreWindow();
    void notLoggedInBalloonRule();
    void checkRunningBrowserOnFirstExecution();

    Ui::MainWindowClass* ui;

    // Search state.
    SearchHistory searchHistory;
    SearchState searchState = Idle;
    SearchState stateBeforeSearch = Idle;
    // The awaited search: set by a started search, cleared by its answer, by
    // a log-out, an empty page search or a failed capture, and by back,
    // forward or a tab change only outside the waiting state
    // (leaveAwaitedSearch), so that no wait is left without the answer that
    // ends it.
    int pendingSeqNum = -1;
    bool searchFromPage = false;
    // The awaited reply remakes the entry shown (a new interface language)
    // in its place rather than adding one.
    bool remakingShownEntry = false;
    // The interface language the entry shown was made in.
    Language::LangEnum shownEntryLanguage = Language::Default;
    // Set while the view refresh of a reply that just arrived runs.
    bool replyAwaitingPage = false;
    QString lastSearchWord;
    QString lastSearchContext;
    int searchSource = 0;
    QElapsedTimer responseTimer;
    ResponseTimeAverage manualResponseTime;
    ResponseTimeAverage captureResponseTime;
    bool searchStarted = false;
    int currentGroup = 4;
    QCompleter* searchCompleter = nullptr;

    // Look-up term handed to the web look-up tabs.
    QString lookupWord;
    QString lookupText;
    Language::LangEnum lookupLanguage = Language::Default;
    bool googleTranslatePending = false;
    bool googleDefinePending = false;
    bool googleImagesPending = false;
    bool googleTranslateTimedOut = false;
    bool googleTranslateLimitReached = false;
    bool googleDefineAfterEmptyResult = false;
    // The translation ended in an error (not a time-out): shown again or
    // searched again, the tab tries once more.
    bool googleTranslateFailed = false;
    // The look-up word the definition page was last asked for, the one it
    // found definitions for, and the one it could not reach the service for.
    QString googleDefineAskedWord;
    Language::LangEnum googleDefineAskedLanguage = Language::Default;
    QString googleDefineFoundWord;
    QString googleDefineFailedWord;
    int googleTranslateLimitMsecs = 60000;
    QString googleSearchWord;
    QVector<FlickrPhoto> flickrPhotos;
    int flickrPage = 0;
    int flickrFirstImage = 0;

    // Pages and scripts.
    QString captureScripts;
    QString callbackScript;
    QString waitingPage;
    QString wordNotFoundPages[5];
    QString unableToCapturePages[5];
    QString unableToShowPages[5];
    QMap<Language::LangEnum, QString> xslByLanguage;
    QString dynamicCss;
    ScriptBridge* bridge = nullptr;
    // One bridge per look-up page, by its template's name.
    QHash<QString, LookupBridge*> lookupBridges;
    // The look-up page that asked for the search awaited, and the one whose
    // search's answer is being shown now: that page's look-up is not run
    // again for it, or a page that searches when it loads would load again
    // and again.
    QString searchAskedBy;
    QString lookupAskingNow;
    QString answerAskedBy;
    bool lookupHeldForAnswer(const QString& lookup) const;
    // Which sources of pages from outside are held back after a crash or a
    // held window; null until the window is made.
    std::unique_ptr<OutsidePageRecord> outsidePages;
    // Watches the window's thread while the engine works for them.
    std::unique_ptr<WindowWatch> windowWatch;
    // False when the source of `address` is held back (logged once a run).
    bool mayLoadOutsidePage(const QUrl& address);
    bool outsideSourceHeld(const QString& source);
    // The user asked for the look-ups again.
    void releaseLookupSources();
    // After the watch's verdict: the pages of those sources lose their
    // scripts and are emptied, so that the window answers again.
    void emptyHeldPages(const QStringList& sources);
    QSet<QString> outsideHeldLogged;
    std::vector<std::unique_ptr<TTSThreaded>> ttsThreads;
    Phonon::MediaObject* soundPlayer = nullptr;

    // Window.
    bool loggedOut = true;
    QCustomMainMenu* mainMenuPopup = nullptr;
    QTimer* menuButtonsSettle = nullptr;
    bool settleMenuButtons = false;
    QtSingleApplication* application;
    QLabel* searchBarDisabledImage = nullptr;
    QLabel* tabSelector = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* trayOpenAction = nullptr;
    QAction* trayCloseAction = nullptr;
    QIcon* trayIconImage = nullptr;
    // Made once: every new icon shown leaves its own pixmaps in the pixmap
    // cache, which a new icon per keystroke would fill.
    QIcon searchIcon;
    QIcon searchIconDisabled;
    QTimer* autoLoginRetryTimer = nullptr;
    QTimer* resizeTimer = nullptr;
    QTimer* moveTimer = nullptr;
    QTimer* captureTimer = nullptr;
    QTimer* trayBalloonTimer = nullptr;
    UpdateOffer* updateOffer = nullptr;
    bool skipNextResize = false;
    // Zelto chooses the window's place and it is still at the place chosen:
    // every size the log-in settles re-centres it.
    bool centring = false;
    QPoint centredAt;
    bool capturePending = false;
    bool captureTimerExtendable = true;
    // The last capture request's number: an answer counts only for it.
    quint64 captureRequest = 0;
    int captureFirstWaitMsecs = 2500;
    int captureExtraWaitMsecs = 20000;
    // The newest click made while a capture waited, captured when it ends.
    bool captureQueued = false;
    QPoint queuedCapturePoint;
    QPointer<MessageWindow> captureRefusedNotice;
    bool pendingCapture = false;
    QString pendingCaptureWord;
    QString pendingCaptureContext;
    int retryAutoLoginMaxRetries = 0;

    // Log-in road.
    struct FieldMark {
        bool marked = false;
        int messageIndex = -1;
    };
    FieldMark marks[MarkFieldCount];
    QString lastLoginUser;
    QString newAccountEmail;
    bool mustUpgradeProfile = false;
    bool contentsReplyHandled = true;
    int loginContentsSeqNum = -1;
    bool busy = false;
    // The field that had the keyboard when the busy state took it.
    QPointer<QWidget> fieldBeforeBusy;
    bool loginPending = false;
    bool passwordRefusedShown = false;
    WId nativeHandle = 0;
};
