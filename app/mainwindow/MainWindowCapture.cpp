// Capture entry: hook notifications and the capture program's answers reach
// the window as native messages; a capture in another window goes to the
// capture thread under a watchdog, one in the window's own page becomes a
// double-click there, and the captured word becomes a search.
#include "mainwindow/MainWindow.h"

#include "capture/CaptureAnswer.h"
#include "capture/CapturedTextEvent.h"
#include "capture/CaptureMainWindowEvent.h"
#include "capture/OrvantisHooks.h"
#include "capture/ReinstallHooksEvent.h"
#include "capture/WordCapture.h"
#include "capture/WordCaptureEventLoop.h"
#include "core/Settings.h"
#include "desktop/ShellUtils.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/WindowHidden.h"
#include "platform/NativeMessages.h"
#include "services/Analytics.h"
#include "services/Stopwatch.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWebView>

namespace {

// Turns a click on a word into a search, in steps joined by posted events. winEvent sorts the
// native messages: a click leads to captureAtPoint, which starts a numbered request and a timer.
// The answer, a notice that none will come, or the time-out ends that wait and posts a
// CapturedTextEvent, which customEvent turns into a search or a failure. One request waits at a
// time: capturePending marks the wait, captureRequest tells its answer from older ones, and
// captureQueued keeps a click made meanwhile.
AppLogger* log() { return AppLog::instance()->system(); }

void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

// Events for the main window go to the window registered with the hook
// host, and only while it has one.
void postToHookWindow(QEvent* event)
{
    // This function owns the event it is given: postEvent hands it to Qt's queue, and without a
    // registered window it is deleted here. Callers must not touch it afterwards. Delivery comes
    // later from the event loop, not within this call.
    QWidget* window = OrvantisHooks::mainWindow();
    if (OrvantisHooks::application() && window)
        QCoreApplication::postEvent(window, event);
    else
        delete event;
}

} // namespace

// The second wait is added once, when the first runs out: with 2000 and 1000 a silent capture
// fails after about three seconds. A timer already running keeps its old length.
void MainWindow::setCaptureWaits(int firstMsecs, int extraMsecs)
{
    captureFirstWaitMsecs = firstMsecs;
    captureExtraWaitMsecs = extraMsecs;
}

bool MainWindow::winEvent(const NativeMessageEvent* message, long* result)
{
    *result = 1;
    // 2 means the message is not one for this window; the handlers return 0 for what they dealt
    // with, and only 0 makes the function return true.
    int answer = 2;
    if (message->message() == NativeMessages::WmUser) {
        const qint64 point = message->lParam();
        // Each half of lParam is a signed 16-bit coordinate, since a screen left of or above the
        // primary one has negative positions. For 0xFFFB0010 x is 16 and y is -5; without the cast
        // y would be 65531.
        const int x = static_cast<qint16>(point & 0xFFFF);
        const int y = static_cast<qint16>((point >> 16) & 0xFFFF);
        answer = onCaptureHook(x, y, static_cast<int>(message->wParam()), result);
    } else if (message->message() == NativeMessages::WmCopyData && message->lParam() == WordCapture::NoAnswer) {
        // This case is tested before the general one, which would otherwise take the notice for an
        // answer with text. wParam carries the request number in both.
        captureLost(static_cast<quint64>(message->wParam()));
        *result = 0;
        answer = 0;
    } else if (message->message() == NativeMessages::WmCopyData) {
        log()->info("WM_COPYDATA received");
        const QString text = captureAnswerText(message->payload());
        // The captured text is the user's own: debug level only.
        log()->debug("WM_COPYDATA bytes: %1, data: %2", message->payload().size(), text);
        QString word, context;
        splitCaptureAnswer(text, word, context);
        answer = onCopyData(word, context, static_cast<quint64>(message->wParam()), result);
    }
    return answer == 0;
}

