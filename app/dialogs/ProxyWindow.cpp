/*
 * Edits the proxy settings: four radio buttons choose the mode, and two groups of controls hold
 * the manual values and the script address. loadSettings fills the fields and enables the group of
 * the stored mode; after that, clicks on the radio buttons switch the groups through
 * slotUseProxyManual and slotUseProxyScript. Nothing reaches the settings until slotSaveSettings
 * writes all fields and the chosen mode together.
 */
#include "dialogs/ProxyWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include "core/GuiUtils.h"
#include "core/Settings.h"
#include "dialogs/FramePictures.h"
#include "services/ProxyManager.h"
#include "ui_ProxyWindow.h"

namespace {

// %1 takes one of the two colours below.
const char* const kFieldStyle = "QLineEdit { background-color: %1; }";
const char* const kEditableColour = "rgba(255,255,255,255)";
const char* const kLockedColour = "rgba(197,197,197,255)";

} // namespace

ProxyWindow::ProxyWindow(QWidget* parent, Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::ProxyWindowClass)
{
    initDialogPictures();
    ui->setupUi(this);
    createCloseButton(tr("Cerrar"));

    for (QLineEdit* field : {ui->lineEditServer, ui->lineEditPort, ui->lineEditProxyUser, ui->lineEditPwd,
                             ui->lineEditDontUseProxy, ui->lineEditDirection})
        setFieldEditable(field, false);
    // The password is typed, never shown or dropped in.
    ui->lineEditPwd->setEchoMode(QLineEdit::Password);
    ui->lineEditPwd->setAcceptDrops(false);

    // Setting a radio button from code does not emit clicked, so loadSettings switches the groups
    // itself and does not rely on the connections made below.
    loadSettings();

    // Keeps clicks on these controls from reaching the dialog, where the base class would take
    // them as the start of a drag.
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui->radioButtonNoProxy, ui->radioButtonDetect, ui->radioButtonUseProxy, ui->radioButtonUseScript,
             ui->filePAC, ui->pushButtonSave, ui->pushButtonCancel})
        control->setAttribute(Qt::WA_NoMousePropagation);

    connect(ui->pushButtonSave, &QPushButton::clicked, this, &ProxyWindow::slotSaveSettings);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &ProxyWindow::slotCancelSettings);
    connect(ui->radioButtonUseProxy, &QRadioButton::clicked, this, &ProxyWindow::slotRadioButtonUseManual);
    connect(ui->radioButtonNoProxy, &QRadioButton::clicked, this, &ProxyWindow::slotRadioButtonUseOther);
    connect(ui->radioButtonDetect, &QRadioButton::clicked, this, &ProxyWindow::slotRadioButtonUseOther);
    connect(ui->radioButtonUseScript, &QRadioButton::clicked, this, &ProxyWindow::slotRadioButtonUseScript);
    connect(ui->filePAC, &QPushButton::clicked, this, &ProxyWindow::slotOpenFilePAC);

    setMoveCursor(this, true);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ProxyWindow::~ProxyWindow()
{
    delete ui;
}

// Changes only the colour; whether the field takes input is set with setEnabled by the callers
// that switch a group.
void ProxyWindow::setFieldEditable(QLineEdit* field, bool editable)
{
    field->setStyleSheet(QString::fromLatin1(kFieldStyle)
                             .arg(QLatin1String(editable ? kEditableColour : kLockedColour)));
}

void ProxyWindow::loadSettings()
{
    Settings* settings = Settings::instance();
    // The values of every mode are loaded, not just those of the current one, so they are there
    // when the user changes the mode.
    ui->lineEditProxyUser->setText(settings->proxyUsername());
    ui->lineEditPwd->setText(settings->proxyPassword());
    ui->lineEditDontUseProxy->setText(settings->proxyLocalAddresses());
    ui->lineEditServer->setText(settings->proxyServer());
    ui->lineEditPort->setText(settings->proxyPort());
    ui->lineEditDirection->setText(settings->proxyScriptUrl());

    // Radio buttons of one group: unchecking needs the exclusivity off.
    const QList<QRadioButton*> radios{ui->radioButtonNoProxy, ui->radioButtonDetect, ui->radioButtonUseProxy,
                                      ui->radioButtonUseScript};
    for (QRadioButton* radio : radios) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
    // Both groups start locked, so each case below only has to open its own; automatic detection
    // and no proxy open none.
    slotUseProxyScript(Qt::Unchecked);
    slotUseProxyManual(Qt::Unchecked);

    switch (settings->proxyMode()) {
    case ProxyManager::ProxyAutoDetect:
        ui->radioButtonDetect->setChecked(true);
        break;
    case ProxyManager::ProxyScriptURL:
        ui->radioButtonUseScript->setChecked(true);
        slotUseProxyScript(Qt::Checked);
        break;
    case ProxyManager::ProxyManual:
        ui->radioButtonUseProxy->setChecked(true);
        slotUseProxyManual(Qt::Checked);
        break;
    // Any other stored mode is shown as no proxy.
    default:
        ui->radioButtonNoProxy->setChecked(true);
        break;
    }
}

