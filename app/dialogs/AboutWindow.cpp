#include "dialogs/AboutWindow.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

#include "core/GuiUtils.h"
#include "core/QtSingleApplication.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/UpdateOffer.h"
#include "dialogs/UpdaterAccess.h"
#include "offline/PageText.h"
#include "platform/TestHooks.h"
#include "ui_AboutWindow.h"

namespace {

// The updater's states as it reports them.
enum UpdaterState { Sleeping = 0, Checking = 1, Downloading = 2, UpToDate = 3, WaitingForLogin = 4, Finished = 5 };

} // namespace

AboutWindow::AboutWindow(QWidget* parent, Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::AboutWindowClass)
{
    ui->setupUi(this);
    showUpdaterPanel(0);
    createCloseButton(tr("Cerrar"));
    ui->pushButtonOK->setAttribute(Qt::WA_NoMousePropagation);
    connect(ui->pushButtonOK, &QPushButton::clicked, this, &QWidget::close);

    downloadingText = ui->labelActualizando->text();
    upToDateText = ui->labelVersionActualizado->text();
    restartText = ui->labelVersionActualizadoOnRestart->text();

    // The platform letter of the version text tells a user nothing.
    QString version = versionText();
    version.remove(QLatin1String(" - W."));
    ui->labelVersionActual->setText(ui->labelVersionActual->text() + QLatin1Char(' ') + version);

    refreshUpdaterState(true);

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(RefreshIntervalMsecs);
    connect(refreshTimer, &QTimer::timeout, this, &AboutWindow::updateState);
    refreshTimer->start();

    setMoveCursor(this, true);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

AboutWindow::~AboutWindow()
{
    refreshTimer->stop();
    delete refreshTimer;
    delete ui;
}

void AboutWindow::showUpdaterPanel(int shown)
{
    panel = shown;
    ui->labelComprobandoActualizacion->setVisible(shown == 1);
    ui->labelVersionActualizado->setVisible(shown == 2);
    ui->labelActualizando->setVisible(shown == 3);
    ui->progressBar->setVisible(shown == 3);
    ui->labelVersionActualizadoOnRestart->setVisible(shown == 4);
    ui->labelActualizacionNotFound->setVisible(shown == 5);
    adjustSize();
}

void AboutWindow::showOfflinePanel()
{
    // Nothing was asked: the program may well be out of date.
    ui->labelActualizacionNotFound->setText(
        tr("Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet."));
    showUpdaterPanel(5);
}

void AboutWindow::showCheckingPanel(UpdaterAccess* updater)
{
    // A check made offline asks nothing: saying it searches would be untrue.
    if (updater->wouldAskNothing())
        showOfflinePanel();
    else
        showUpdaterPanel(1);
}

void AboutWindow::updateState()
{
    refreshUpdaterState(false);
}

void AboutWindow::refreshUpdaterState(bool startIfIdle)
{
    // The message this refresh opened is still up: its answer decides.
    if (updateMessageOpen)
        return;
    UpdaterAccess* updater = UpdaterAccess::instance();
    if (!updater->exists())
        return;
    if (updater->isOff()) {
        // Nothing was checked: "up to date" would be a guess.
        ui->labelActualizacionNotFound->setText(tr("No se ha podido comprobar si hay actualizaciones."));
        showUpdaterPanel(5);
        return;
    }

    switch (updater->state()) {
    case Sleeping:
        updater->wakeUp();
        showCheckingPanel(updater);
        break;
    case Checking:
        showCheckingPanel(updater);
        break;
    case Downloading: {
        ui->labelActualizando->setText(downloadingText + updater->newVersion() + QLatin1Char('.'));
        const int total = qMax(0, updater->filesTotal());
        ui->progressBar->setRange(0, total);
        ui->progressBar->setValue(qBound(0, updater->filesDone(), total));
        showUpdaterPanel(3);
        break;
    }
    case UpToDate:
        if (startIfIdle) {
            updater->startCheck();
            showCheckingPanel(updater);
        } else if (updater->wasOffline()) {
            showOfflinePanel();
        } else {
            ui->labelVersionActualizado->setText(upToDateText);
            showUpdaterPanel(2);
        }
        break;
    case WaitingForLogin:
        // The check failed (it waits for a log-in to try again): a failure,
        // never "no updates".
        ui->labelActualizacionNotFound->setText(
            updater->newVersion().isEmpty() ? tr("No se ha podido comprobar si hay actualizaciones.")
                                            : tr("No se ha podido descargar la actualización."));
        showUpdaterPanel(5);
        break;
    case Finished:
        if (updater->isUpdateReady()) {
            QString text = restartText;
            text.replace(QLatin1String("%1"), updater->newVersion());
            ui->labelVersionActualizadoOnRestart->setText(text);
            showUpdaterPanel(4);
            // Asked once per opening: closed without an answer, the message
            // leaves this panel readable and the update waits for a restart.
            if (!startIfIdle && !updateMessageAsked) {
                updateMessageAsked = true;
                updateMessageOpen = true;
                // Whatever the answer, the update is offered again only a
                // day from now.
                UpdateOffer::noteTold(updater->newVersion());
                showUpdateReadyMessage();
                updateMessageOpen = false;
            }
        } else {
            // The download failed: try again.
            updater->startCheck();
            showUpdaterPanel(1);
        }
        break;
    default:
        break;
    }
}

void AboutWindow::showUpdateReadyMessage()
{
    MessageWindow message(MessageWindow::UpdateReady, this);
    const QByteArray answer = TestHooks::updateReadyAnswer();
    if (!answer.isEmpty()) {
        QTimer::singleShot(0, &message, [&message, answer] {
            const char* button = answer == "restart" ? "pushButtonRestartZelto" : "pushButtonLater";
            if (auto* pushButton = message.findChild<QPushButton*>(QLatin1String(button)))
                pushButton->click();
        });
    }
    message.exec();
}

void AboutWindow::restartForUpdate()
{
    QtSingleApplication::quitByUser(RestartExitCode);
}

void AboutWindow::acceptUpdateLater()
{
    accept();
}
