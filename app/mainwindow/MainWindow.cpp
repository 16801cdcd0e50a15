/*
 * Builds the main window, places it on a screen, takes it into its logged-in state and tears it
 * down. The constructor does the work in a fixed order: resources and form first, then timers and
 * the outside-page record, then web pages, signal connections and local pages, and last the
 * corporate or the normal start. Answers from the server and from the offline manager arrive as
 * signals that connectSignals ties to this window's slots. The record, the script guard and the
 * window watch share one list of held sources through callbacks that capture this window, so the
 * destructor undoes them before its members go.
 */
#include "mainwindow/MainWindow.h"

#include "core/GuiUtils.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "core/TextUtils.h"
#include "desktop/PlatformIntegration.h"
#include "dialogs/QZeltoWebPage.h"
#include "dialogs/ShapedFrame.h"
#include "dialogs/UnsavedDataMessage.h"
#include "dialogs/UpdateOffer.h"
#include "log/AppLog.h"
#include "mainwindow/QZeltoWebView.h"
#include "mainwindow/ScriptBridge.h"
#include "mainwindow/WindowHidden.h"
#include "mainwindow/XslPageMaker.h"
#include "offline/ManagerOffline.h"
#include "offline/PageText.h"
#include "pageguard/OutsidePageRecord.h"
#include "pageguard/PageScriptGuard.h"
#include "pageguard/PluginsOff.h"
#include "platform/ConnectedState.h"
#include "platform/WindowWatch.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QWebFrame>
#include <QWebSettings>

#include <phonon/MediaObject>

namespace {

// Base address given to setHtml with a page held in memory: relative links to style sheets and
// pictures resolve against it into the resource tree.
const QUrl resourceBase(QStringLiteral("qrc:/root/resources/"));

// Reads a file of the resource tree as UTF-8; false when it cannot be opened.
bool readResource(const QString& name, QString& text)
{
    QFile file(QStringLiteral(":/root/resources/") + name);
    // On failure `text` is left as it was, so a caller's field keeps its former value.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    text = QString::fromUtf8(file.readAll());
    return true;
}

// Indexed by language number minus one, as the page arrays are: number 4 is index 3, "ru".
// localPage relies on the same order, so an entry cannot be moved here alone.
const char* const pageLanguages[5] = { "es", "en", "ca", "ru", "it" };

// Keeps a mouse press on the control from passing on to its parents, where the window would take
// it as its own. Null is accepted because some widgets are looked up by name and may not be found.
void setNoMousePropagation(QWidget* widget)
{
    if (widget)
        widget->setAttribute(Qt::WA_NoMousePropagation);
}

} // namespace

// Q_INIT_RESOURCE declares a function at its place of use and does not work inside a namespace, so
// this wrapper stands outside the anonymous one.
static void initPagesResource()
{
    Q_INIT_RESOURCE(pages);
}

