// Panels of the search page: which frame of the search page is visible, the
// welcome video with its per-user choice, the first-execution page, the
// page-change counts, and the update-settings page of the profile upgrade.
#include "mainwindow/MainWindow.h"

#include "core/Settings.h"
#include "dialogs/GlobalText.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/PopupSkipWelcomeVideoWindow.h"
#include "log/AppLog.h"
#include "mainwindow/QZeltoWebView.h"
#include "mainwindow/WindowHidden.h"
#include "offline/PageText.h"
#include "pageguard/PageScriptGuard.h"
#include "services/Analytics.h"
#include "ui_MainWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QWebFrame>
#include <QWebPage>

namespace {

void queueEvent(const char* name)
{
    Analytics::instance()->event(QString::fromLatin1(name));
}

// Item data of the update-settings combos: 0 Spanish, 1 Catalan, 2 English,
// 3 Russian, 4 Italian, -1 none.
const char* const kComboLanguageNames[5] = { "Español", "Catalán", "Inglés", "Ruso", "Italiano" };
// Indexed by the same item data as kComboLanguageNames, so the two tables must keep one order.
// Data 2 is "Inglés" in the combo and EN in a service id.
const char* const kServiceLanguageCodes[5] = { "ES", "CA", "EN", "RU", "IT" };

// The items go in with no text, only their data. retranslateLanguageCombos later writes the names
// from that data.
void addItems(QComboBox* combo, std::initializer_list<int> data)
{
    for (int value : data)
        combo->addItem(QString(), value);
}

// Rebuilds `target` from `source` as the choice slots do: an empty item,
// then every item of the source but the one at `skip` (and, with
// `skipNone`, but the empty ones).
void refillFrom(QComboBox* target, const QComboBox* source, int skip, bool skipNone)
{
    // Items are appended, so callers clear the target first. The blank item comes first, which
    // makes it the current one in a combo that was empty.
    target->addItem(QString(), -1);
    for (int i = 0; i < source->count(); ++i) {
        const int data = source->itemData(i).toInt();
        // `skip` is a row of the source, not a language. With a source of {0, 1, 2} and skip 0 the
        // target becomes {-1, 1, 2}; with a source of {-1, 1, 2}, skip 1 and skipNone it becomes
        // {-1, 2}.
        if (i == skip || (skipNone && data == -1))
            continue;
        target->addItem(QString(), data);
    }
}

// Gives the middle part of a translation service's id. Interface languages without a case of their
// own count as English.
QString interfaceLanguageServiceCode()
{
    switch (Language::instance()->language()) {
    case Language::Spanish:
        return QStringLiteral("ES");
    case Language::Catalan:
        return QStringLiteral("CA");
    case Language::Russian:
        return QStringLiteral("RU");
    case Language::Italian:
        return QStringLiteral("IT");
    default:
        return QStringLiteral("EN");
    }
}

} // namespace

