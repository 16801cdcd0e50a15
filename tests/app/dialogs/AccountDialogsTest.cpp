/*
 * Drives the account and change-password dialogs against a test web service, and checks both what
 * the fields show and which SOAP calls reach the server. The tests log in before they open a
 * dialog, reach its widgets by object name and run the event loop until the dialog is enabled
 * again or closes. The dialogs wait disabled while a request is out. Input that fails a check is
 * marked inside its own field and sends nothing, while a failed request is told in a message
 * window, whose type MessageCloser records.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "LibraryDialogsSupport.h"
#include "dialogs/ChangePasswordWindow.h"
#include "dialogs/GlobalText.h"
#include "dialogs/MyAccountWindow.h"

namespace {

// Adds widget lookup, clicks and focus to the library fixture, which supplies the login, the
// server and the recorded calls.
class AccountDialogsTest : public LibraryDialogsTest
{
protected:
    // The names are the widgets' object names, so renaming one in a dialog needs the same change
    // here. A field that is not found is reported by its name.
    static QLineEdit* field(QWidget& dialog, const char* name)
    {
        QLineEdit* widget = dialog.findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // click() does nothing on a disabled button, so the dialog has to be enabled again before its
    // save button is clicked.
    static void click(QWidget& dialog, const char* name) { dialog.findChild<QPushButton*>(QLatin1String(name))->click(); }

    // The event is sent by hand, so the dialog's reaction to focus can be tested without showing
    // or activating a window.
    static void focus(QLineEdit* edit)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &in);
    }

    // Runs the account dialog until it has its data.
    static bool loaded(MyAccountWindow& dialog)
    {
        return waitUntil([&] { return dialog.isEnabled(); }, 30000);
    }
};

const QString kPassword = QStringLiteral("secreto");

} // namespace

TEST_F(AccountDialogsTest, TheAccountDialogShowsTheServicesRecord)
{
    ASSERT_TRUE(logIn());
    MyAccountWindow dialog;
    // The dialog is disabled and its date hidden from construction until the getInfo answer is in.
    EXPECT_FALSE(dialog.isEnabled());
    EXPECT_TRUE(dialog.findChild<QLabel*>("labelBasicUserDate")->isHidden());
    ASSERT_TRUE(loaded(dialog));
    EXPECT_EQ(soapCalls("getInfo").size(), 1);
    // Before any save the service names the account after its address.
    EXPECT_EQ(field(dialog, "lineEditName")->text(), QString("ana"));
    EXPECT_EQ(field(dialog, "lineEditEmail")->text(), QString("ana@example.org"));
    EXPECT_TRUE(field(dialog, "lineEditEmail")->isReadOnly());
    EXPECT_EQ(field(dialog, "lineEditBirthYear")->text(), QString("1985"));
    // The date cut to its first ten characters.
    EXPECT_EQ(dialog.findChild<QLabel*>("labelBasicUserDate")->text(), QString("2013-05-17."));
    EXPECT_FALSE(dialog.findChild<QLabel*>("labelBasicUserDate")->isHidden());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("checkBoxOfertas")->isChecked());
}

TEST_F(AccountDialogsTest, BirthYearsAreCheckedBeforeAnythingIsSent)
{
    ASSERT_TRUE(logIn());
    struct Row {
        const char* typed;
        bool sent;
        const char* year;  // as sent
    };
    // 1901 and 2049 are accepted, and 1900 and 2050, just outside them, are refused. An empty
    // field is accepted and goes out as 0, but a typed "0" is an error.
    const Row rows[] = {
        {"1901", true, "1901"}, {"2049", true, "2049"}, {"", true, "0"},
        {"1900", false, nullptr}, {"2050", false, nullptr}, {"0", false, nullptr}, {"abcd", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // Without this the calls counted below would include the saves of earlier rows.
        server.clearRequests();
        MyAccountWindow dialog;
        ASSERT_TRUE(loaded(dialog));
        QLineEdit* year = field(dialog, "lineEditBirthYear");
        year->setText(QString::fromLatin1(row.typed));
        // The spaces around the name must be gone when it is sent: the body is searched for the
        // bare name right between two tags.
        field(dialog, "lineEditName")->setText(QStringLiteral("  Ana María  "));
        dialog.findChild<QCheckBox*>("checkBoxOfertas")->setChecked(true);
        if (row.sent) {
            EXPECT_TRUE(dialogtest::execWith(dialog, [&] { click(dialog, "pushButtonSave"); }));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            const QList<RecordedRequest> saves = soapCalls("saveInfo");
            ASSERT_EQ(saves.size(), 1);
            const QString body = QString::fromUtf8(saves.first().body);
            // The value is searched with the tag ends around it, as in >1901<, so that the same
            // digits inside a longer value do not match.
            EXPECT_TRUE(body.contains(QStringLiteral(">%1<").arg(QLatin1String(row.year)))) << body.toStdString();
            EXPECT_TRUE(body.contains(QStringLiteral(">Ana María<"))) << body.toStdString();
            EXPECT_FALSE(dialog.isYearErrorShown());
        } else {
            click(dialog, "pushButtonSave");
            EXPECT_TRUE(dialog.isYearErrorShown());
            // The message takes the place of the typed year, which is not kept.
            EXPECT_EQ(year->text(), QString("El año no es correcto"));
            EXPECT_EQ(year->alignment(), Qt::AlignRight | Qt::AlignBottom);
            // Again, with the error still shown: nothing is sent.
            click(dialog, "pushButtonSave");
            EXPECT_EQ(year->text(), QString("El año no es correcto"));
            // The condition never holds, so this waits out the 100 ms and gives a request sent by
            // mistake the time to arrive.
            waitUntil([] { return false; }, 100);
            EXPECT_TRUE(soapCalls("saveInfo").isEmpty());
            EXPECT_TRUE(dialog.isEnabled());
            // Focused, the field is empty and takes four digits again.
            focus(year);
            EXPECT_FALSE(dialog.isYearErrorShown());
            EXPECT_TRUE(year->text().isEmpty());
            // The message has 21 characters and a line edit cuts its text at the limit, so the
            // limit of four cannot hold while the message shows and has to be back afterwards.
            EXPECT_EQ(year->maxLength(), 4);
            EXPECT_TRUE(year->styleSheet().isEmpty());
        }
    }
}

TEST_F(AccountDialogsTest, ALoadFailureIsToldAndClosesTheDialog)
{
    ASSERT_TRUE(logIn());
    struct Row {
        bool serverDown;
        int message;
    };
    // An error code from the service gives ErrorPlatform, and no answer at all gives
    // ErrorConnexion. The row that stops the server comes last, because nothing here starts it
    // again.
    for (const Row& row : {Row{false, MessageWindow::ErrorPlatform}, Row{true, MessageWindow::ErrorConnexion}}) {
        SCOPED_TRACE(row.serverDown);
        if (row.serverDown)
            server.stop();
        else
            webService->setOutputCode(QStringLiteral("getInfo"), -1);
        dialogtest::MessageCloser closer;
        MyAccountWindow dialog;
        // Nothing is clicked: the dialog has to close by itself once the failure is told.
        EXPECT_TRUE(dialogtest::execWith(dialog, [] {}, 30000));
        EXPECT_EQ(closer.types, QList<int>{row.message});
        EXPECT_TRUE(field(dialog, "lineEditName")->text().isEmpty());
    }
}

TEST_F(AccountDialogsTest, AFailedSaveIsToldAndKeepsTheEdits)
{
    ASSERT_TRUE(logIn());
    // Only saveInfo is made to fail, so the dialog still loads its data.
    webService->setOutputCode(QStringLiteral("saveInfo"), -1);
    dialogtest::MessageCloser closer;
    MyAccountWindow dialog;
    ASSERT_TRUE(loaded(dialog));
    dialog.show();
    field(dialog, "lineEditName")->setText(QStringLiteral("Ana Nueva"));
    click(dialog, "pushButtonSave");
    EXPECT_FALSE(dialog.isEnabled());
    // Waits for both: the message shows that the failure was told, and the enabled dialog that the
    // user can try again.
    ASSERT_TRUE(waitUntil([&] { return !closer.types.isEmpty() && dialog.isEnabled(); }, 30000));
    EXPECT_EQ(closer.types, QList<int>{MessageWindow::ErrorPlatform});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(field(dialog, "lineEditName")->text(), QString("Ana Nueva"));

    // Accepted on the next try: the dialog closes.
    webService->clearOutputCodes();
    EXPECT_TRUE(dialogtest::execWith(dialog, [&] { click(dialog, "pushButtonSave"); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AccountDialogsTest, PasswordChecksShowInsideTheFields)
{
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), kPassword));
    // The texts are fetched by number: 3 for an empty field, 48 for one too short, 50 for a wrong
    // old password and 44 for a repeat that differs.
    const QString missing = globalText(3), shortText = globalText(48), wrong = globalText(50), differ = globalText(44);
    struct Row {
        const char* oldPassword;
        const char* newPassword;
        const char* repeat;
        QString oldShows, newShows, repeatShows;  // empty: no error
    };
    // "nuev1" with five characters is too short and "nueva1" with six passes. Length is checked
    // before the comparisons, so "secre" shows as short, not wrong, and "nue" as short, not
    // different. Spaces around the old password are dropped, so " secreto " is right and just the
    // repeat is marked.
    const Row rows[] = {
        {"", "", "", missing, missing, missing},
        {"secre", "nueva1", "nueva1", shortText, {}, {}},
        {"secreta", "nueva1", "nueva1", wrong, {}, {}},
        {"secreto", "nuev1", "", {}, shortText, missing},
        {"secreto", "nueva1", "nueva2", {}, {}, differ},
        {"secreto", "nueva1", "nue", {}, {}, shortText},
        {" secreto ", "abcdef", "abcdeg", {}, {}, differ},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.oldPassword) + "/" + row.newPassword + "/" + row.repeat);
        server.clearRequests();
        ChangePasswordWindow dialog;
        EXPECT_EQ(dialog.findChild<QLabel*>("labelHeader")->text(), QString("Cambiar contraseña"));
        QLineEdit* fields[] = {field(dialog, "lineEditOldPwd"), field(dialog, "lineEditNewPwd"),
                               field(dialog, "lineEditNewPwdRepeat")};
        fields[0]->setText(QString::fromLatin1(row.oldPassword));
        fields[1]->setText(QString::fromLatin1(row.newPassword));
        fields[2]->setText(QString::fromLatin1(row.repeat));
        click(dialog, "pushButtonSave");
        const QString expected[] = {row.oldShows, row.newShows, row.repeatShows};
        for (int i = 0; i < 3; ++i) {
            // A field without an error keeps its text hidden, while a message has to be readable
            // and so needs the Normal echo mode.
            if (expected[i].isEmpty()) {
                EXPECT_EQ(fields[i]->echoMode(), QLineEdit::Password) << i;
            } else {
                EXPECT_EQ(fields[i]->echoMode(), QLineEdit::Normal) << i;
                EXPECT_EQ(fields[i]->text(), expected[i]) << i;
                EXPECT_EQ(fields[i]->alignment(), Qt::AlignRight | Qt::AlignBottom) << i;
            }
        }
        waitUntil([] { return false; }, 50);
        EXPECT_TRUE(soapCalls("changePassword").isEmpty());
        EXPECT_TRUE(dialog.isEnabled());
    }
}

// The keyboard goes to the first field marked, where the mark stays to be
// read until the user types there; the key typed is the field's first.
TEST_F(AccountDialogsTest, TheKeyboardGoesToTheFirstMarkedField)
{
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), kPassword));
    // The second row marks two fields, and the keyboard has to go to the earlier one.
    const struct {
        const char* oldPassword;
        const char* newPassword;
        const char* repeat;
        int marked;  // the first field marked
    } rows[] = {
        {"secreta", "nueva1", "nueva1", 0},
        {"secreto", "nuev1", "", 1},
        {"secreto", "nueva1", "nueva2", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.marked);
        ChangePasswordWindow dialog;
        dialog.show();
        dialog.activateWindow();
        // A widget has keyboard focus only in the active window, so the focus checks below depend
        // on this wait.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
        QLineEdit* fields[] = {field(dialog, "lineEditOldPwd"), field(dialog, "lineEditNewPwd"),
                               field(dialog, "lineEditNewPwdRepeat")};
        fields[0]->setText(QString::fromLatin1(row.oldPassword));
        fields[1]->setText(QString::fromLatin1(row.newPassword));
        fields[2]->setText(QString::fromLatin1(row.repeat));
        // Typed in the last field, then saved.
        fields[2]->setFocus(Qt::MouseFocusReason);
        // In the first two rows the save has to move the focus away from here. In the third the
        // marked field already has it, and its mark must show all the same.
        ASSERT_TRUE(waitUntil([&] { return fields[2]->hasFocus(); }));
        click(dialog, "pushButtonSave");
        QLineEdit* marked = fields[row.marked];
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == marked; }));
        EXPECT_EQ(marked->echoMode(), QLineEdit::Normal);
        EXPECT_FALSE(marked->styleSheet().isEmpty());
        // The first key has to remove the message and hide the text again before the letter goes
        // in, or the letter would join the message.
        QTest::keyClicks(marked, "x");
        EXPECT_EQ(marked->echoMode(), QLineEdit::Password);
        EXPECT_EQ(marked->text(), QStringLiteral("x"));
    }
}

TEST_F(AccountDialogsTest, FieldsShowingAMessageReadAsEmptyAndClearOnFocus)
{
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), kPassword));
    ChangePasswordWindow dialog;
    QLineEdit* newPassword = field(dialog, "lineEditNewPwd");
    QLineEdit* repeat = field(dialog, "lineEditNewPwdRepeat");
    field(dialog, "lineEditOldPwd")->setText(kPassword);
    newPassword->setText(QStringLiteral("abc"));
    repeat->setText(QStringLiteral("abc"));
    click(dialog, "pushButtonSave");
    // The two entries match, but three characters are too few, so both fields are marked as short.
    EXPECT_EQ(newPassword->text(), globalText(48));
    EXPECT_EQ(repeat->text(), globalText(48));
    // Saved again: the messages count as empty fields.
    click(dialog, "pushButtonSave");
    // The text changes from too short to missing, which shows that the message itself was not
    // measured as a password.
    EXPECT_EQ(newPassword->text(), globalText(3));
    EXPECT_EQ(repeat->text(), globalText(3));
    focus(newPassword);
    EXPECT_TRUE(newPassword->text().isEmpty());
    EXPECT_EQ(newPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(newPassword->styleSheet().isEmpty());
    // Focus clears one field only: the repeat still shows its message.
    EXPECT_EQ(repeat->echoMode(), QLineEdit::Normal);
}

TEST_F(AccountDialogsTest, AnAcceptedChangeBecomesTheRememberedPassword)
{
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), kPassword));
    // The remembered password starts as the old one, so the checks below show that the accepted
    // change replaced it.
    Settings::instance()->setPassword(kPassword);
    dialogtest::MessageCloser closer;
    ChangePasswordWindow dialog;
    field(dialog, "lineEditOldPwd")->setText(kPassword);
    // The spaces are dropped before the comparison, so this matches the repeat, and the trimmed
    // text is what gets remembered.
    field(dialog, "lineEditNewPwd")->setText(QStringLiteral(" Nueva-Clave-77 "));
    field(dialog, "lineEditNewPwdRepeat")->setText(QStringLiteral("Nueva-Clave-77"));
    EXPECT_TRUE(dialogtest::execWith(dialog, [&] { click(dialog, "pushButtonSave"); }));
    EXPECT_EQ(closer.types, QList<int>{MessageWindow::NewPasswordSent});
    ASSERT_EQ(soapCalls("changePassword").size(), 1);
    EXPECT_EQ(Settings::instance()->password(), QString("Nueva-Clave-77"));
    // After a reload the new password has to come from what was stored, not from memory.
    reloadSettings();
    EXPECT_EQ(Settings::instance()->password(), QString("Nueva-Clave-77"));
    // Never in clear: not in the log, not in the stored file.
    EXPECT_FALSE(logText().contains("Nueva-Clave-77"));
    QFile stored(settingsPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("Nueva-Clave-77"));
    // The body of the last request must not hold the password as typed either.
    EXPECT_FALSE(server.requests().last().body.contains("Nueva-Clave-77"));
}

TEST_F(AccountDialogsTest, ARefusedChangeIsToldAndTheDialogStaysOpen)
{
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), kPassword));
    Settings::instance()->setPassword(kPassword);
    webService->setOutputCode(QStringLiteral("changePassword"), -1);
    dialogtest::MessageCloser closer;
    ChangePasswordWindow dialog;
    field(dialog, "lineEditOldPwd")->setText(kPassword);
    field(dialog, "lineEditNewPwd")->setText(QStringLiteral("otra-clave"));
    field(dialog, "lineEditNewPwdRepeat")->setText(QStringLiteral("otra-clave"));
    dialog.show();
    click(dialog, "pushButtonSave");
    EXPECT_FALSE(dialog.isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !closer.types.isEmpty() && dialog.isEnabled(); }, 30000));
    // The same code -1 that gives ErrorPlatform in the account dialog is told as ErrorConnexion
    // here.
    EXPECT_EQ(closer.types, QList<int>{MessageWindow::ErrorConnexion});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(field(dialog, "lineEditNewPwd")->text(), QString("otra-clave"));
    // The remembered password may change only once the service accepts, or it would no longer
    // match the account.
    EXPECT_EQ(Settings::instance()->password(), kPassword);
}

TEST_F(AccountDialogsTest, AnAccountWithoutPasswordSetsOne)
{
    // An account that logs in with the default password counts as having none, which changes the
    // header and locks the old password field.
    const QString defaultPassword = Settings::instance()->defaultAccountPassword();
    ASSERT_TRUE(logIn(QStringLiteral("ana@example.org"), defaultPassword));
    ChangePasswordWindow dialog;
    EXPECT_EQ(dialog.findChild<QLabel*>("labelHeader")->text(), QString("Establecer contraseña"));
    QLineEdit* old = field(dialog, "lineEditOldPwd");
    EXPECT_FALSE(old->isEnabled());
    EXPECT_EQ(old->echoMode(), QLineEdit::Password);
    // displayText() is the text as painted, with mask characters in Password mode, so the default
    // password must not be readable there.
    EXPECT_NE(old->displayText(), defaultPassword);
    field(dialog, "lineEditNewPwd")->setText(QStringLiteral("primera-clave"));
    field(dialog, "lineEditNewPwdRepeat")->setText(QStringLiteral("primera-clave"));
    dialogtest::MessageCloser closer;
    // No old password is typed: the two new fields are enough for the change to be sent.
    EXPECT_TRUE(dialogtest::execWith(dialog, [&] { click(dialog, "pushButtonSave"); }));
    EXPECT_EQ(soapCalls("changePassword").size(), 1);
    EXPECT_FALSE(logText().contains(defaultPassword));
}