MainWindow::MainWindow(QtSingleApplication* application, QWidget* parent, Qt::WindowFlags flags, bool startHidden)
    : Shapedwindow(parent, flags), ui(new Ui::MainWindowClass), application(application)
{
    // Registers the resources before the form or any code below opens a ":/root/resources/" path;
    // an icon or page asked for earlier would come out empty.
    initPagesResource();
    ui->setupUi(this);
    xslPages = new XslPageMaker(this);
    // Settings that cannot be kept are told, not only logged.
    new UnsavedDataMessage(this);

    // The window starts logged out; showLoggedInUi is what turns this to false.
    loggedOut = true;
    nativeHandle = winId();
    windowHidden = startHidden;

    ui->centralWidget->layout()->setContentsMargins(2, 20, 2, 12);
    ui->stackedWidget->setCursor(Qt::SizeAllCursor);

    createTitleButtons();
    createFrameMenuButtons();

    QWebSettings::globalSettings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    // No page gets a plugin, the program's own pages none needing one.
    PluginsOff::install();
    // One result page at a time, made anew for each search (the history
    // draws its pages again): WebKit keeps no page for going back, and keeps
    // only what the next page may reuse (its style sheets and pictures).
    QWebSettings::setMaximumPagesInCache(0);
    // The figures are the least and the most bytes kept for objects no page uses any more, then
    // the size of the whole cache: 0, 2 MB and 8 MB.
    QWebSettings::setObjectCacheCapacities(0, 2 * 1024 * 1024, 8 * 1024 * 1024);
    searchIcon = QIcon(QStringLiteral(":/root/resources/img/lupa-small.png"));
    searchIconDisabled = QIcon(QStringLiteral(":/root/resources/img/lupa-small-disabled.png"));
    ui->pushButtonSearch->setIcon(searchIcon);
    // The logo buttons show the program's own logo within their 33 x 30.
    const QIcon logo(QStringLiteral(":/root/resources/zelto_32.png"));
    for (QPushButton* button : { ui->label_logo_zelto_1, ui->label_logo_zelto_2, ui->label_logo_zelto_3,
                                 ui->label_logo_zelto_4, ui->label_logo_zelto_5, ui->label_logo_zelto_6 })
        button->setIcon(logo);

    // Placed by fixed coordinates, outside any layout. It shows the search bar as disabled until
    // showLoggedInUi hides it.
    searchBarDisabledImage = new QLabel(this);
    searchBarDisabledImage->setPixmap(QPixmap(QStringLiteral(":/root/resources/img/zelto-search-bar-disabled-502px.png")));
    searchBarDisabledImage->setGeometry(56, 33, 502, 26);
    tabSelector = new QLabel(ui->mainTabsView);
    tabSelector->setPixmap(QPixmap(QStringLiteral(":/root/resources/img/tab-selector.png")));
    tabSelector->setGeometry(32, 26, 15, 6);

    createResizeHandles();
    // Built here for the logged-out state; showLoggedInUi builds it again after the log-in.
    buildMainMenu();

    for (QWidget* widget : std::initializer_list<QWidget*> {
             ui->pushButtonDefineTab, ui->pushButtonTranslateTab, ui->pushButtonGoogleTranslateTab,
             ui->pushButtonImagesTab, ui->pushButtonMainMenu, ui->pushButtonMainMenuPressed,
             ui->toolButtonBack, ui->toolButtonForward, ui->lineEditTerm, ui->pushButtonSearch })
        setNoMousePropagation(widget);
    for (QWidget* widget : std::initializer_list<QWidget*> {
             ui->pushButtonLoginNotRegistered, ui->pushButtonLoginForgotPassword, ui->checkBoxLoginAutoLogin,
             ui->pushButtonLoginLogin, ui->pushButtonCreateAccountS1Terms, ui->pushButtonCreateAccountS1Login,
             ui->pushButtonCreateAccountS1NextStep, ui->checkBoxCreateAccountS1ReceiveInfo,
             ui->pushButtonRememberPasswordSend, ui->pushButtonRememberPasswordNotRegistered,
             ui->pushButtonRememberPasswordBack, ui->radioButtonWelcomeHaveAccount,
             ui->radioButtonWelcomeNotHaveAccount, ui->pushButtonWelcomeContinue,
             ui->pushButtonNonActivatedAccountBack, ui->pushButtonNonActivatedAccountSendAgain,
             ui->label_logo_zelto_1, ui->label_logo_zelto_2, ui->label_logo_zelto_3, ui->label_logo_zelto_5,
             ui->label_logo_zelto_6 })
        setNoMousePropagation(widget);
    // The error marks of the account fields go when the field is used.
    for (int i = 0; i < MarkFieldCount; ++i) {
        // The window itself is the filter, and every mark starts out empty, so no field begins
        // with an error.
        markField(static_cast<MarkField>(i))->installEventFilter(this);
        marks[i] = FieldMark();
    }
    ui->adsFrame->hide();

    // lineEditTerm is a combo box, whatever its name says. The completer starts with an empty list
    // and belongs to the window.
    searchCompleter = new QCompleter(QStringList(), this);
    searchCompleter->setCaseSensitivity(Qt::CaseSensitive);
    ui->lineEditTerm->setCompleter(searchCompleter);
    ui->lineEditTerm->keepOneLine();

    lookupWord.clear();
    lookupText.clear();
    showPanel(0);
    adjustSize();
    retryAutoLoginMaxRetries = TestingSettings::instance()->retryAutoLoginMaxRetries();

    // A stored group outside 0 to 2 falls back to 0, so a 3 or a -1 in the settings opens the
    // first group. It has to be settled before slotUpdateTabs runs.
    currentGroup = Settings::instance()->lastSearchGroup();
    if (currentGroup < 0 || currentGroup > 2)
        currentGroup = 0;
    slotUpdateTabs();

    placeWindow();

    // The timers have to exist before connectSignals, which connects their timeouts.
    autoLoginRetryTimer = new QTimer(this);
    resizeTimer = new QTimer(this);
    moveTimer = new QTimer(this);
    captureTimer = new QTimer(this);
    for (QTimer* timer : { autoLoginRetryTimer, resizeTimer, moveTimer, captureTimer })
        timer->setSingleShot(true);

    // The record lives in the folder of the settings file. It is made and started before the
    // callbacks below, which use it, and before setUpWebPages makes the guarded pages.
    outsidePages = std::make_unique<OutsidePageRecord>(QFileInfo(Settings::instance()->settingsFilePath()).absolutePath());
    outsidePages->start();
    // Both functions are kept outside this object and capture `this`; the destructor replaces them
    // with empty ones so that no page can call into a window that is gone.
    PageScriptGuard::setHeldSources([this](const QString& source) { return outsideSourceHeld(source); });
    PageScriptGuard::setHoldSources([this](const QStringList& sources) { outsidePages->hold(sources); });
    {
        WindowWatch::Bounds bounds;
        // A testing value replaces the watch's default bound only when it is above zero; 0 or a
        // negative number leaves the default in place.
        const TestingSettings* testing = TestingSettings::instance();
        if (testing->webWatchMsecs() > 0)
            bounds.freezeMsecs = testing->webWatchMsecs();
        if (testing->webWatchEndMsecs() > 0)
            bounds.endMsecs = testing->webWatchEndMsecs();
        // The window answers again after the watch's verdict: its sources
        // are held from now on, in this run too.
        windowWatch = std::make_unique<WindowWatch>(bounds, std::function<void()>(),
                                                    [this] { emptyHeldPages(outsidePages->takeVerdict()); });
    }
    bridge = new ScriptBridge(this, this);
    setUpWebPages();

    // A signal can carry this type through a queued connection only once it is registered under
    // the name used in the signal, so this comes before connectSignals.
    qRegisterMetaType<ServerInterface::ControlData>("ServerInterface::ControlData");
    connectSignals();
    fillUpdateSettingsCombos();
    retranslateLanguageCombos();

    // Scripts and pages are read before the start below, because startCorporate shows the waiting
    // page at once and would otherwise show an empty one.
    loadScripts();
    loadLocalPages();
    // WebKit clears the script objects before each new load, so whatever the window offers to
    // scripts has to be added again every time this signal comes.
    connect(ui->webView->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared,
            this, &MainWindow::slotAddObjectToWebView);

    createTray();

    // The two starts exclude each other: the corporate one asks for contents without a log-in
    // form, the normal one shows the log-in page and may log in by itself.
    if (Settings::instance()->isCorporate())
        startCorporate();
    else
        startNormal(startHidden);

    fillTranslateLanguageCombos();
    setUpLookupPages();

    startTrayBalloonTimer();
    updateOffer = new UpdateOffer(this, TestingSettings::instance()->updateOfferSeconds(), this);
    connect(updateOffer, &UpdateOffer::offerDue, this, &MainWindow::slotOfferUpdate);
    // The reminder comes 1.5 seconds after a hidden start, and only where nobody has logged on
    // before and no stored credentials can do it: in that case nothing on the screen would tell
    // that a log-in is needed.
    if (startHidden && !Settings::instance()->hasLoggedOnThisMachine() && !hasValidAutoLoginCredentials())
        QTimer::singleShot(1500, this, &MainWindow::slotTrayBalloonStillNotLogged);

    setMoveCursor(this, true);
    slotRefreshProxySettings();

    PlatformIntegration::instance()->mainWindowCreated();
    checkRunningBrowserOnFirstExecution();
}

