/*
 * Shows one page of a stacked form chosen by message type, sizes the dialog to it and leaves a
 * code for the caller. Both constructors go through setUp, which picks the page, connects the
 * buttons and fixes the size, in that order. Slots that report a choice store m_resultCode and
 * then close, so the caller reads it once exec() returns; the update page tells an UpdateOwner
 * parent instead, and the corporate log-in error leads to closing the program. While
 * checkingBrowsers is set, reject() has no effect.
 */
#include "dialogs/MessageWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextDocumentFragment>

#include "core/GuiUtils.h"
#include "dialogs/UpdateOwner.h"
#include "log/AppLog.h"
#include "ui_MessageWindow.h"

namespace {

struct PageOfType {
    int type;
    const char* page;
};

// Type numbers have gaps, so pages are found by search and not by index. A name must equal the
// object name of a page in the form, since selectPage looks the widget up by it. A new type needs
// a row here, or it shows the platform error.
const PageOfType pages[] = {
    { MessageWindow::ErrorInitSession, "errorInitSession" },
    { MessageWindow::ErrorSendingPwd, "errorSendingPwd" },
    { MessageWindow::ErrorConnexion, "errorConnexion" },
    { MessageWindow::ErrorPlatform, "errorPlatform" },
    { MessageWindow::ErrorUserDoesNotExist, "errorUserDoesNotExist" },
    { MessageWindow::ErrorUserNotLogged, "errorUserNotLogged" },
    { MessageWindow::ErrorInitSessionCorporate, "errorInitSessionCorporate" },
    { MessageWindow::NewPasswordSent, "newPasswordSent" },
    { MessageWindow::UpdateReady, "updateReady" },
    { MessageWindow::FailedUserAuthorizationInThisPlatform1, "failedUserAuthorizationInThisPlatform1" },
    { MessageWindow::FailedUserAuthorizationInThisPlatform2, "failedUserAuthorizationInThisPlatform2" },
    { MessageWindow::RestartBrowser, "restartBrowser" },
};

// Heights that two pages keep whatever their layout asks.
const int NewPasswordSentHeight = 180;
const int UpdateReadyHeight = 160;

} // namespace

MessageWindow::MessageWindow(MessageType type, QWidget* parent, Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::MessageWindowClass)
    , m_type(type)
{
    setUp();
}