// Panel 9 is the compact welcome panel, 1 to 7 pick one entry of the frames table below, and 8
// changes the surroundings but leaves those frames as they are. Other values, such as 0, hide all
// seven. `force` shows the video even to a user who chose to skip it.
void MainWindow::showPanel(int panel, bool force)
{
    if (panel == 9) {
        // The choice is stored per user name, so with nobody logged in it stays false and the
        // video is shown.
        bool skip = false;
        if (isLoggedIn())
            skip = Settings::instance()->skipWelcomeVideoForUser(ServerInterface::instance()->userName());
        if (!skip || force) {
            if (isLoggedIn()) {
                // Reached with skip true only when forced; the box then shows the stored choice,
                // so the user can take it back.
                ui->checkBoxSkipWelcomeVideo->setChecked(skip);
                ui->pushButtonLoginWelcome->hide();
                ui->pushButtonCreateAccountWelcome->hide();
                ui->checkBoxSkipWelcomeVideoLabel->show();
                ui->checkBoxSkipWelcomeVideo->show();
                ui->labelWelcomeHeader->setText(
                    QCoreApplication::translate("MainWindowClass", "¡Bienvenido a <b>Zelto Desktop</b>!"));
            } else {
                ui->pushButtonLoginWelcome->show();
                ui->pushButtonCreateAccountWelcome->show();
                ui->checkBoxSkipWelcomeVideoLabel->hide();
                ui->checkBoxSkipWelcomeVideo->hide();
                ui->labelWelcomeHeader->setText(
                    QCoreApplication::translate("MainWindowClass", "<b>Zelto Desktop</b> es así de fácil de usar..."));
            }
            ui->frameWelcome->show();
            ui->frameWelcome2->hide();
        } else {
            ui->frameWelcome->hide();
            ui->frameWelcome2->show();
        }
        ui->frameMainTabs->hide();
        maximizeButton->hide();
        minimizeButton->hide();
        // Besides stopping the resizing, this marks the window as compact. The other branch reads
        // it to know that the user's size has to be restored.
        resizeAllowed = false;
        // The welcome panel is compact: its edges do not resize it, also
        // when it comes back after a search, and the frame loses its grip.
        enableResizeHandles(false);
        update();
        adjustSize();
        resize(childrenRect().size());
        // setWindowFlags hides a window, so it is called only while the maximize hint is still
        // set, and show() follows unless the window is meant to stay hidden. Repeated calls for
        // panel 9 then cause no flicker.
        if (windowFlags() & Qt::WindowMaximizeButtonHint) {
            setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
            if (!windowHidden)
                show();
            normalSizeRestored();  // the new native handle goes to the hook host
        }
        // Measured again because the change of flags above may have altered the window.
        adjustSize();
        if (!skip || force)
            loadWelcomeVideo();
    } else {
        ui->frameWelcome->hide();
        ui->frameWelcome2->hide();
        ui->frameMainTabs->show();
        maximizeButton->show();
        minimizeButton->show();
        // Out of a compact panel the window takes the user's size again.
        const bool wasCompact = !resizeAllowed;
        // Set only after wasCompact has been read from it. Otherwise leaving the welcome panel
        // would look like a move between two result panels, and the window would keep its compact
        // size.
        resizeAllowed = true;
        // A change from one result panel to another leaves the size alone, and so does a maximized
        // window.
        if (wasCompact && !isShapedMaximized() && !isMaximized() && size() != userSize())
            resize(userSize());
        // Resizable from the edges once a search has been started.
        enableResizeHandles(searchStarted);
        if (!(windowFlags() & Qt::WindowMaximizeButtonHint)) {
            // Panel 0 sets the window up without bringing it on screen.
            if (panel != 0 && !windowHidden)
                show();
            normalSizeRestored();  // the new native handle goes to the hook host
        }
        clearWelcomeVideo();
    }
    AppLog::instance()->system()->debug("Setting new frame content");
    // Leaving here also keeps the page in webView, which the end of the method would replace with
    // an empty one.
    if (panel == 8)
        return;
    QWidget* const frames[] = { ui->webView, ui->frameGoogleTranslate, ui->frameGoogleTranslateTimeOut,
                                ui->frameGoogleTranslateDailyLimitExceeded, ui->frameGoogleDefine,
                                ui->frameGoogleImages, ui->frameFlickrImages };
    // Panel numbers start at 1 and the table at 0: panel 3 shows frames[2], the time-out frame.
    // The order of the table is therefore part of the meaning of the panel numbers.
    for (int i = 0; i < 7; ++i)
        frames[i]->setVisible(panel == i + 1);
    // Going to any panel but 1 discards the result page held in webView; coming back to panel 1
    // does not bring it back.
    if (panel != 1) {
        // The empty page waits with the image showing, so that a search
        // started from another panel shows it at once. Its overlay is made
        // first, as a loaded result page's is (setHtml parses at once).
        ui->webView->setHtml(fixEntitiesAndInjectScript(QStringLiteral("<html><head></head><body></body></html>")),
                             QUrl(QStringLiteral("qrc:/root/resources/")));
        insertWaitingImage();
        showWaitingImage();
    }
}