int MainWindow::onCaptureHook(int x, int y, int kind, long* result)
{
    *result = 0;
    switch (kind) {
    case CaptureAtPoint:
        if (capturePending) {
            // The newest click wins once this wait ends.
            log()->info("Capture click at %1 while capture %2 waits; it is captured when that wait ends",
                        QStringLiteral("(%1, %2)").arg(x).arg(y), static_cast<qint64>(captureRequest));
            captureQueued = true;
            // There is room for one click: after (10, 10) and then (50, 50) during the same wait,
            // only (50, 50) is captured.
            queuedCapturePoint = QPoint(x, y);
            return 0;
        }
        captureAtPoint(x, y);
        return 0;
    case ReinstallHooks:
        log()->info("Reinstall hooks event received (capture thread)!!");
        // Posted rather than done here, so the hooks are replaced from customEvent, after this
        // message has been handled.
        postToHookWindow(new ReinstallHooksEvent);
        return 0;
    case ShowMainWindow:
        restoreAndRaise();
        return 0;
    default:
        return 2;
    }
}

void MainWindow::captureAtPoint(int x, int y)
{
    captureStopwatch.start();
    // Remembered before setSearchState(Waiting) below overwrites it.
    stateBeforeSearch = searchState;
    // The main menu gives way to a capture; a dialog does not.
    closeMainMenu();
    if (hasOpenedChildrenWindows()) {
        bringToFront();
        log()->warn("*** Cannot search with an open dialog ***");
        tellCaptureRefused();
        return;
    }
    const QPoint point(x, y);
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->geometry().contains(point);
    // No window can be under a point outside every screen.
    if (!onScreen)
        return;
    QWidget* topLevel = QApplication::topLevelAt(point);
    if (topLevel == this && isVisible()) {
        log()->info("Capturing at MainWindow (%1, %2)", x, y);
        // A click in the window's own page starts no request and no timer; customEvent passes the
        // point to doubleClickInPage.
        postToHookWindow(new CaptureMainWindowEvent(x, y));
        return;
    }
    log()->info("Capturing at another window (%1, %2)", x, y);
    if (Settings::instance()->zeltoDecidesWindowPosition())
        placeNearPoint(x, y);
    capturePending = true;
    // A fresh number for each request lets onCopyData and captureLost recognise messages that
    // belong to an earlier one.
    ++captureRequest;
    // Without a capture loop the request still counts as pending, and the timer below ends it as a
    // failure.
    if (WordCaptureEventLoop* loop = WordCaptureEventLoop::instance())
        loop->startWordCapture(static_cast<long>(nativeHandle), x, y, captureRequest);
    setSearchState(Waiting);
    refreshSearchUi(false);
    // Each new request may have its wait extended once; slotCaptureTimeout uses this up.
    captureTimerExtendable = true;
    captureTimer->start(captureFirstWaitMsecs);
}

// Returns true when a click was waiting, which tells the caller not to report the old capture as
// failed. Callers clear capturePending first: captureAtPoint sets it again for the new wait, and
// clearing it afterwards would make the new answer be dropped.
bool MainWindow::captureQueuedClick()
{
    if (!captureQueued)
        return false;
    captureQueued = false;
    log()->info("Capturing the newest click at (%1, %2)", queuedCapturePoint.x(), queuedCapturePoint.y());
    captureAtPoint(queuedCapturePoint.x(), queuedCapturePoint.y());
    return true;
}

int MainWindow::onCopyData(const QString& word, const QString& context, quint64 request, long* result)
{
    *result = 0;
    if (!capturePending) {
        log()->info("Capture answer dropped: no capture is pending");
        return 0;
    }
    // If capture 4 timed out and 5 is now waiting, a late answer to 4 ends here and leaves the
    // wait for 5 running. Dropped answers still return 0, because the message itself was dealt
    // with.
    if (request != captureRequest) {
        log()->info("Capture answer dropped: it answers capture %1, not the pending %2", static_cast<qint64>(request),
                    static_cast<qint64>(captureRequest));
        return 0;
    }
    // Accepted: a time-out that comes later changes nothing.
    captureTimer->stop();
    capturePending = false;
    // Even a good answer is given up when a newer click waits, as the user has moved on to another
    // word.
    if (captureQueued) {
        log()->info("Capture answer dropped: capture %1 gives way to a newer click", static_cast<qint64>(request));
        captureQueuedClick();
        return 0;
    }
    // 1 marks success; customEvent reads it and does the search.
    postToHookWindow(new CapturedTextEvent(1, word, context));
    return 0;
}

