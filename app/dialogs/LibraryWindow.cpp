/*
 * Fills a shelf of covers from the account's contents, lets the user switch and reorder them, and
 * sends or stores the result. Contents come from the settings store, the client's last list or a
 * fresh request; the loaded flag lets the first of them win, and a later answer is dropped unless
 * it reports a refused login. buildContentWidgets keeps two records: loadedCovers, against which
 * changes are detected, and serverContents, from which the list to save is rebuilt. setBusy and
 * setIdle enclose the waits for images and updates.
 */
#include "dialogs/LibraryWindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "core/GuiUtils.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "dialogs/ContentWidget.h"
#include "dialogs/ContentsReplies.h"
#include "dialogs/ContentsView.h"
#include "dialogs/FramePictures.h"
#include "dialogs/MessageWindow.h"
#include "offline/ManagerOffline.h"
#include "ui_LibraryWindow.h"

LibraryWindow::LibraryWindow(QWidget* parent, Qt::WindowFlags flags)
    : ResizablePopUpShapedwindow(parent, flags)
    , ui(new Ui::LibraryWindowClass)
{
    // Comes before setupUi so that pictures the form names by resource path can be found.
    initDialogPictures();
    ui->setupUi(this);
    loaded = true;

    createCloseButton(tr("Cerrar"));
    createMaximizeButton(tr("Maximizar"));
    createGripWidget();
    ui->pushButtonSave->setAttribute(Qt::WA_NoMousePropagation);
    ui->pushButtonCancel->setAttribute(Qt::WA_NoMousePropagation);
    ui->checkBoxSwitchLibrary->setAttribute(Qt::WA_NoMousePropagation);
    adjustSize();

    ServerInterface* client = ServerInterface::instance();
    // Covers are decoded and kept at the size the shelf shows them.
    client->setCoverSize(ContentWidget::shownCoverSize(this));
    // The clicked signal follows the user's action and not setChecked, so updating this box from
    // code does not switch the covers.
    connect(ui->checkBoxSwitchLibrary, &QCheckBox::clicked, this, &LibraryWindow::slotChangeFullSelection);
    connect(ui->pushButtonSave, &QPushButton::clicked, this, &LibraryWindow::slotSaveSettings);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &LibraryWindow::slotCancelSettings);
    connect(client, &ServerInterface::updateContentsReceived, this, &LibraryWindow::slotEndUpdateContents);
    connect(client, &ServerInterface::getContentsReceived, this, &LibraryWindow::slotEndGetContents);
    connect(client, &ServerInterface::contentImagesReceived, this, &LibraryWindow::slotContentImagesReceived);
    connect(client, &ServerInterface::signalSingleCoverFrontReceived, this, &LibraryWindow::slotSingleCoverReceived);
    connect(ui->contentsView, &ContentsView::signalContentSetActive, this, &LibraryWindow::slotContentSetActive);

    Settings* settings = Settings::instance();
    // A corporate installation that has already fetched its list in the current language starts
    // from the stored one and asks just for images. loaded is still true here, so
    // slotEndGetContentsFast below does nothing in this case.
    if (settings->isCorporate() && hasRequestedSettingsCorporate()
        && settings->languageContents() == settings->language()) {
        setBusy();
        client->requestContentImages(settings->contents());
        buildContentWidgets(settings->contents());
    } else {
        slotBeginGetContents();
    }

    setMoveCursor(this, true);

    // The list the client already has fills the shelf at once. Without one
    // the window waits for the answer it asked for: an empty shelf would
    // hide the user's library and that answer.
    const ServerInterface::Contents& last = client->lastContentsData().contents;
    if (!last.isEmpty())
        slotEndGetContentsFast(last);
}

LibraryWindow::~LibraryWindow()
{
    delete ui;
}

// For 50 contents the sum is 0.5 * 60000 + 5000 = 35000 ms; an empty last list leaves 5000 ms.
// Dividing by 100.0 keeps the fraction that integer division would drop.
int LibraryWindow::getContentsTimeout()
{
    const int count = ServerInterface::instance()->lastContentsData().contents.size();
    return static_cast<int>(count / 100.0 * 60000.0 + 5000.0);
}