// Spanish and Catalan share the Spanish video, and the other languages get the English one. Since
// the language is part of the address, a switch between the two groups gives a new address and so
// a new load at the next call.
void MainWindow::loadWelcomeVideo()
{
    const int language = Language::instance()->language();
    const QString path = (language == Language::Spanish || language == Language::Catalan)
                             ? QStringLiteral("/zd2/html/desktopWelcomeVideo-es-v2.html")
                             : QStringLiteral("/zd2/html/desktopWelcomeVideo-en-v2.html");
    const QUrl address(ServerInterface::buildServiceUrl(path));
    // The panel is refreshed more than once as it opens (the log-in does):
    // a page that is loading or shown is not asked for again.
    if (ui->webViewWelcome->page()->mainFrame()->requestedUrl() == address)
        return;
    // When the load is refused the view keeps its old address, so the next call gets past the
    // comparison above and tries again.
    if (mayLoadOutsidePage(address)) {
        // The guard gets the address before the load starts, the same order as in
        // clearWelcomeVideo.
        PageScriptGuard::give(ui->webViewWelcome->page(), address);
        ui->webViewWelcome->load(address);
    }
}

// The page carries its styles inline and refers to nothing outside itself, so it can be shown with
// no network. `dark` swaps the two colours of background and text.
QString MainWindow::noConnectionPage(bool dark) const
{
    return QStringLiteral("<!DOCTYPE html><html lang=\"%1\"><head><meta charset=\"utf-8\"><style>"
                          "body { margin: 0; background: %2; color: %3; font-family: Arial, sans-serif;"
                          " font-size: 13px; }"
                          "div { padding: 40px 30px; text-align: center; }"
                          "p.title { font-size: 16px; font-weight: bold; }</style></head><body><div>"
                          "<p class=\"title\">%4</p><p>%5</p></div></body></html>")
        .arg(languageCode(Language::instance()->language()), dark ? QStringLiteral("#333333") : QStringLiteral("#ffffff"),
             dark ? QStringLiteral("#ffffff") : QStringLiteral("#333333"),
             tr("No se ha podido conectar con Zelto").toHtmlEscaped(),
             tr("Comprueba tu conexión a Internet y vuelve a intentarlo.").toHtmlEscaped());
}

// Loading a blank page ends the video when its panel is left. It also changes the requested
// address, without which loadWelcomeVideo would take the video for already loaded and skip it the
// next time the panel opens.
void MainWindow::clearWelcomeVideo()
{
    const QUrl blank(QStringLiteral("about:blank"));
    PageScriptGuard::give(ui->webViewWelcome->page(), blank);
    ui->webViewWelcome->load(blank);
}

// Stores the choice that showPanel(9) reads, under the current user name; showPanel offers the box
// only to a logged-in user. The settings are saved before the popup, so the choice does not wait
// for it to be closed. Unchecking saves without a popup.
void MainWindow::slotSkipWelcomeVideo(bool checked)
{
    Settings::instance()->setSkipWelcomeVideoForUser(ServerInterface::instance()->userName(), checked);
    Settings::instance()->save();
    if (checked) {
        PopupSkipWelcomeVideoWindow popup(ui->checkBoxSkipWelcomeVideo->geometry(), this);
        popup.exec();
    }
}

void MainWindow::slotButtonLoginWelcome() { slotCreateAccountS1GoToLogin(); }
void MainWindow::slotButtonCreateAccountWelcome() { slotLoginGoToCreateAccount(); }

void MainWindow::slotWelcomeContinue()
{
    // Recorded before the branch, as either answer counts. slotMenuStartSession sets the same
    // flag.
    Settings::instance()->setHasUserAnsweredAccount(true);
    Settings::instance()->save();
    // Only this button leads to the account form; any other state of the page, even with nothing
    // selected, goes to the login.
    if (ui->radioButtonWelcomeNotHaveAccount->isChecked()) {
        queueEvent("UI.Welcome.CreateAccount");
        // The form is emptied before its page comes up, so no earlier input shows.
        slotClearCreateAccountS1();
        ui->stackedWidget->setCurrentIndex(2);
    } else {
        queueEvent("UI.Welcome.Login");
        ui->stackedWidget->setCurrentIndex(1);
    }
}

void MainWindow::slotStackedCurrentChanged(int)
{
    // A new page: the keyboard goes to its first place to type.
    restoreKeyboard();
    // The indexes are positions in the stacked widget, so reordering its pages would count visits
    // under the wrong screen. Pages without a case send no event.
    switch (ui->stackedWidget->currentIndex()) {
    case 1:
        queueEvent("Global.Screen.Login");
        break;
    case 2:
        queueEvent("Global.Screen.CreateAccount");
        break;
    case 4:
        queueEvent("Global.Screen.Search");
        break;
    case 6:
        queueEvent("Global.Screen.Welcome");
        break;
    default:
        break;
    }
}