void MainWindow::captureLost(quint64 request)
{
    // The same two checks as in onCopyData, so a late notice cannot end the wait of a newer
    // request.
    if (!capturePending || request != captureRequest)
        return;
    // No answer will come: the wait ends now, not at the time-out.
    captureTimer->stop();
    capturePending = false;
    log()->warn("Unable to capture <no answer>!!");
    if (captureQueuedClick())
        return;
    postToHookWindow(new CapturedTextEvent(0, QString(), QString()));
}

void MainWindow::slotCaptureTimeout()
{
    if (!capturePending)
        return;
    // An answer that came before the time-out, while this thread was busy,
    // is taken first.
    QCoreApplication::sendPostedEvents(this, NativeMessageEvent::EventType);
    // The delivery above can run onCopyData or captureLost, which settle the wait, so the flag has
    // to be read again.
    if (!capturePending)
        return;
    // The first expiry brings the window to the front and waits once more; only the second one
    // counts as a failure.
    if (captureTimerExtendable) {
        bringToFront();
        captureTimerExtendable = false;
        captureTimer->start(captureExtraWaitMsecs);
        return;
    }
    capturePending = false;
    log()->warn("Unable to capture <timeout>!!");
    // A program that owes this answer hangs: a new one serves the next capture.
    WordCapture::endIfUnanswered(captureRequest);
    if (captureQueuedClick())
        return;
    postToHookWindow(new CapturedTextEvent(0, QString(), QString()));
}

MessageWindow* MainWindow::captureRefusedMessage() const
{
    // The notice deletes itself when closed, so a caller should not keep this pointer.
    return captureRefusedNotice.data();
}

void MainWindow::tellCaptureRefused()
{
    // Repeated refused clicks raise the same notice instead of stacking up new ones.
    if (!captureRefusedNotice) {
        // Over the dialog that refuses, so that the user sees both.
        QWidget* over = QApplication::activeModalWidget();
        // Without a modal dialog some other visible top-level window must have caused the refusal.
        // The loop does not stop at the first match, so the last one found becomes the parent.
        if (!over) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget != this && widget->isWindow() && !widget->isHidden()
                    && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup)
                    over = widget;
            }
        }
        captureRefusedNotice = new MessageWindow(MessageWindow::NewPasswordSent, tr("No se puede buscar ahora"),
                                                 tr("Cierra la ventana abierta de Zelto y vuelve a capturar la palabra."),
                                                 over ? over : this);
        captureRefusedNotice->setAttribute(Qt::WA_DeleteOnClose);
    }
    captureRefusedNotice->show();
    captureRefusedNotice->raise();
    captureRefusedNotice->activateWindow();
}

bool MainWindow::hasOpenedChildrenWindows()
{
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && !widget->isHidden() && widget->windowType() != Qt::ToolTip
            && widget->windowType() != Qt::Popup)
            ++shown;
    }
    // The main window counts as one while it is shown: alone it gives 1 and false, with a dialog
    // open 2 and true. Tooltips and popups are left out, so they do not block a capture.
    return shown > 1;
}

void MainWindow::restoreAndRaise()
{
    if (isMinimized() || isHidden()) {
        // Only the minimized bit is taken out, so a window that was maximized before being
        // minimized comes back maximized.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        windowHidden = false;
    }
    bringToFront();
}