MainWindow::~MainWindow()
{
    // The widgets go after this body, in the base class, and signal as they
    // go (a view's load ends, the focus moves on): nothing may reach this
    // window's slots once its own members are gone.
    if (qApp)
        disconnect(qApp, nullptr, this, nullptr);
    // findChildren goes down through all levels, so widgets nested in the form's pages are cut off
    // from the window as well. Connections between the children themselves stay.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    PlatformIntegration::instance()->mainWindowDestroyed();
    // The watch goes first, as its callback asks outsidePages for the verdict. The guard's
    // functions go next, and only then is the record finished.
    windowWatch.reset();
    PageScriptGuard::setHeldSources({});
    PageScriptGuard::setHoldSources({});
    if (outsidePages)
        outsidePages->finish();
    delete xslPages;
    xslPages = nullptr;
    delete soundPlayer;
    delete trayIconImage;
    // Objects made with this window as parent may be deleted by hand: each one leaves its parent's
    // list of children as it goes, so the base class does not delete it a second time. The timers
    // not named here are left to the base class.
    delete autoLoginRetryTimer;
    delete resizeTimer;
    delete moveTimer;
    delete trayIcon;
    // Frees only the structure of pointers. The widgets belong to the window and live until the
    // base class deletes them, but nothing may reach them through `ui` from here on.
    delete ui;
}

// Makes the three title buttons, with maximize and minimize hidden and resizing off, which is how
// both starts leave the window too. The system frame is then removed, so these buttons take its
// place.
void MainWindow::createTitleButtons()
{
    closeButton = ShapedFrame::makeTitleButton(this, QStringLiteral("close"), tr("Cerrar"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    maximizeButton = ShapedFrame::makeTitleButton(this, QStringLiteral("maximize"), tr("Maximizar"));
    connect(maximizeButton, &QPushButton::clicked, this, &Shapedwindow::slotChangeWindow);
    maximizeButton->hide();
    minimizeButton = ShapedFrame::makeTitleButton(this, QStringLiteral("minimize"), tr("Minimizar"));
    connect(minimizeButton, &QPushButton::clicked, this, &QWidget::showMinimized);
    minimizeButton->hide();
    resizeAllowed = false;
    // Looked up by name and possibly not found, which setNoMousePropagation accepts.
    setNoMousePropagation(findChild<QWidget*>(QStringLiteral("labelGratis")));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
}

// Each menu button is a pair, one for the closed menu and one for the open menu, and the two are
// shown in turn. The pair made here serves the logged-out window; the form's pair takes over when
// showLoggedInUi hides this one.
void MainWindow::createFrameMenuButtons()
{
    const QIcon menuIcon(QStringLiteral(":/root/resources/img/menu-small.png"));
    menuButton = new QPushButton(this);
    menuButton->setIcon(menuIcon);
    menuButton->setAttribute(Qt::WA_NoMousePropagation);
    menuButton->setStyleSheet(
        "QPushButton{padding: 5px 10px;border-style: solid;border-color: rgb(136, 136, 136);background-color:"
        "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgba(255, 255, 255, 255), stop:0.101582 rgba(241, 241, "
        "241, 255), stop:1 rgba(209, 209, 209, 255));}QPushButton:hover{background-color:qlineargradient(x1:0, "
        "y1:0, x2:0, y2:1, stop:0 rgba(255, 255, 255, 255), stop:0.101582 rgba(251, 251, 251, 255), stop:1 "
        "rgba(232, 232, 232, 255));}QPushButton:pressed{background-color:qlineargradient(x1:0, y1:1, x2:0, y2:0, "
        "stop:0 rgba(255, 255, 255, 255), stop:0.101582 rgba(241, 241, 241, 255), stop:1 rgba(209, 209, 209, "
        "255));}");
    connect(menuButton, &QPushButton::clicked, this, &MainWindow::slotShowMainMenu);
    menuButtonPressed = new QPushButton(this);
    menuButtonPressed->setIcon(menuIcon);
    menuButtonPressed->setAttribute(Qt::WA_NoMousePropagation);
    menuButtonPressed->setStyleSheet(
        "QPushButton{padding: 5px 10px;border-style: solid;border-color: rgb(136, 136, 136);background-color:"
        "qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 rgba(255, 255, 255, 255), stop:0.101582 rgba(241, 241, "
        "241, 255), stop:1 rgba(209, 209, 209, 255));}QPushButton:pressed{background-color:qlineargradient(x1:0, "
        "y1:1, x2:0, y2:0, stop:0 rgba(255, 255, 255, 255), stop:0.101582 rgba(241, 241, 241, 255), stop:1 "
        "rgba(209, 209, 209, 255));}");
    connect(menuButtonPressed, &QPushButton::clicked, this, &MainWindow::slotPressCloseMenuButton);
    menuButton->show();
    menuButtonPressed->hide();
    // A click on a menu button leaves the keyboard where it was.
    for (QPushButton* button : { menuButton, menuButtonPressed, ui->pushButtonMainMenu, ui->pushButtonMainMenuPressed })
        button->setFocusPolicy(Qt::TabFocus);
    // The form's pair stays hidden until the log-in, and carries the same icon and slots as the
    // frame's pair.
    for (QPushButton* button : { ui->pushButtonMainMenu, ui->pushButtonMainMenuPressed }) {
        button->hide();
        button->setToolTip(tr("Menú"));
        button->setIcon(menuIcon);
    }
    connect(ui->pushButtonMainMenu, &QPushButton::clicked, this, &MainWindow::slotShowMainMenu);
    connect(ui->pushButtonMainMenuPressed, &QPushButton::clicked, this, &MainWindow::slotPressCloseMenuButton);
    // Single-shot: starting it again while it runs begins the 400 ms anew, so
    // slotMenuButtonsSettled runs once, 400 ms after the last start.
    menuButtonsSettle = new QTimer(this);
    menuButtonsSettle->setSingleShot(true);
    menuButtonsSettle->setInterval(400);
    connect(menuButtonsSettle, &QTimer::timeout, this, &MainWindow::slotMenuButtonsSettled);
}

// Makes the ten handles without a place or size, disabled and hidden; enableResizeHandles switches
// them on and off together.
void MainWindow::createResizeHandles()
{
    // Handle i takes shape i, so an index and its place on the window's edge belong together: 0, 6
    // and 9 show the falling diagonal, 7 and 8 the rising one. Reordering either side would put
    // the wrong cursor on a handle.
    const Qt::CursorShape shapes[10] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeHorCursor, Qt::SizeVerCursor,
        Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor };
    for (int i = 0; i < 10; ++i) {
        resizeHandles[i] = new QWidget(this);
        resizeHandles[i]->setEnabled(false);
        resizeHandles[i]->hide();
        resizeHandles[i]->setCursor(shapes[i]);
    }
}

// Visibility follows the enabled state because a shown handle would still cover the edge of a
// window that cannot be resized, and show its cursor there.
void MainWindow::enableResizeHandles(bool enable)
{
    for (QWidget* handle : resizeHandles) {
        handle->setEnabled(enable);
        handle->setVisible(enable);
    }
}

// Gives the window its stored size and either its stored place or a centred one, and then checks
// that the place can be reached. The result also decides whether centreOnScreen may move the
// window later.
void MainWindow::placeWindow()
{
    const Settings* settings = Settings::instance();
    const int width = settings->mainWindowWidth();
    const int height = settings->mainWindowHeight();
    int x = settings->mainWindowXPosition();
    int y = settings->mainWindowYPosition();
    if (settings->zeltoDecidesWindowPosition()) {
        // Without a primary screen the rectangle is empty, its width and height 0, and the place
        // below is worked out from that.
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        // A window of 600 x 500 on a screen of 1920 x 1080 goes to x = (1920 - 600) / 2 = 660 and
        // y = (1080 - 500) / 2 = 290.
        x = static_cast<int>((screen.width() - width) / 2.0);
        y = static_cast<int>((screen.height() - height) / 2.0);
    }
    // The top edge is kept at least one title bar and 9 pixels down. With a title bar of 24 the
    // least y is 33, so a stored y of 10, or a negative one, becomes 33.
    const int minimumY = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 9;
    y = std::max(y, minimumY);
    // A place kept from a screen that is gone (a second monitor unplugged,
    // a smaller resolution) would leave the window out of reach: it comes
    // back centred on the primary screen.
    const QRect wanted(x, y, width, height);
    // Any overlap with the usable area of a screen counts, so a window that is partly off the edge
    // keeps its place.
    bool onAScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onAScreen = onAScreen || screen->availableGeometry().intersects(wanted);
    // The inner max holds a window larger than the area at the area's corner: 1200 wide in an area
    // of 1024 gives x = area.x() + 0, not area.x() - 88. Without any screen the place stays as
    // computed.
    if (!onAScreen && QGuiApplication::primaryScreen()) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        x = area.x() + std::max(0, (area.width() - width) / 2);
        y = std::max(area.y() + std::max(0, (area.height() - height) / 2), minimumY);
    }
    setGeometry(x, y, width, height);
    // The events of this first geometry start no analytics timer.
    skipNextResize = true;
    // The log-in and welcome panels give the window another size before it
    // shows: the centre is found again for the size it really has.
    centring = settings->zeltoDecidesWindowPosition() && onAScreen;
    centredAt = QPoint(x, y);
}