void ProxyWindow::slotUseProxyManual(int state)
{
    // Takes a Qt::CheckState as an int; anything but Checked, a partial check included, locks the
    // group.
    const bool on = state == Qt::Checked;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui->labelServer, ui->labelPort, ui->labelProxyUser, ui->labelPwd, ui->labelDontUseProxy,
             ui->lineEditServer, ui->lineEditPort, ui->lineEditProxyUser, ui->lineEditPwd, ui->lineEditDontUseProxy})
        widget->setEnabled(on);
    for (QLineEdit* field : {ui->lineEditServer, ui->lineEditPort, ui->lineEditProxyUser, ui->lineEditPwd,
                             ui->lineEditDontUseProxy})
        setFieldEditable(field, on);
}

// The counterpart of slotUseProxyManual for the script address and its file button. The two do not
// touch each other's controls, so a change of mode has to call both.
void ProxyWindow::slotUseProxyScript(int state)
{
    const bool on = state == Qt::Checked;
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->labelPAC, ui->filePAC, ui->labelDirection,
                                                           ui->lineEditDirection})
        widget->setEnabled(on);
    setFieldEditable(ui->lineEditDirection, on);
}

void ProxyWindow::slotRadioButtonUseOther(bool checked)
{
    // Only the button that becomes checked acts. Its slot sets both groups, so the result does not
    // depend on the mode before.
    if (!checked)
        return;
    slotUseProxyScript(Qt::Unchecked);
    slotUseProxyManual(Qt::Unchecked);
}

void ProxyWindow::slotRadioButtonUseManual(bool checked)
{
    if (!checked)
        return;
    slotUseProxyScript(Qt::Unchecked);
    slotUseProxyManual(Qt::Checked);
}

void ProxyWindow::slotRadioButtonUseScript(bool checked)
{
    if (!checked)
        return;
    slotUseProxyScript(Qt::Checked);
    slotUseProxyManual(Qt::Unchecked);
}

// Returns an empty string when the chooser is cancelled.
QString ProxyWindow::choosePacFile()
{
    // From the user's own folder: the program's folder holds no PAC file.
    // No parent: our windows' style sheets (transparent frames) would reach
    // the chooser's list, whose header then paints black without a
    // compositor. It stays in front of this window all the same.
    QFileDialog dialog(nullptr, QString(), QDir::homePath(), QString());
    // Having no parent, the chooser needs its modality set for the whole application to block this
    // window.
    dialog.setWindowModality(Qt::ApplicationModal);
    // AnyFile also accepts a name that does not exist yet, so the returned path need not lead to a
    // file.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Called for its side effect: it creates the native window, without which windowHandle() below
    // would be null.
    dialog.winId();
    // The transient parent is what keeps the chooser in front; it is left out if this window has
    // no native handle.
    if (QWindow* own = window()->windowHandle())
        dialog.windowHandle()->setTransientParent(own);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void ProxyWindow::slotOpenFilePAC()
{
    // The path only goes into the field and is stored on saving; after a cancel the field keeps
    // its earlier address.
    const QString path = choosePacFile();
    if (!path.isEmpty())
        ui->lineEditDirection->setText(path);
}

void ProxyWindow::slotSaveSettings()
{
    // As typed: the proxy configuration judges the values when it applies
    // them.
    Settings* settings = Settings::instance();
    // Fields of locked groups are written too, so the manual values survive a change to script
    // mode and back.
    settings->setProxyLocalAddresses(ui->lineEditDontUseProxy->text());
    settings->setProxyServer(ui->lineEditServer->text());
    settings->setProxyPort(ui->lineEditPort->text());
    settings->setProxyUsername(ui->lineEditProxyUser->text());
    settings->setProxyPassword(ui->lineEditPwd->text());
    settings->setProxyScriptUrl(ui->lineEditDirection->text());
    // The radio buttons exclude each other, so at most one of these three flags is true; with all
    // three false no proxy is used.
    settings->setUseProxy(ui->radioButtonUseProxy->isChecked());
    settings->setUseScriptAuto(ui->radioButtonUseScript->isChecked());
    settings->setUseAutoDetect(ui->radioButtonDetect->isChecked());
    // Comes after all the setters, so the values and the mode are saved together.
    settings->save();
    close();
}

void ProxyWindow::slotCancelSettings()
{
    // The edits were only in the controls, so closing is enough to drop them.
    close();
}