void MainWindow::slotWelcomeHtmlReceived(int errCode, const QString& page)
{
    if (errCode == ServerInterface::NoError) {
        // The answer comes asynchronously. If a search has started in the meantime the page is
        // dropped, so that it cannot replace the results.
        if (!searchStarted) {
            QString text = page;
            replaceDovodirJavascriptTag(text, callbackScript);
            showLocalPage(text);
        }
        return;
    }
    runAnswerMessage(errCode == ServerInterface::ConnectionError ? MessageWindow::ErrorConnexion
                                                                 : MessageWindow::ErrorPlatform);
    hideWaitingImage();
    // The state is reset only if nothing was under way before; otherwise searchState is left as it
    // is.
    if (stateBeforeSearch == Idle)
        searchState = Idle;
}

// Sets the default choices for the update-settings page from the interface language. The first
// combo of each group always gets a language, while the second and third may stay on the blank
// item or be left empty.
void MainWindow::fillUpdateSettingsCombos()
{
    QComboBox* define1 = ui->comboBoxUpdateSettingsDefine1;
    QComboBox* define2 = ui->comboBoxUpdateSettingsDefine2;
    QComboBox* define3 = ui->comboBoxUpdateSettingsDefine3;
    QComboBox* translate1 = ui->comboBoxUpdateSettingsTranslate1;
    QComboBox* translate2 = ui->comboBoxUpdateSettingsTranslate2;
    QComboBox* translate3 = ui->comboBoxUpdateSettingsTranslate3;
    // The order matters: clearing a first combo runs its slot, which puts a blank item into the
    // second one. That item goes when the loop reaches the second combo.
    for (QComboBox* combo : { define1, define2, define3, translate1, translate2, translate3 })
        combo->clear();
    // The choice slots run while the combos fill; each step below leaves
    // the next combos as the table of the interface language wants them.
    const int language = Language::instance()->language();
    if (language == Language::Spanish) {
        addItems(define1, { 0, 1, 2 });
        selectComboItemByData(define1, 0);
        // The slot's refill cannot be relied on here. It runs when the first item enters define1,
        // while that combo has a single row, and skips that row, so define2 gets just the blank
        // item. Selecting row 0 changes nothing and runs no slot, so the list is written out by
        // hand.
        define2->clear();
        addItems(define2, { -1, 1, 2 });
        selectComboItemByData(define2, 2);
        define3->clear();
        addItems(define3, { -1, 1 });
        selectComboItemByData(define3, -1);
        addItems(translate1, { 0, 1, 2 });
        selectComboItemByData(translate1, 0);
        translate2->clear();
        addItems(translate2, { -1, 1, 2 });
        selectComboItemByData(translate2, -1);
        // Translate2 rests on the blank item, so there is no third choice to offer; an empty combo
        // yields no service id.
        translate3->clear();
    } else if (language == Language::Catalan) {
        // Catalan starts with definitions in Catalan, Spanish and English, and translations to
        // Catalan and Spanish. The third translation is offered but left blank.
        addItems(define1, { 0, 1, 2 });
        selectComboItemByData(define1, 1);
        define2->clear();
        addItems(define2, { -1, 0, 2 });
        selectComboItemByData(define2, 0);
        define3->clear();
        addItems(define3, { -1, 2 });
        selectComboItemByData(define3, 2);
        addItems(translate1, { 0, 1, 2 });
        selectComboItemByData(translate1, 1);
        translate2->clear();
        addItems(translate2, { -1, 0, 2 });
        selectComboItemByData(translate2, 0);
        translate3->clear();
        addItems(translate3, { -1, 2 });
        selectComboItemByData(translate3, -1);
    } else {
        // English, Russian and Italian all come here and start with English alone in both groups.
        // Russian and Italian are not offered as choices by any of the three tables.
        addItems(define1, { 0, 1, 2 });
        selectComboItemByData(define1, 2);
        define2->clear();
        addItems(define2, { -1, 0, 1 });
        selectComboItemByData(define2, -1);
        define3->clear();
        addItems(translate1, { 0, 1, 2 });
        selectComboItemByData(translate1, 2);
        translate2->clear();
        addItems(translate2, { -1, 0, 1 });
        selectComboItemByData(translate2, -1);
        translate3->clear();
    }
}