// Centres the window again for the size it has now. It does nothing unless placeWindow chose a
// centred place that was on a screen, and it leaves a maximized window alone.
void MainWindow::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!centring || !screen || isShapedMaximized() || isMaximized())
        return;
    const QRect area = screen->geometry();
    // The frame's size is used, not the stored one. On a screen 1080 high a frame of 1060 would
    // start at y = 10, which the minimum moves down, to 33 with a title bar of 24.
    const QRect frame = frameGeometry();
    const int minimumY = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 9;
    const QPoint place(area.x() + (area.width() - frame.width()) / 2,
                       std::max(area.y() + (area.height() - frame.height()) / 2, minimumY));
    // Already in place: no move, and so no move event.
    if (place == frame.topLeft())
        return;
    // Stored before move(), since the move event may be handled before move() returns and has to
    // find the new place here.
    centredAt = place;
    move(place);
}

// The stored height leaves out the advertisement strip, which is added only while it shows: a
// stored 600 x 500 with a strip of 90 gives 600 x 590. isVisible() is also false while the window
// itself is hidden, and then the strip is not counted.
QSize MainWindow::userSize() const
{
    const Settings* settings = Settings::instance();
    const int strip = ui->adsFrame->isVisible() ? ui->adsFrame->height() : 0;
    return QSize(settings->mainWindowWidth(), settings->mainWindowHeight() + strip);
}

// Gives `view` a page of the program's own kind, owned by that view. Clicked links are not
// followed by the page but reported by a signal, so the program decides where they lead.
QZeltoWebPage* MainWindow::newPage(QWebView* view, bool copyShortcut)
{
    auto* page = new QZeltoWebPage(view);
    view->setPage(page);
    page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // Left out for a view that should not answer the copy keys.
    if (copyShortcut)
        page->action(QWebPage::Copy)->setShortcut(QKeySequence::Copy);
    return page;
}

// Asks by source, not by full address, so one held page holds back the others of the same source.
bool MainWindow::mayLoadOutsidePage(const QUrl& address)
{
    return !outsideSourceHeld(OutsidePageRecord::sourceOf(address));
}

// Also called by the script guard, through the function set in the constructor. A source counts as
// free when there is no record or when the source is empty.
bool MainWindow::outsideSourceHeld(const QString& source)
{
    if (!outsidePages || source.isEmpty() || !outsidePages->held(source))
        return false;
    // One warning for each source: later questions about it find it in the set.
    // releaseLookupSources takes it out again, so a new hold after a release is logged anew.
    if (!outsideHeldLogged.contains(source))
        AppLog::instance()->system()->warn(
            "The page from outside %1 is held back: it crashed or held the window before", source);
    outsideHeldLogged.insert(source);
    return true;
}