void MainWindow::placeNearPoint(int px, int py)
{
    const QPoint point(px, py);
    QRect screen;
    for (const QScreen* candidate : QGuiApplication::screens()) {
        if (candidate->geometry().contains(point)) {
            screen = candidate->geometry();
            break;
        }
    }
    // A point outside every screen falls back to the primary one.
    if (screen.isNull() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->geometry();
    // The normal size is restored first, because width() and height() are read below to work out
    // the place.
    if (isShapedMaximized())
        showSPNormal();

    const int margin = 20;
    const int right = screen.left() + screen.width() - 1;
    const int bottom = screen.top() + screen.height() - 1;
    const int centreX = screen.left() + screen.width() / 2;
    const int centreY = screen.top() + screen.height() / 2;
    int w = width();
    int h = height();
    int x = px;
    int y = py + 50;
    // Past the centre the window flips to the other side of the point. For a 400 by 300 window on
    // a 1920 by 1080 screen at the origin, a click at (1800, 900) gives x = 1800 - 400 - 20 = 1380
    // and, below, y = 900 - 300 - 50 = 550.
    if (x + w + margin > right && x > centreX)
        x = px - w - margin;
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) - 1;
    if (y + h + margin > bottom && y > centreY)
        y = py - h - 50;
    // What sticks out on the left is cut from the width. On that screen, a 1200 wide window and a
    // click at x = 1000 flip to -220; it becomes 960 wide at x = 20, and still ends 20 pixels left
    // of the click.
    if (x < screen.left() + margin) {
        w -= screen.left() + margin - x;
        x = screen.left() + margin;
    }
    // Left of the centre the window does not flip but shrinks: 1200 wide at x = 900 becomes 1919 -
    // 20 - 900 = 999.
    if (x + w + margin > right)
        w = right - margin - x;
    if (y < margin + caption) {
        h -= margin + caption - y;
        y = margin + caption + 10;
    }
    if (y + h + margin > bottom)
        h = bottom - margin - y;
    // Placed at the capture: the start's centring is over.
    centring = false;
    // The minimum size wins over the shrinking above, so a small screen can still leave the window
    // reaching past the margin.
    setGeometry(x, y, std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    Settings::instance()->save();
}

void MainWindow::customEvent(QEvent* event)
{
    if (event->type() == NativeMessageEvent::EventType) {
        long result = 0;
        // The result is thrown away: the message arrives here as a posted event, and no sender
        // waits for it.
        winEvent(static_cast<NativeMessageEvent*>(event), &result);
        return;
    }
    if (event->type() == CapturedTextEvent::EventType) {
        const auto* captured = static_cast<CapturedTextEvent*>(event);
        // The answer or the time-out settled the wait already: a capture
        // started since then is left alone.
        clearForegroundLockTimeout();
        if (captured->success() == 0) {
            captureFailed();
            queueEvent("UI.Search.CaptureNotOk");
            return;
        }
        if (ui->stackedWidget->currentWidget() != ui->searchTerm) {
            log()->warn("*** Cannot search when not logged in, will try autologin ***");
            queueEvent("UI.Search.CaptureNotLoggedIn");
            restoreAndRaise();
            // The word is put aside while the log-in runs; searchPendingCapture takes it up from
            // these three fields.
            pendingCapture = true;
            pendingCaptureWord = captured->word();
            pendingCaptureContext = captured->context();
            slotBeginLogin();
            return;
        }
        restoreAndRaise();
        Settings* settings = Settings::instance();
        if (settings->isFirstCaptureSearch()) {
            queueEvent("Global.FirstCaptureSearch");
            const QDateTime firstLogin = settings->firstLoginTime();
            // Cleared at the first capture, so the delay is reported once.
            settings->setFirstCaptureSearch(false);
            // Whole half hours since the first log-in: 4000 seconds divided by 1800 gives 2,
            // reported as "60-90min".
            const qint64 n = firstLogin.secsTo(QDateTime::currentDateTime()) / 1800;
            Analytics::instance()->deviceData(QStringLiteral("Global.FirstCaptureSearchDelay"),
                                              QStringLiteral("%1-%2min").arg(n * 30).arg(n * 30 + 30));
        }
        if (captured->word().trimmed().isEmpty()) {
            log()->warn("*** Cannot search an empty string ***");
            captureFailed();
            queueEvent("UI.Search.CaptureNotOk");
            return;
        }
        // The stopwatch started in captureAtPoint, so it spans the time from the click to a usable
        // word.
        captureStopwatch.stop();
        searchCapturedWord(captured->word(), captured->context());
        return;
    }
    if (event->type() == CaptureMainWindowEvent::EventType) {
        const auto* capture = static_cast<CaptureMainWindowEvent*>(event);
        doubleClickInPage(capture->x(), capture->y());
        return;
    }
    if (event->type() == ReinstallHooksEvent::EventType) {
        log()->info("Reinstall hooks event received (main thread)!!");
        queueEvent("Global.AutoReinstallHooks");
        OrvantisHooks::reinstall();
        return;
    }
    log()->warn("Unknown CustomEvent Received (%1)", static_cast<int>(event->type()));
}

void MainWindow::searchCapturedWord(const QString& word, const QString& context)
{
    const QStringList services = defaultServices();
    bool definition, translation, images;
    groupFlags(definition, translation, images);
    // A search that does not start changes nothing.
    const QElapsedTimer lastResponse = responseTimer;
    responseTimer.restart();
    if (!startUserSearch(word, context, 1, services, false, false, definition, translation, images)) {
        // The timer was restarted before the attempt; a refused search gets the earlier reading
        // back.
        responseTimer = lastResponse;
        return;
    }
    // Source, search box and events follow only once the search has started, so a refused one
    // leaves the previous word in the box.
    searchSource = 1;
    putWordInSearchBox(word);
    queueEvent("UI.Search.CaptureOk");
    queueEvent("Global.Search");
}

void MainWindow::searchPendingCapture()
{
    if (!pendingCapture)
        return;
    // customEvent puts the word aside before its own check for blank text, so the check is needed
    // again here.
    if (pendingCaptureWord.trimmed().isEmpty()) {
        log()->warn("*** Cannot search an empty string ***");
        captureFailed();
        queueEvent("UI.Search.CaptureNotOk");
        return;
    }
    searchCapturedWord(pendingCaptureWord, pendingCaptureContext);
}

void MainWindow::captureFailed()
{
    ui->lineEditTerm->setEditText(QString());
    clearPendingSearch();
    setSearchState(UnableToCapture);
    refreshSearchUi(false);
}

void MainWindow::putWordInSearchBox(const QString& word)
{
    // The match is case-sensitive: "Polish" and "polish" get separate entries, while a repeated
    // word reuses its old one. A new word goes to the top.
    int index = ui->lineEditTerm->findText(word, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        ui->lineEditTerm->insertItem(0, word);
        index = 0;
    }
    ui->lineEditTerm->setCurrentIndex(index);
}

void MainWindow::doubleClickInPage(int x, int y)
{
    QWidget* target = QApplication::widgetAt(x, y);
    const QWidget* views[] = { ui->webView, ui->webViewGoogleDefine, ui->webViewGoogleTranslate,
                               ui->webViewGoogleImages, ui->webViewFlickrImages };
    QWidget* view = nullptr;
    for (const QWidget* candidate : views) {
        // The widget under the point may be a child of a web view, so the search climbs through
        // its parents. With no widget there the loop does not run, and the capture fails below.
        for (QWidget* w = target; w && !view; w = w->parentWidget()) {
            if (w == candidate)
                view = w;
        }
    }
    if (!view) {
        captureFailed();
        queueEvent("UI.Search.CaptureNotOk");
        return;
    }
    // The page gets a double-click at the point: the web engine selects the
    // word under it and the page's own handler captures it.
    const QPoint local = view->mapFromGlobal(QPoint(x, y));
    const QPoint global(x, y);
    // This is the order in which a real double-click arrives. The last value is the buttons held
    // after the event, hence none for a release.
    const struct { QEvent::Type type; Qt::MouseButtons buttons; } steps[] = {
        { QEvent::MouseButtonPress, Qt::LeftButton },
        { QEvent::MouseButtonRelease, Qt::NoButton },
        { QEvent::MouseButtonDblClick, Qt::LeftButton },
        { QEvent::MouseButtonRelease, Qt::NoButton },
    };
    // Qt's queue owns the posted events and delivers them in this order after the function has
    // returned.
    for (const auto& step : steps)
        QCoreApplication::postEvent(view, new QMouseEvent(step.type, local, global, Qt::LeftButton, step.buttons,
                                                          Qt::NoModifier));
}

void MainWindow::normalSizeRestored()
{
    const WId handle = winId();
    // The native handle can change when the window is rebuilt. captureAtPoint passes nativeHandle
    // to the capture loop and the hook host keeps its own copy, so both are renewed together, and
    // only on a change.
    if (handle != nativeHandle) {
        nativeHandle = handle;
        OrvantisHooks::setMainWindow(static_cast<quintptr>(handle), this);
    }
}