// Only the item texts change; data and current row stay, so the choice slots can call this after
// each refill without losing a selection. Blank items, with data -1, keep their empty text.
void MainWindow::retranslateLanguageCombos()
{
    for (QComboBox* combo : { ui->comboBoxUpdateSettingsDefine1, ui->comboBoxUpdateSettingsDefine2,
                              ui->comboBoxUpdateSettingsDefine3, ui->comboBoxUpdateSettingsTranslate1,
                              ui->comboBoxUpdateSettingsTranslate2, ui->comboBoxUpdateSettingsTranslate3 }) {
        for (int i = 0; i < combo->count(); ++i) {
            const int data = combo->itemData(i).toInt();
            if (data >= 0 && data <= 4)
                combo->setItemText(i, QCoreApplication::translate("GlobalText", kComboLanguageNames[data]));
        }
    }
    // The Google Translate combos hold two-letter codes as item data instead of numbers, hence a
    // table of their own. An item whose code is not listed keeps its text.
    static const struct { const char* code; const char* name; } names[] = {
        { "es", "Español" }, { "ca", "Catalán" }, { "en", "Inglés" },   { "ru", "Ruso" },
        { "fr", "Francés" }, { "it", "Italiano" }, { "de", "Alemán" }, { "pt", "Portugués" } };
    for (QComboBox* combo : { ui->comboBoxGoogleTranslateLanguageSource, ui->comboBoxGoogleTranslateLanguageTarget }) {
        for (int i = 0; i < combo->count(); ++i) {
            const QString code = combo->itemData(i).toString();
            for (const auto& name : names) {
                if (code == QLatin1String(name.code))
                    combo->setItemText(i, QCoreApplication::translate("GlobalText", name.name));
            }
        }
    }
}

void MainWindow::selectComboItemByData(QComboBox* combo, int value)
{
    // The search goes on after a match, so the last of several equal items would win. A value that
    // is not in the list leaves the selection as it was.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toInt() == value)
            combo->setCurrentIndex(i);
    }
}

// Rebuilds the second combo without the language just chosen and empties the third, whose list
// depended on the old second choice. Picking row 1 of {0, 1, 2}, Catalan, leaves {-1, 0, 2} in the
// second.
void MainWindow::slotComboBoxUpdateSettingsDefine1(int index)
{
    ui->comboBoxUpdateSettingsDefine2->clear();
    refillFrom(ui->comboBoxUpdateSettingsDefine2, ui->comboBoxUpdateSettingsDefine1, index, false);
    ui->comboBoxUpdateSettingsDefine3->clear();
    retranslateLanguageCombos();
}

void MainWindow::slotComboBoxUpdateSettingsDefine2(int index)
{
    QComboBox* second = ui->comboBoxUpdateSettingsDefine2;
    ui->comboBoxUpdateSettingsDefine3->clear();
    // The row must be tested as well as the data: with no current row currentData() is invalid and
    // converts to 0, which would pass for Spanish. A third language is offered only after a second
    // one. With {-1, 0, 2} and row 2 picked, the third gets {-1, 0}.
    if (second->currentIndex() >= 0 && second->currentData().toInt() != -1)
        refillFrom(ui->comboBoxUpdateSettingsDefine3, second, index, true);
    retranslateLanguageCombos();
}

// The translation combos follow the same chain as the definition combos, apart from them: a
// language chosen for definitions stays available here.
void MainWindow::slotComboBoxUpdateSettingsTranslate1(int index)
{
    ui->comboBoxUpdateSettingsTranslate2->clear();
    refillFrom(ui->comboBoxUpdateSettingsTranslate2, ui->comboBoxUpdateSettingsTranslate1, index, false);
    ui->comboBoxUpdateSettingsTranslate3->clear();
    retranslateLanguageCombos();
}