// Lets the three configured lookup addresses load again if their sources were held. Other held
// sources stay held.
void MainWindow::releaseLookupSources()
{
    if (!outsidePages)
        return;
    const Settings* settings = Settings::instance();
    for (const QString& address :
         { settings->definitionLookupUrl(), settings->translationLookupUrl(), settings->imageLookupLibraryUrl() }) {
        const QString source = OutsidePageRecord::sourceOf(QUrl(address));
        if (!source.isEmpty() && outsidePages->held(source)) {
            outsidePages->release(source);
            outsideHeldLogged.remove(source);
        }
    }
}

// Runs with the sources of the watch's verdict and empties what pages already loaded have from
// them; the record alone only stops later loads.
void MainWindow::emptyHeldPages(const QStringList& sources)
{
    if (sources.isEmpty())
        return;
    for (QWebView* view : findChildren<QWebView*>()) {
        // The cast gives null for a page of another kind. Such a view, and a page without a guard,
        // is passed over.
        auto* page = qobject_cast<QZeltoWebPage*>(view->page());
        if (PageScriptGuard* guard = page ? page->scriptGuard() : nullptr)
            guard->emptyHeld(sources);
    }
}

void MainWindow::setUpWebPages()
{
    newPage(ui->webView, true);
    // The pages that come from the service say in our words when they cannot.
    QZeltoWebPage* ads = newPage(ui->webViewAds, false);
    // A function is handed over rather than a finished page, so the text is made when it is asked
    // for and not while the window is being built.
    ads->setFailedLoadPage([this] { return noConnectionPage(false); });
    ads->guardOutsideScripts();
    // Not made with newPage, which would delegate the links: here the page follows its own links.
    auto* welcome = new QZeltoWebPage(ui->webViewWelcome);
    ui->webViewWelcome->setPage(welcome);
    welcome->guardOutsideScripts()->setServicePage(true);
    welcome->setFailedLoadPage([this] { return noConnectionPage(true); });
    connect(ui->webViewAds->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared,
            this, &MainWindow::slotAddObjectToWebViewAds);
    // The waiting page too: every view loads through the program's network access.
    ui->webView_2->setPage(new QZeltoWebPage(ui->webView_2));
}

