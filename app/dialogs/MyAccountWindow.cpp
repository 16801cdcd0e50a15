/*
 * Shows an account record got from the service and sends the edited record back. The constructor
 * connects the replies, disables the dialog and asks for the record; the reply fills the fields
 * and enables it again. Saving checks the year, disables the dialog once more and leaves it to the
 * save reply to close or re-enable it. The birth year field also serves as the place for its own
 * error text, and yearErrorShown tells slotSave and eventFilter which of the two it holds.
 */
#include "dialogs/MyAccountWindow.h"

#include <QEvent>
#include <QLayout>
#include <QPushButton>

#include "core/GuiUtils.h"
#include "dialogs/ContentsReplies.h"
#include "dialogs/FieldErrorLook.h"
#include "dialogs/FramePictures.h"
#include "dialogs/MessageWindow.h"
#include "ui_MyAccountWindow.h"

namespace {

// The field's limit once the error text has been cleared from it.
constexpr int kYearLength = 4;
// Long enough for the error text shown in place of the year.
constexpr int kErrorTextLength = 1000;

} // namespace

MyAccountWindow::MyAccountWindow(QWidget* parent, Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::MyAccountWindowClass)
{
    initDialogPictures();
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    createCloseButton(tr("Cerrar"));

    // Without this attribute, mouse events a control leaves unhandled would reach the dialog,
    // whose base class drags the window with them.
    ui->pushButtonSave->setAttribute(Qt::WA_NoMousePropagation);
    ui->pushButtonDiscard->setAttribute(Qt::WA_NoMousePropagation);
    ui->checkBoxOfertas->setAttribute(Qt::WA_NoMousePropagation);
    yearErrorShown = false;
    ui->lineEditBirthYear->installEventFilter(this);

    ui->labelNameError->hide();
    ui->labelYearError->hide();
    ui->labelBasicUserDate->hide();
    ui->labelBasicUserSince->hide();

    ServerInterface* client = ServerInterface::instance();
    // The replies are connected before getAccountInfo is called, so that an early answer is not
    // missed.
    connect(client, &ServerInterface::getAccountInfoReceived, this, &MyAccountWindow::slotGetAccountInfoReceived);
    connect(client, &ServerInterface::saveAccountInfoReceived, this, &MyAccountWindow::slotSaveAccountInfoReceived);
    connect(ui->pushButtonSave, &QPushButton::clicked, this, &MyAccountWindow::slotSave);
    connect(ui->pushButtonDiscard, &QPushButton::clicked, this, &MyAccountWindow::slotDiscard);

    setEnabled(false);
    client->getAccountInfo();

    setMoveCursor(this, true);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MyAccountWindow::~MyAccountWindow()
{
    delete ui;
}

void MyAccountWindow::slotGetAccountInfoReceived(const ServerInterface::ControlData& data)
{
    if (data.errCode == ServerInterface::NoError) {
        account = data.account;
        ui->checkBoxOfertas->setChecked(account.checkedDisccountsAndPromotions != 0);
        ui->labelBasicUserDate->setText(account.date.left(10) + QLatin1Char('.'));
        ui->labelBasicUserDate->show();
        ui->labelBasicUserSince->show();
        ui->lineEditName->setText(account.name);
        ui->lineEditEmail->setText(account.email);
        // A year of 0 leaves the field as it is; left empty, it passes the check in slotSave and
        // goes back as 0.
        if (account.birthYear > 0)
            ui->lineEditBirthYear->setText(QStringLiteral("%1").arg(account.birthYear));
    } else if (data.errCode != ServerInterface::Superseded) {
        ContentsReplies::reportFailure(this, data.errCode);
    }
    // Done on failure too, since the dialog would otherwise stay disabled.
    setEnabled(true);
}

void MyAccountWindow::slotSave()
{
    ui->labelNameError->hide();
    const QString text = ui->lineEditBirthYear->text();
    // The error text in the field is no year.
    const int year = text.isEmpty() || yearErrorShown ? 0 : text.toInt();
    // Accepts 1901 to 2049, or an empty field, which is saved as 0. toInt gives 0 for text that is
    // not a number, so "19x0" is refused just as 1900 is.
    const bool valid = (year > 1900 && year < 2050) || (text.isEmpty() && !yearErrorShown);
    if (valid) {
        ui->labelYearError->hide();
        setEnabled(false);
        // The edits go into the record that was received, so its other members are sent back
        // unchanged. The record keeps the edits even if the save is refused.
        account.checkedDisccountsAndPromotions = ui->checkBoxOfertas->checkState() == Qt::Checked ? 1 : 0;
        account.name = ui->lineEditName->text().trimmed();
        account.email = ui->lineEditEmail->text().trimmed();
        account.birthYear = year;
        ServerInterface::instance()->saveAccountInfo(account);
        return;
    }
    ui->lineEditBirthYear->setStyleSheet(QString::fromLatin1(FieldErrorStyle));
    // Raised before the text is set, because QLineEdit cuts text to its limit: at 4 characters
    // only "El a" would remain.
    ui->lineEditBirthYear->setMaxLength(kErrorTextLength);
    ui->lineEditBirthYear->setText(tr("El año no es correcto"));
    ui->lineEditBirthYear->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    // Until the field gets the focus, further saves fail here as well.
    yearErrorShown = true;
}

void MyAccountWindow::slotDiscard()
{
    reject();
}

void MyAccountWindow::slotSaveAccountInfoReceived(const ServerInterface::ControlData& data)
{
    // A refused or lost save is told, and the edits stay for another try:
    // closing as on success would lose them unseen.
    if (data.errCode == ServerInterface::LoginRefused) {
        close();  // the main window tells why
        return;
    }
    if (data.errCode != ServerInterface::NoError) {
        // A superseded request gives no message, but the dialog is enabled again below.
        if (data.errCode != ServerInterface::Superseded) {
            MessageWindow message(
                static_cast<MessageWindow::MessageType>(ContentsReplies::messageTypeForError(data.errCode)), this);
            message.exec();
        }
        setEnabled(true);
        return;
    }
    accept();
}

bool MyAccountWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The first focus after an error empties the field and restores its look and limit, so the
    // user types into a clean field. The event still goes on to the base class, and the field
    // takes the focus as usual.
    if (watched == ui->lineEditBirthYear && event->type() == QEvent::FocusIn && yearErrorShown) {
        ui->lineEditBirthYear->setStyleSheet(QString());
        ui->lineEditBirthYear->clear();
        ui->lineEditBirthYear->setMaxLength(kYearLength);
        ui->lineEditBirthYear->setAlignment(Qt::AlignLeft);
        yearErrorShown = false;
    }
    return PopUpShapedwindow::eventFilter(watched, event);
}