void LibraryWindow::setBusy()
{
    ui->contentsView->showLoading();
    setEnabled(false);
}

void LibraryWindow::setIdle()
{
    ui->contentsView->setCursor(Qt::ArrowCursor);
    ui->contentsView->hideLoading();
    setEnabled(true);
}

void LibraryWindow::showFailure(int errCode)
{
    ContentsReplies::reportFailure(this, errCode);
}

void LibraryWindow::slotBeginGetContents()
{
    // Cleared before the request goes out, so that its answer is not dropped as a late one.
    loaded = false;
    ui->contentsView->setCursor(Qt::WaitCursor);
    const int language = Settings::instance()->language();
    ManagerOffline* offline = ManagerOffline::instance();
    if (offline->isOfflineMode())
        offline->getContents(language, true);
    else
        ServerInterface::instance()->getContents(language, true);
    // The timer is not stopped when an answer comes; the timeout slot checks loaded instead. With
    // this window as the context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(getContentsTimeout(), this, &LibraryWindow::slotTimeoutGetContents);
}

void LibraryWindow::slotTimeoutGetContents()
{
    if (loaded)
        return;
    MessageWindow message(MessageWindow::ErrorConnexion, this);
    message.exec();
    close();
}

void LibraryWindow::slotEndGetContentsFast(const ServerInterface::Contents& contents)
{
    if (loaded)
        return;
    loaded = true;
    fillShelf(contents);
    setIdle();
}

void LibraryWindow::slotEndGetContents(const ServerInterface::ControlData& data)
{
    // A shelf filled from the client's last list still goes when the
    // service refuses the account's password: its session has ended.
    if (loaded && data.errCode != ServerInterface::LoginRefused)
        return;
    // Set for a failed answer as well, so that the pending timeout does not show a second error.
    loaded = true;
    if (data.errCode != ServerInterface::NoError)
        showFailure(data.errCode);
    else
        fillShelf(data.contents);
    setIdle();
}

// Shows the list and, for a corporate installation, merges it into the settings store and shows
// the merged result. Recording the language and the requested flag is what lets the constructor
// start from the stored list next time.
void LibraryWindow::fillShelf(const ServerInterface::Contents& contents)
{
    buildContentWidgets(contents);
    Settings* settings = Settings::instance();
    if (!settings->isCorporate())
        return;
    settings->setLanguageContents(settings->language());
    setHasRequestedSettingsCorporate(true);
    settings->mergeContents(contents);
    buildContentWidgets(settings->contents());
    settings->save();
}

void LibraryWindow::buildContentWidgets(const ServerInterface::Contents& contents)
{
    // The list may be the stored one, which the merge below rewrites.
    const ServerInterface::Contents list = contents;
    ui->contentsView->clear();
    loadedCovers.clear();
    QList<ContentCover> covers;
    for (const ServerInterface::Content& content : list) {
        ContentCover cover;
        cover.name = content.productName;
        cover.description = content.description;
        cover.active = content.active;
        cover.serviceId = content.serviceId;
        // The names shift here: the content's cover addresses become the cover's image addresses,
        // and the content's cover keys become the cover's cover addresses.
        cover.enabledImageUrl = content.enabledCoverUrl;
        cover.disabledImageUrl = content.disabledCoverUrl;
        cover.enabledCoverUrl = content.enabledCoverKey;
        cover.disabledCoverUrl = content.disabledCoverKey;
        covers.append(cover);
    }
    ui->contentsView->setContents(covers);
    // Taken back from the view, so the baseline for isContentsChanged matches the shelf as first
    // shown, order included.
    loadedCovers = ui->contentsView->getCovers();
    serverContents = list;
    ui->checkBoxSwitchLibrary->setChecked(allActive());
}

// An empty shelf counts as fully active, since 0 equals 0, so the select-all box is then ticked.
bool LibraryWindow::allActive() const
{
    int total = 0;
    int active = 0;
    ui->contentsView->countActive(total, active);
    return total == active;
}

void LibraryWindow::slotContentImagesReceived(int errCode)
{
    if (errCode != ServerInterface::NoError)
        showFailure(errCode);
    // The shelf is rebuilt after a failure too, so the stored contents stay visible, and setIdle
    // ends the wait begun in the constructor.
    buildContentWidgets(Settings::instance()->contents());
    setIdle();
}