// Has to run exactly once, after the timers and the form exist; a second run would make each slot
// answer twice to one signal.
void MainWindow::connectSignals()
{
    ServerInterface* server = ServerInterface::instance();
    ManagerOffline* offline = ManagerOffline::instance();
    // Widgets of the account, welcome and update-settings pages are reached
    // by name: a form without them yet leaves their connections out.
    connectByName("lineEditLoginEmail", SIGNAL(textChanged(const QString &)), SLOT(lineLoginEmailChangedSlot(const QString &)));
    if (application)
        connect(qApp, &QApplication::focusChanged, this, &MainWindow::slotFocusChanged);
    connect(autoLoginRetryTimer, &QTimer::timeout, this, &MainWindow::slotAutoLoginRetryTimeout);
    connect(resizeTimer, &QTimer::timeout, this, &MainWindow::slotResizeTimeout);
    connect(moveTimer, &QTimer::timeout, this, &MainWindow::slotMoveTimeout);
    connect(captureTimer, &QTimer::timeout, this, &MainWindow::slotCaptureTimeout);
    // These names are matched as text at run time. A misspelt signal or slot still compiles and
    // then leaves the button without effect, with a warning from Qt.
    static const struct { const char* sender; const char* signal; const char* slot; } byName[] = {
        { "checkBoxSkipWelcomeVideo", SIGNAL(clicked(bool)), SLOT(slotSkipWelcomeVideo(bool)) },
        { "pushButtonLoginWelcome", SIGNAL(clicked()), SLOT(slotButtonLoginWelcome()) },
        { "pushButtonCreateAccountWelcome", SIGNAL(clicked()), SLOT(slotButtonCreateAccountWelcome()) },
        { "pushButtonCreateAccountS1Login", SIGNAL(clicked()), SLOT(slotCreateAccountS1GoToLogin()) },
        { "pushButtonCreateAccountS1Terms", SIGNAL(clicked()), SLOT(slotCreateAccountS1TermsAndConditions()) },
        { "pushButtonCreateAccountS1NextStep", SIGNAL(clicked()), SLOT(slotCreateAccountS1NextStep()) },
        { "pushButtonLoginLogin", SIGNAL(clicked()), SLOT(slotBeginLogin()) },
        { "pushButtonAccountValidated", SIGNAL(clicked()), SLOT(slotGoToLoginFromAccountValidation()) },
        { "pushButtonUserCreatedBack", SIGNAL(clicked()), SLOT(slotGoBackFromAccountValidation()) },
        { "pushButtonLoginNotRegistered", SIGNAL(clicked()), SLOT(slotLoginGoToCreateAccount()) },
        { "pushButtonLoginForgotPassword", SIGNAL(clicked()), SLOT(slotLoginGoToRememberPassword()) },
        { "pushButtonRememberPasswordNotRegistered", SIGNAL(clicked()), SLOT(slotRememberPasswordGoToCreateAccount()) },
        { "pushButtonRememberPasswordBack", SIGNAL(clicked()), SLOT(slotRememberPasswordGoToLogin()) },
        { "pushButtonRememberPasswordSend", SIGNAL(clicked()), SLOT(slotRememberPasswordSend()) },
        { "pushButtonUpdateSettingsUpgradeAccount", SIGNAL(clicked()), SLOT(slotUpgradeAccount()) },
        { "pushButtonWelcomeContinue", SIGNAL(clicked()), SLOT(slotWelcomeContinue()) },
        { "pushButtonNonActivatedAccountBack", SIGNAL(clicked()), SLOT(slotPushButtonNonActivatedAccountBackClicked()) },
        { "pushButtonNonActivatedAccountSendAgain", SIGNAL(clicked()), SLOT(slotPushButtonNonActivatedAccountSendAgainClicked()) },
        { "label_logo_zelto_1", SIGNAL(clicked()), SLOT(slotLogoZelto()) },
        { "label_logo_zelto_2", SIGNAL(clicked()), SLOT(slotLogoZelto()) },
        { "label_logo_zelto_3", SIGNAL(clicked()), SLOT(slotLogoZelto()) },
        { "label_logo_zelto_4", SIGNAL(clicked()), SLOT(slotLogoZelto()) },
        { "label_logo_zelto_5", SIGNAL(clicked()), SLOT(slotLogoZelto()) },
        { "label_logo_zelto_6", SIGNAL(clicked()), SLOT(slotLogoZelto()) },
    };
    for (const auto& item : byName)
        connectByName(item.sender, item.signal, item.slot);
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, &MainWindow::slotStackedCurrentChanged);
    connect(server, &ServerInterface::pingReceived, this, &MainWindow::slotPingReceived);
    // The server and the offline manager report a log-in to the same slot, and a search as well
    // further down, so the code after them is the same with or without a connection.
    connect(server, &ServerInterface::loginReceived, this, &MainWindow::slotEndLogin);
    connect(offline, &ManagerOffline::loginReceived, this, &MainWindow::slotEndLogin);
    connect(server, &ServerInterface::loginCorporateReceived, this, &MainWindow::slotEndLoginCorporate);
    connect(server, &ServerInterface::logoutReceived, this, &MainWindow::slotEndLogout);
    connect(server, &ServerInterface::storedPasswordRefused, this, &MainWindow::slotStoredPasswordRefused);
    connect(server, &ServerInterface::sendPasswordReceived, this, &MainWindow::slotEndSendPassword);
    connect(server, &ServerInterface::createAccountReceived, this, &MainWindow::slotEndCreateAccount);
    connect(server, &ServerInterface::searchReceived, this, &MainWindow::slotEndSearch);
    connect(offline, &ManagerOffline::searchReceived, this, &MainWindow::slotEndSearch);
    connect(server, &ServerInterface::getContentsReceived, this, &MainWindow::slotEndGetContents);
    connect(server, &ServerInterface::signalEndGetContentsAfterLogin, this, &MainWindow::slotEndGetContentsAfterLogin);
    connect(server, &ServerInterface::cssChanged, this, &MainWindow::slotCssChanged);
    connect(server, &ServerInterface::xslResultsReceived, this, &MainWindow::slotXslResultsReceived);
    connect(server, &ServerInterface::userExistsReceived, this, &MainWindow::slotUserExistsReceived);
    connect(server, &ServerInterface::upgradeToZeltoDesktopProfileReceived, this,
            &MainWindow::slotEndUpgradeToZeltoDesktopProfile);
    connectByName("comboBoxUpdateSettingsDefine1", SIGNAL(currentIndexChanged(int)), SLOT(slotComboBoxUpdateSettingsDefine1(int)));
    connectByName("comboBoxUpdateSettingsDefine2", SIGNAL(currentIndexChanged(int)), SLOT(slotComboBoxUpdateSettingsDefine2(int)));
    connectByName("comboBoxUpdateSettingsTranslate1", SIGNAL(currentIndexChanged(int)), SLOT(slotComboBoxUpdateSettingsTranslate1(int)));
    connectByName("comboBoxUpdateSettingsTranslate2", SIGNAL(currentIndexChanged(int)), SLOT(slotComboBoxUpdateSettingsTranslate2(int)));
    connect(ui->toolButtonBack, &QToolButton::clicked, this, &MainWindow::slotSearchBack);
    connect(ui->toolButtonForward, &QToolButton::clicked, this, &MainWindow::slotSearchForward);
    // Comes with every change of the text, also one made by the program, whereas textActivated
    // below comes only when the user chooses an entry.
    connect(ui->lineEditTerm, &QComboBox::editTextChanged, this, &MainWindow::slotSearchBarTextChanged);
    connect(ui->lineEditTerm, &QComboBox::textActivated, this, &MainWindow::slotBeginSearchComboBoxChanged);
    connect(ui->pushButtonDefineTab, &QPushButton::clicked, this, &MainWindow::slotChangeToDefineTab);
    connect(ui->pushButtonTranslateTab, &QPushButton::clicked, this, &MainWindow::slotChangeToTranslateTab);
    connect(ui->pushButtonGoogleTranslateTab, &QPushButton::clicked, this, &MainWindow::slotChangeToGoogleTranslateTab);
    connect(ui->pushButtonImagesTab, &QPushButton::clicked, this, &MainWindow::slotChangeToImagesTab);
    connect(ui->pushButtonSearch, &QPushButton::clicked, this, &MainWindow::slotBeginSearch);
    connectByName("checkBoxLoginAutoLogin", SIGNAL(stateChanged(int)), SLOT(slotLoginAutoLoginChanged(int)));
    // Return logs in wherever the keyboard is on the log-in page: its two
    // fields do by their form connections, the auto log-in box and the
    // buttons through the window's event filter.
    if (QWidget* loginPage = findChild<QWidget*>(QStringLiteral("loginAccount"))) {
        for (QAbstractButton* button : loginPage->findChildren<QAbstractButton*>())
            button->installEventFilter(this);
    }
}

// Searches all levels of the window for an object of that name. One that is not found is skipped
// without a message.
void MainWindow::connectByName(const char* sender, const char* signal, const char* slot)
{
    if (QObject* object = findChild<QObject*>(QLatin1String(sender)))
        connect(object, signal, this, slot);
}

// Looked up anew on each call and null when the form has no such widget, so callers check the
// result, as showLoggedInUi does.
QLineEdit* MainWindow::loginEmailField() const { return findChild<QLineEdit*>(QStringLiteral("lineEditLoginEmail")); }
QLineEdit* MainWindow::loginPasswordField() const { return findChild<QLineEdit*>(QStringLiteral("lineEditLoginPassword")); }
QCheckBox* MainWindow::autoLoginCheckBox() const { return findChild<QCheckBox*>(QStringLiteral("checkBoxLoginAutoLogin")); }