void MainWindow::slotComboBoxUpdateSettingsTranslate2(int index)
{
    QComboBox* second = ui->comboBoxUpdateSettingsTranslate2;
    ui->comboBoxUpdateSettingsTranslate3->clear();
    // As for the definitions, a cleared combo has no current row and must not be read as Spanish.
    if (second->currentIndex() >= 0 && second->currentData().toInt() != -1)
        refillFrom(ui->comboBoxUpdateSettingsTranslate3, second, index, true);
    retranslateLanguageCombos();
}

// An empty combo and the blank item both give no id, which upgradeServiceIds tests with isEmpty().
// Data 2 gives ZD_PREMIUM_DEF_EN.
QString MainWindow::definitionServiceId(QComboBox* combo)
{
    if (combo->count() == 0)
        return QString();
    const int data = combo->currentData().toInt();
    if (data < 0 || data > 4)
        return QStringLiteral("");
    return QStringLiteral("ZD_PREMIUM_DEF_") + QLatin1String(kServiceLanguageCodes[data]);
}

// Writes at most one id, to ids[0], and returns how many it wrote, so the caller can pass the next
// free place and add the result to its count. With a Spanish interface, data 2 gives
// ZD_PREMIUM_ES_TRAD_TO_EN.
int MainWindow::translationServiceIds(QComboBox* combo, QString ids[])
{
    if (combo->count() == 0)
        return 0;
    const int data = combo->currentData().toInt();
    if (data < 0 || data > 4)
        return 0;
    ids[0] = QStringLiteral("ZD_PREMIUM_%1_TRAD_TO_%2")
                 .arg(interfaceLanguageServiceCode(), QLatin1String(kServiceLanguageCodes[data]));
    return 1;
}

QStringList MainWindow::upgradeServiceIds() const
{
    // Six combos give at most one id each, so twelve places are enough.
    QString ids[12];
    int count = 0;
    // Added without a test, because fillUpdateSettingsCombos gives this combo no blank item and
    // leaves a language selected.
    ids[count++] = definitionServiceId(ui->comboBoxUpdateSettingsDefine1);
    for (QComboBox* combo : { ui->comboBoxUpdateSettingsDefine2, ui->comboBoxUpdateSettingsDefine3 }) {
        const QString id = definitionServiceId(combo);
        if (!id.isEmpty())
            ids[count++] = id;
    }
    for (QComboBox* combo : { ui->comboBoxUpdateSettingsTranslate1, ui->comboBoxUpdateSettingsTranslate2,
                              ui->comboBoxUpdateSettingsTranslate3 })
        count += translationServiceIds(combo, ids + count);
    // Definitions come first, then translations, each in combo order. The Catalan defaults give
    // five ids: three definitions and two translations.
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << ids[i];
    return list;
}

// Starts the request and the busy state; slotEndUpgradeToZeltoDesktopProfile takes the answer and
// ends that state.
void MainWindow::slotUpgradeAccount()
{
    queueEvent("UI.UpgradeAccount.UpgradeAccount");
    beginBusy();
    const QStringList list = upgradeServiceIds();
    QString ids[12];
    for (int i = 0; i < list.size(); ++i)
        ids[i] = list.at(i);
    ServerInterface::instance()->upgradeToZeltoDesktopProfile(ids, list.size());
}

void MainWindow::slotEndUpgradeToZeltoDesktopProfile(const ServerInterface::ControlData& data)
{
    switch (data.errCode) {
    case ServerInterface::NoError:
        queueEvent("Server.UpgradeToZeltoDesktopProfile.Ok");
        showLoggedInUi();
        break;
    case 309:
        queueEvent("Server.UpgradeToZeltoDesktopProfile.InvalidCode");
        retranslateDynamicTexts();
        break;
    case ServerInterface::ConnectionError:
        queueEvent("Server.UpgradeToZeltoDesktopProfile.ConnErr");
        runAnswerMessage(MessageWindow::ErrorConnexion);
        break;
    default:
        queueEvent("Server.UpgradeToZeltoDesktopProfile.PlatErr");
        runAnswerMessage(MessageWindow::ErrorPlatform);
        break;
    }
    // Every branch above breaks to this point, so the busy state ends on success and on failure
    // alike. After a connection or platform error it ends once runAnswerMessage has returned.
    endBusy();
}