MessageWindow::MessageWindow(MessageType type, const QString& title, const QString& text, QWidget* parent,
                             Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
    , ui(new Ui::MessageWindowClass)
    , m_type(type)
    , title(title)
    , text(text)
{
    setUp();
}

// Override cursors form a stack, so one is taken off just when waitCursorSet says this window
// still has one there; an extra restore would remove someone else's cursor.
MessageWindow::~MessageWindow()
{
    if (waitCursorSet)
        QApplication::restoreOverrideCursor();
    delete ui;
}

// Takes a plain int so that numbers outside the enum can be asked about: 3 gives errorPlatform,
// while 5 matches no row and gives an empty string.
QString MessageWindow::pageName(int type)
{
    for (const PageOfType& entry : pages) {
        if (entry.type == type)
            return QLatin1String(entry.page);
    }
    return QString();
}

// The steps depend on their order: setupUi creates the widgets the rest use, the close button has
// to exist before selectPage reconnects it, and fitToPage measures the page that selectPage made
// current.
void MessageWindow::setUp()
{
    ui->setupUi(this);
    createCloseButton(tr("Cerrar"));
    m_resultCode = ResultClosed;
    // Cleared before selectPage, which may set it for the UpdateReady page; the other way round
    // the owner would be lost.
    updateOwner = nullptr;

    browsers[0].label = "Firefox";
    browsers[0].programNames = QStringList { QStringLiteral("firefox"), QStringLiteral("firefox-esr"),
                                             QStringLiteral("firefox-bin") };
    browsers[1].label = "Chrome";
    browsers[1].programNames = QStringList { QStringLiteral("chrome"), QStringLiteral("chromium"),
                                             QStringLiteral("google-chrome") };

    selectPage();
    connectButtons();
    fitToPage();

    setMoveCursor(this, true);
    // A wait cursor that the caller set before opening the message must not
    // stay over it.
    QApplication::restoreOverrideCursor();
}

void MessageWindow::selectPage()
{
    QString name = pageName(m_type);
    if (name.isEmpty()) {
        AppLog::instance()->system()->warn(QStringLiteral("No message page of type %1").arg(int(m_type)));
        // A type without a page borrows the platform error's, but m_type keeps its value, so none
        // of the type-specific steps apply to it.
        name = pageName(ErrorPlatform);
    }
    QWidget* page = ui->stackedWidget->findChild<QWidget*>(name);
    ui->stackedWidget->setCurrentWidget(page);
    // Only the shown page sizes the dialog.
    for (int i = 0; i < ui->stackedWidget->count(); ++i) {
        QWidget* other = ui->stackedWidget->widget(i);
        if (other != page)
            other->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

    switch (m_type) {
    case ErrorInitSessionCorporate:
        // This message cannot be dismissed without ending the program.
        disconnect(closeButton, &QPushButton::clicked, this, &QWidget::close);
        connect(closeButton, &QPushButton::clicked, this, &MessageWindow::closeZelto);
        break;
    case NewPasswordSent:
        // Callers' texts are shown as they are, never as markup.
        ui->labelTitleNewPasswordSent->setTextFormat(Qt::PlainText);
        ui->labelTextNewPasswordSent->setTextFormat(Qt::PlainText);
        // An empty title or text leaves the form's own wording in place.
        if (!title.isEmpty())
            ui->labelTitleNewPasswordSent->setText(title);
        if (!text.isEmpty())
            ui->labelTextNewPasswordSent->setText(text);
        break;
    case UpdateReady:
        // Null when there is no parent or the parent is not an UpdateOwner; the page's two update
        // buttons then just close the window.
        updateOwner = dynamic_cast<UpdateOwner*>(parentWidget());
        break;
    default:
        break;
    }
    // No caller passes the address that was not reached.
    ui->labelEmail->hide();
    // Task bars show the window's title: the page's own says what it is.
    const QList<QLabel*> headings =
        page ? page->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^labelTitle"))) : QList<QLabel*>();
    // value(0) yields null for an empty list, so a page without a title label leaves the window
    // title alone. A heading with markup is reduced to its plain text, and simplified() turns line
    // breaks into single spaces.
    if (const QLabel* heading = headings.value(0)) {
        const QString shown = heading->textFormat() == Qt::PlainText
                                  ? heading->text()
                                  : QTextDocumentFragment::fromHtml(heading->text()).toPlainText();
        setWindowTitle(shown.simplified());
    }
}

// Connects the buttons of all pages at once, since just those on the current page can be clicked.
// Buttons tied straight to close leave the code at ResultClosed; the others go through slots of
// their own.
void MessageWindow::connectButtons()
{
    connect(ui->pushButtonCreateAccountLink, &QPushButton::clicked, this,
            &MessageWindow::slotErrorInitSessionCreateAccount);
    connect(ui->pushButtonRememberPasswordLink, &QPushButton::clicked, this,
            &MessageWindow::slotErrorInitSessionRememberPassword);
    connect(ui->pushButtonCancelInitSession, &QPushButton::clicked, this, &MessageWindow::slotErrorInitSessionReturn);
    for (QPushButton* back : { ui->pushButtonBackSendingPwd, ui->pushButtonBackConnexion, ui->pushButtonBackPlatform,
                               ui->pushButtonBackUserDoesNotExist, ui->pushButtonBackUserNotLogged,
                               ui->pushButtonAccept, ui->pushButtonCancelRestartBrowser })
        connect(back, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->pushButtonCloseZelto, &QPushButton::clicked, this, &MessageWindow::closeZelto);
    connect(ui->pushButtonRestartZelto, &QPushButton::clicked, this, &MessageWindow::slotUpdateReadyRestartZelto);
    connect(ui->pushButtonLater, &QPushButton::clicked, this, &MessageWindow::slotUpdateReadyLater);
    for (QPushButton* cancel : { ui->pushButtonCancelFailedAuth1, ui->pushButtonCancelFailedAuth2 })
        connect(cancel, &QPushButton::clicked, this, &MessageWindow::slotErrorCancelFailureToAuthUser);
    for (QPushButton* create : { ui->pushButtonCreateAccountFailedAuth1, ui->pushButtonCreateAccountFailedAuth2 })
        connect(create, &QPushButton::clicked, this, &MessageWindow::slotCreateNewAccount);
    connect(ui->pushButtonRestartBrowsers, &QPushButton::clicked, this, &MessageWindow::slotRestartBrowsers);
}

// Does nothing for other page types. The field is created on the first call and reused later, so a
// second address replaces the first. The frame owns it as its Qt parent, which is why the
// destructor does not delete it.
void MessageWindow::setAddress(const QString& address)
{
    if (m_type != NewPasswordSent)
        return;
    if (!addressField) {
        addressField = new QLineEdit(ui->frameNewPasswordSent);
        addressField->setObjectName(QStringLiteral("lineEditAddress"));
        addressField->setReadOnly(true);
        addressField->setStyleSheet(QStringLiteral("font-size: 12px;"));
        auto* column = qobject_cast<QBoxLayout*>(ui->frameNewPasswordSent->layout());
        // Places the field right under the text: a label at index 1 of the column gives position
        // 2.
        const int below = column ? column->indexOf(ui->labelTextNewPasswordSent) + 1 : 0;
        if (column)
            column->insertWidget(below, addressField);
    }
    addressField->setText(address);
    // Moving the cursor drops a selection, so selectAll has to follow it.
    addressField->setCursorPosition(0);
    addressField->selectAll();
    addressField->setFocus();
    // The page has grown by the field, so the fixed size must be worked out again.
    fitToPage();
}

// setFixedSize makes the minimum width equal to w, so a repeated call from setAddress keeps the
// same width.
void MessageWindow::fitToPage()
{
    // The form fixes the width; the page's content sets the height within
    // the form's limits, and two pages keep a height of their own.
    const int w = minimumWidth();
    int h = 0;
    if (m_type == NewPasswordSent) {
        h = NewPasswordSentHeight;
        // A field 24 pixels high gives 180 + 24 + 6 = 210.
        if (addressField)
            h += addressField->sizeHint().height() + 6;
    } else if (m_type == UpdateReady) {
        h = UpdateReadyHeight;
    } else {
        QWidget* page = ui->stackedWidget->currentWidget();
        const QMargins margins = layout()->contentsMargins();
        const int pageWidth = w - margins.left() - margins.right();
        // Wrapped labels make the height depend on the width, so the page is asked about the width
        // left between the margins. A result of -1 marks a page that has no such dependence, and
        // its size hint is used.
        int pageHeight = page->hasHeightForWidth() ? page->heightForWidth(pageWidth) : -1;
        if (pageHeight < 0)
            pageHeight = page->sizeHint().height();
        // With limits of 150 and 400, a page of 90 with margins of 10 above and below comes to 110
        // and is raised to 150.
        h = qBound(minimumHeight(), pageHeight + margins.top() + margins.bottom(), maximumHeight());
    }
    adjustSize();
    setFixedSize(w, h);
}

// Clears the code that an earlier exec() of the same window may have left, except during a browser
// restart.
void MessageWindow::showEvent(QShowEvent* event)
{
    // Each showing reports its own outcome.
    if (!checkingBrowsers)
        m_resultCode = ResultClosed;
    PopUpShapedwindow::showEvent(event);
}

void MessageWindow::changeEvent(QEvent* event)
{
    // The address is there to be copied: whenever the message becomes the
    // active window, Ctrl+C copies all of it, whatever took the focus or
    // the selection on the way.
    PopUpShapedwindow::changeEvent(event);
    // The event comes both when the window gains activation and when it loses it, hence the
    // isActiveWindow test.
    if (event->type() == QEvent::ActivationChange && addressField && isActiveWindow()) {
        addressField->setFocus(Qt::ActiveWindowFocusReason);
        addressField->selectAll();
    }
}

void MessageWindow::reject()
{
    if (checkingBrowsers)
        return;
    if (m_type == ErrorInitSessionCorporate) {
        // The base class's reject is skipped here, so the message is not simply dismissed; what
        // happens next is up to closeZelto.
        closeZelto();
        return;
    }
    PopUpShapedwindow::reject();
}

// Looks for the slot by name in the parent's meta-object, so this class need not know the main
// window's type; renaming slotMenuCloseZelto() there would silently lead to the quit below. The
// direct connection runs the slot before this method returns.
void MessageWindow::closeZelto()
{
    QWidget* owner = parentWidget();
    if (owner && owner->metaObject()->indexOfSlot("slotMenuCloseZelto()") >= 0) {
        QMetaObject::invokeMethod(owner, "slotMenuCloseZelto", Qt::DirectConnection);
        return;
    }
    // Without the main window there is nothing to go back to.
    AppLog::instance()->system()->warn("No main window to close; the application quits");
    QCoreApplication::quit();
}

void MessageWindow::slotErrorInitSessionCreateAccount()
{
    // Set before close(), so the code is in place by the time exec() returns.
    m_resultCode = ResultCreateAccount;
    close();
}

void MessageWindow::slotErrorInitSessionRememberPassword()
{
    m_resultCode = ResultRememberPassword;
    close();
}

void MessageWindow::slotErrorInitSessionReturn()
{
    m_resultCode = ResultClosed;
    close();
}

void MessageWindow::slotCreateNewAccount()
{
    // The same code as the link on the log-in error page, so a caller can treat both pages alike.
    m_resultCode = ResultCreateAccount;
    close();
}

void MessageWindow::slotErrorCancelFailureToAuthUser()
{
    m_resultCode = ResultClosed;
    close();
}

void MessageWindow::slotUpdateReadyRestartZelto()
{
    // The owner is told before the dialog closes; without an owner just the closing remains.
    if (updateOwner)
        updateOwner->restartForUpdate();
    close();
}

void MessageWindow::slotUpdateReadyLater()
{
    if (updateOwner)
        updateOwner->acceptUpdateLater();
    close();
}

// The dialog lives on the stack, so it is destroyed on return, and its result code is dropped.
void execMessageWindow(const QString& title, const QString& text, QWidget* parent)
{
    MessageWindow message(MessageWindow::NewPasswordSent, title, text, parent, Qt::WindowFlags());
    message.exec();
}