// Both scripts are needed: if either cannot be read, neither field is set and the error is logged.
void MainWindow::loadScripts()
{
    QString capture, callbacks;
    if (!readResource("capture.js", capture)) {
        AppLog::instance()->system()->error("Unable to load capture.js");
        return;
    }
    if (!readResource("callbacks.js", callbacks)) {
        AppLog::instance()->system()->error("Unable to load callbacks.js");
        return;
    }
    // Both texts go in with one call of arg(), which replaces the markers in a single pass. With
    // two calls in a row, a "%2" inside capture.js would be taken for a marker.
    captureScripts = QString("<script type=\"text/javascript\">\n%1\n%2\n</script>\n").arg(capture, callbacks);
    callbackScript = QString("<script type=\"text/javascript\">\n%1\n</script>\n").arg(callbacks);
}

void MainWindow::loadLocalPages()
{
    // A page that cannot be read is logged and its field left as it was; the remaining pages are
    // still read.
    auto load = [](const QString& name, QString& field) {
        if (!readResource(name, field))
            AppLog::instance()->system()->error("Unable to load " + name);
    };
    load("desktop_waiting.html", waitingPage);
    // Files are read in the order es, en, ca, it, ru; the fields follow the
    // language numbers (1 es, 2 en, 3 ca, 4 ru, 5 it).
    const int order[5] = { 0, 1, 2, 4, 3 };
    // The index i picks both the file and the field, so the reading order cannot mix up languages:
    // i = 4 reads word_not_found_it.html into field 4, which localPage returns for language 5.
    for (int i : order)
        load(QString("word_not_found_%1.html").arg(pageLanguages[i]), wordNotFoundPages[i]);
    for (int i : order)
        load(QString("unable_to_capture_%1.html").arg(pageLanguages[i]), unableToCapturePages[i]);
    for (int i : order)
        load(QString("unable_to_show_%1.html").arg(pageLanguages[i]), unableToShowPages[i]);
}

// `pages` has to point to one of the five-page arrays. Language 4 gives pages[3], the Russian
// page; 1 and any number outside 2 to 5 give the Spanish page at index 0.
QString MainWindow::localPage(const QString* pages) const
{
    const int language = Settings::instance()->language();
    return (language >= 2 && language <= 5) ? pages[language - 1] : pages[0];
}

void MainWindow::createTray()
{
    if (!systemTrayAvailable()) {
        // Many desktops have none: the program works without it.
        AppLog::instance()->system()->info("Unable to detect the system tray");
        // No tray object is made on this path, so code that uses the icon or its actions has to
        // allow for their absence.
        return;
    }
    // A plain object without a parent, which is why the destructor deletes it.
    trayIconImage = new QIcon(QStringLiteral(":/root/resources/zelto_32.png"));
    trayOpenAction = new QAction(QCoreApplication::translate("GlobalText", "Abrir Zelto"), this);
    trayCloseAction = new QAction(QCoreApplication::translate("GlobalText", "Cerrar Zelto"), this);
    connect(trayOpenAction, &QAction::triggered, this, &MainWindow::slotTrayOpen);
    connect(trayCloseAction, &QAction::triggered, this, &MainWindow::slotTrayClose);
    trayMenu = new QMenu(this);
    trayMenu->addAction(trayOpenAction);
    trayMenu->addSeparator();
    trayMenu->addAction(trayCloseAction);
    trayIcon = new QSystemTrayIcon(*trayIconImage, this);
    // The icon does not take ownership of the menu; the window, its parent, deletes it.
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::slotTrayIconActivated);
    trayIcon->show();
}

// Start with a log-in form. The log-in page is shown first, then an automatic log-in is tried if
// stored credentials allow it, and the form's fields and texts are filled last.
void MainWindow::startNormal(bool startHidden)
{
    ui->adsFrame->hide();
    maximizeButton->hide();
    minimizeButton->hide();
    resizeAllowed = false;
    adjustSize();
    // Setting the flags hides a window that is already showing, so this belongs before the first
    // show.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    slotGoToLogin();
    // Without stored credentials the server is only pinged, and only for a window started in view,
    // not working offline and with a connection. A hidden start sends nothing here.
    if (hasValidAutoLoginCredentials())
        autoLogin(false);
    else if (!startHidden && !ManagerOffline::instance()->isDisconnected() && isOnline())
        ServerInterface::instance()->ping();
    pendingSeqNum = -1;
    fillLoginForm();
    retranslateDynamicTexts();
    retranslateTrayTexts();
    // A person starts typing the e-mail address at once.
    if (loggedOut)
        ui->lineEditLoginEmail->setFocus();
    if (ui->actionStartSession)
        ui->actionStartSession->setEnabled(loggedOut);
    refreshMenuState(LoggedOut);
}

// Start without a log-in: the waiting page is shown while the contents are asked for. The answer
// comes back through signals, so connectSignals must have run before.
void MainWindow::startCorporate()
{
    if (ui->actionStartSession)
        ui->actionStartSession->setVisible(false);
    ui->adsFrame->hide();
    maximizeButton->hide();
    minimizeButton->hide();
    resizeAllowed = false;
    adjustSize();
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    ui->stackedWidget->setCurrentWidget(ui->searchTerm);
    // Loaded before its page of the stack comes up, with the resource tree as base for its
    // relative links.
    ui->webView_2->setHtml(fixEntitiesAndInjectScript(waitingPage), resourceBase);
    ui->stackedWidget->setCurrentIndex(7);
    ServerInterface::instance()->getContents(Settings::instance()->language(), false);
    pendingSeqNum = -1;
    refreshMenuState(Corporate);
}