// Finds the cover a picture belongs to from its address and redraws it. The address
// /images/123/disabled.png gives start 8 and end 11, hence the number 123 and the disabled
// picture. The number just checks the address's form; the lookup uses the whole address.
void LibraryWindow::slotSingleCoverReceived(const QString& url, const QImage& image)
{
    Q_UNUSED(image);
    const QString marker = QStringLiteral("/images/");
    const int at = url.indexOf(marker);
    if (at < 0)
        return;
    const int start = at + marker.size();
    const int end = url.indexOf(QLatin1Char('/'), start);
    if (end < 0)
        return;
    const QString number = url.mid(start, end - start);
    bool ok = false;
    number.toLongLong(&ok, 10);
    // toLongLong accepts a leading sign, so +5 and -5 have to be turned away separately.
    if (!ok || number.isEmpty() || number.startsWith(QLatin1Char('+')) || number.startsWith(QLatin1Char('-')))
        return;

    const bool disabled = url.endsWith(QLatin1String("/disabled.png"));
    ContentCover* cover = ui->contentsView->coverForImageUrl(url, disabled);
    if (!cover)
        return;
    if (disabled) {
        cover->disabledImageUrl = url;
        cover->widget->setDisabledImageUrl(url, false);
    } else {
        cover->enabledImageUrl = url;
        cover->widget->setEnabledImageUrl(url, false);
    }
    cover->widget->updateCoverImage(cover->widget->isActive());
}

void LibraryWindow::slotContentSetActive(bool)
{
    ui->checkBoxSwitchLibrary->setChecked(allActive());
}

// Changes the shelf just when it disagrees with the box; a tick while all covers are active does
// nothing.
void LibraryWindow::slotChangeFullSelection(bool checked)
{
    const bool all = allActive();
    if (checked && !all)
        ui->contentsView->setAllActive(true);
    else if (!checked && all)
        ui->contentsView->setAllActive(false);
}

// Compares position by position, so a move counts as a change: covers 1, 2 reordered to 2, 1
// already differ at index 0. The flags come from the live widgets on one side and from the loaded
// copy on the other.
bool LibraryWindow::isContentsChanged() const
{
    const QList<ContentCover>& shelf = ui->contentsView->getCovers();
    if (shelf.size() != loadedCovers.size())
        return true;
    for (int i = 0; i < shelf.size(); ++i) {
        if (shelf.at(i).serviceId != loadedCovers.at(i).serviceId
            || shelf.at(i).widget->isActive() != loadedCovers.at(i).active)
            return true;
    }
    return false;
}

// Builds the list in shelf order by looking up the covers' serviceId in serverContents, then
// overrides just the active flag, so the other fields go back as they were received. A cover
// without a match is left out; with repeated ids the first content is taken.
ServerInterface::Contents LibraryWindow::collectContents() const
{
    ServerInterface::Contents list;
    for (const ContentCover& cover : ui->contentsView->getCovers()) {
        for (const ServerInterface::Content& content : serverContents) {
            if (content.serviceId == cover.serviceId) {
                ServerInterface::Content copy = content;
                copy.active = cover.widget->isActive();
                list.append(copy);
                break;
            }
        }
    }
    return list;
}

void LibraryWindow::slotSaveSettings()
{
    Settings* settings = Settings::instance();
    if (settings->isCorporate()) {
        settings->setContents(collectContents());
        settings->save();
        close();
    } else if (isContentsChanged()) {
        // The window stays open and disabled until slotEndUpdateContents closes it.
        slotBeginUpdateContents(collectContents());
    } else {
        close();
    }
}

void LibraryWindow::slotCancelSettings()
{
    close();
}

void LibraryWindow::slotBeginUpdateContents(const ServerInterface::Contents& contents)
{
    setBusy();
    ServerInterface::instance()->updateContents(contents);
}

void LibraryWindow::slotEndUpdateContents(const ServerInterface::ControlData& data)
{
    if (data.errCode != ServerInterface::NoError)
        showFailure(data.errCode);
    Settings* settings = Settings::instance();
    settings->setLanguageContents(settings->language());
    setIdle();
    settings->save();
    close();
}