// Fills the two language lists and connects the translation page. Meant for a single call, as a
// second one would connect the buttons twice.
void MainWindow::fillTranslateLanguageCombos()
{
    static const struct { const char* name; const char* code; } languages[] = {
        { "Español", "es" }, { "Catalán", "ca" }, { "Inglés", "en" }, { "Ruso", "ru" },
        { "Francés", "fr" }, { "Italiano", "it" }, { "Alemán", "de" }, { "Portugués", "pt" } };
    QComboBox* source = ui->comboBoxGoogleTranslateLanguageSource;
    QComboBox* target = ui->comboBoxGoogleTranslateLanguageTarget;
    source->clear();
    target->clear();
    // Only the source list has this entry, so the same language lies one place further there: "es"
    // is index 1 in the source and 0 in the target. Compare languages by item data, not by index.
    source->addItem("Auto", "auto");
    for (const auto& language : languages) {
        const QString text = QCoreApplication::translate("GlobalText", language.name);
        source->addItem(text, language.code);
        target->addItem(text, language.code);
    }
    source->setFixedSize(95, 26);
    target->setFixedSize(95, 26);
    using IndexSignal = void (QComboBox::*)(int);
    // Connected after the filling, so that adding the items does not call
    // slotGoogleTranslateLanguageChanged. The choice of the target below still does if it changes
    // the index.
    connect(ui->pushButtonGoogleTranslateTranslate, &QPushButton::clicked, this,
            &MainWindow::slotPushButtonGoogleTranslateTranslateClicked);
    connect(ui->pushButtonGoogleTranslateClear, &QPushButton::clicked, this,
            &MainWindow::slotPushButtonGoogleTranslateClearClicked);
    connect(ui->pushButtonGoogleTranslateSwapLanguages, &QPushButton::clicked, this,
            &MainWindow::slotPushButtonGoogleTranslateSwapClicked);
    connect(source, static_cast<IndexSignal>(&QComboBox::currentIndexChanged), this,
            &MainWindow::slotGoogleTranslateLanguageChanged);
    connect(target, static_cast<IndexSignal>(&QComboBox::currentIndexChanged), this,
            &MainWindow::slotGoogleTranslateLanguageChanged);
    connect(ui->pushButtonGoogleDefineSearchGoogle, &QPushButton::clicked, this,
            &MainWindow::slotPushButtonGoogleDefineSearchGoogle);
    // Proposes the interface language as target: for the code "ru" findData gives 3. A code that
    // is not in the list gives -1, and the first entry stays chosen.
    const int match = target->findData(languageCode(Settings::instance()->language()));
    if (match >= 0)
        target->setCurrentIndex(match);
}

// Turns the logged-out window into the search window: tabs and menu, then the stored credentials,
// then the strip and the search state, and last a capture that was waiting for the log-in.
void MainWindow::showLoggedInUi()
{
    // A new session opens on the first group, whatever group the constructor took from the
    // settings.
    currentGroup = 0;
    styleTabsForDefine();
    ui->pushButtonGoogleTranslateTab->setEnabled(true);
    ui->pushButtonImagesTab->setEnabled(true);
    menuButton->hide();
    menuButtonPressed->hide();
    ui->pushButtonMainMenu->show();
    ui->pushButtonMainMenuPressed->hide();
    searchBarDisabledImage->hide();

    loggedOut = false;
    ServerInterface::instance()->setLoginInProcess(true);
    Settings* settings = Settings::instance();
    // Saved at once, apart from the credentials below: it is what keeps the constructor from
    // showing the log-in reminder at later hidden starts.
    settings->setHasLoggedOnThisMachine(true);
    settings->save();
    if (ui->actionStartSession)
        ui->actionStartSession->setEnabled(false);
    buildMainMenu();
    refreshMenuState(LoggedIn);

    QLineEdit* emailField = loginEmailField();
    QLineEdit* passwordField = loginPasswordField();
    QCheckBox* autoLoginBox = autoLoginCheckBox();
    // A field's error message is never kept as its value.
    const QString email = emailField ? fieldValue(LoginEmailMark).trimmed() : QString();
    const QString password = passwordField ? fieldValue(LoginPasswordMark).trimmed() : QString();
    if (!emailField || !passwordField || !autoLoginBox) {
        // Without the log-in form there is nothing the user chose: the stored
        // automatic log-in stays as it is.
    } else if (autoLoginBox->isChecked() && isValidEmail(email) && isValidPassword(password)) {
        // Credentials are kept only when the box is ticked and both values pass their checks; the
        // settings then hold what was typed, without blanks at either end.
        settings->setAutoLogin(true);
        settings->setUsername(email);
        settings->setPassword(password);
        // Remembers whether the stored password is the account default, by comparing the two.
        settings->setHidePasswordLoginNoPassword(password == settings->defaultAccountPassword());
        settings->save();
    } else {
        // An unticked box ends here, and so does a ticked one with an address or password that
        // fails its check. Credentials stored earlier are wiped and the change saved at once.
        settings->setAutoLogin(false);
        settings->setUsername(QString());
        settings->setNoPasswordLoginUsername(QString());
        settings->setPassword(QString());
        settings->setHidePasswordLoginNoPassword(false);
        settings->save();
        slotClearPassword();
    }

    ui->pushButtonSearch->setFocus();
    ui->stackedWidget->setCurrentWidget(ui->searchTerm);
    showPanel(1);
    if (ServerInterface::instance()->showAds()) {
        // isHidden() tells whether the strip itself was hidden, even while the window is not on
        // the screen. The window therefore grows only when the strip is added: 500 high with a
        // strip of 90 becomes 590, and a second call leaves it at that.
        if (ui->adsFrame->isHidden()) {
            ui->adsFrame->show();
            resize(width(), height() + ui->adsFrame->height());
        }
        loadAdsPage();
    } else {
        ui->adsFrame->hide();
    }

    // The search state and the history start empty, so back and forward cannot reach pages of an
    // earlier session.
    searchState = Idle;
    searchHistory = SearchHistory();
    retranslateTexts();
    // The button and its icon follow the same test, so an empty search bar always shows the
    // disabled icon.
    ui->pushButtonSearch->setEnabled(!ui->lineEditTerm->currentText().isEmpty());
    ui->pushButtonSearch->setIcon(ui->lineEditTerm->currentText().isEmpty() ? searchIconDisabled : searchIcon);
    retranslateTexts();
    restoreKeyboard();
    // A word captured while logged out is searched now.
    if (pendingCapture) {
        // The flag is cleared after the search has been started, so one capture is not searched
        // again at the next log-in.
        searchPendingCapture();
        pendingCapture = false;
    }
}

// The meta-object stays in this object: programs without WebKit link none of it.
#include "moc_MainWindow.cpp"
