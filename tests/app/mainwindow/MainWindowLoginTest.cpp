// The log-in road of the main window, offscreen: the account pages of the
// form, log-ins from the page and with the stored account (offline over the
// sample dictionary, online through the client), the answers and their
// messages, the error marks, the account pages, log-out, connectivity and
// the panels of the search page.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>

#include "HttpExchange.h"
#include "LookupStandIn.h"
#include "LoopbackHttpServer.h"
#include "PageStandIn.h"
#include "PrivateHome.h"
#include "StyleSheetStandIn.h"
#include "WebServiceStandIn.h"
#include "LanguageKeeper.h"
#include "LoggedEvents.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "dialogs/ChangePasswordWindow.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QCustomMainMenu.h"
#include "offline/ManagerOffline.h"
#include "services/Analytics.h"

namespace {

const QString kUser = QStringLiteral("lector@example.org");

// Answers every message window that opens, noting its type: with a close
// unless a test gives another answer.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* message = qobject_cast<MessageWindow*>(QApplication::activeModalWidget())) {
                types << message->messageType();
                if (answer)
                    answer(message);
                else
                    message->done(QDialog::Rejected);  // reject() of the corporate error quits the program
            }
        });
        timer.start();
    }
    QList<int> types;
    std::function<void(MessageWindow*)> answer;

private:
    QTimer timer;
};

class MainWindowLogin : public ::testing::Test
{
protected:
    // The look-up tabs opened after the service stopped, before the second
    // word's search or after it.
    void tabsAfterTheServiceStopped(bool beforeTheSecondWord);

    static void SetUpTestSuite()
    {
        static QTemporaryDir home;
        dataFolder = enterPrivateHome(home);
        // The analytics events are read back from the log.
        AppLog::instance()->init(dataFolder);
    }
    // The log is the suite's own: the next suite opens its own.
    static void TearDownTestSuite() { AppLog::instance()->shutdown(); }

    void SetUp() override
    {
        // Online requests go to the stand-in services on 127.0.0.1.
        webService = std::make_shared<WebServiceStandIn>();
        server.addService(webService);
        server.addService(std::make_shared<StyleSheetStandIn>());
        server.addService(std::make_shared<PageStandIn>());
        ASSERT_TRUE(server.start());
        TestingSettings* testing = TestingSettings::instance();
        testing->setServerUrl(server.hostAndPort());
        testing->setServerScheme(QStringLiteral("http"));
        // Long: a busy machine must not resend a request.
        testing->setTimeoutMsecs(60000);
        qputenv("ZELTO_FORCE_ONLINE", "0");
        Settings* settings = Settings::instance();
        settings->setAutoLogin(true);
        settings->setUsername(QString());
        settings->setPassword(QString());
        settings->setNoPasswordLoginUsername(QString());
        settings->setHidePasswordLoginNoPassword(false);
        settings->setOffline(false);
        ServerInterface::instance()->setLoginInProcess(false);
        window = new MainWindow(nullptr);
        window->show();
    }
    void TearDown() override
    {
        delete window;
        // What the client still sends, or answers itself, ends here, against
        // the stopped services, rather than answering the next test's log-in.
        server.stop();
        ServerInterface* client = ServerInterface::instance();
        EXPECT_TRUE(QTest::qWaitFor([client] {
            return !client->isSending() && !client->awaitsAnswers() && client->coversInFlight() == 0;
        }, 30000));
        client->setLoginInProcess(false);
        TestingSettings::instance()->setServerUrl(TestingSettings::defaultServerUrl());
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    template <typename T = QWidget> T* find(const char* name) const
    {
        T* object = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    QLineEdit* email() const { return find<QLineEdit>("lineEditLoginEmail"); }
    QLineEdit* password() const { return find<QLineEdit>("lineEditLoginPassword"); }
    // The frame's maximise button, known by its tool tip in either state.
    QPushButton* maximiseButton() const
    {
        for (QPushButton* button : window->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->toolTip() == QString("Maximizar") || button->toolTip() == QString("Minimizar tamaño"))
                return button;
        }
        return nullptr;
    }
    int page() const { return find<QStackedWidget>("stackedWidget")->currentIndex(); }

    // Types into the log-in form as a person does and presses Return.
    void typeLogin(const QString& user, const QString& secret)
    {
        email()->setFocus();
        email()->clear();
        QTest::keyClicks(email(), user);
        QTest::keyClick(email(), Qt::Key_Tab);
        password()->clear();
        QTest::keyClicks(password(), secret);
        QTest::keyClick(password(), Qt::Key_Return);
    }

    // The analytics event names logged after the log had `from` bytes.
    static QStringList eventsSince(qint64 from) { return eventsLoggedSince(dataFolder + "/zelto.log", from); }
    static qint64 eventCount() { return QFileInfo(dataFolder + "/zelto.log").size(); }

    static ServerInterface::ControlData answer(int opCode, int errCode)
    {
        ServerInterface::ControlData data(opCode);
        data.errCode = errCode;
        return data;
    }

    // The service cannot be reached: every connection is closed unanswered.
    void makeServiceUnreachable()
    {
        Behaviour close;
        close.action = Behaviour::Close;
        server.setDefaultBehaviour(close);
    }

    QList<RecordedRequest> requestsTo(const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests()) {
            if (request.path == path)
                found << request;
        }
        return found;
    }
    QList<RecordedRequest> soapCalls(const QString& method) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests()) {
            if (request.soapMethod == method)
                found << request;
        }
        return found;
    }

    static QString dataFolder;
    LoopbackHttpServer server;
    std::shared_ptr<WebServiceStandIn> webService;
    MainWindow* window = nullptr;
};

QString MainWindowLogin::dataFolder;

TEST_F(MainWindowLogin, AccountPagesOfTheForm)
{
    // Both layouts of a page share the grid's first cell: logo and content.
    for (const char* grid : { "gridLayout", "gridLayout1", "gridLayout2", "gridLayout3", "gridLayout4" }) {
        SCOPED_TRACE(grid);
        auto* layout = find<QGridLayout>(grid);
        ASSERT_EQ(layout->count(), 2);
        for (int i = 0; i < 2; ++i) {
            int row, column, rowSpan, columnSpan;
            layout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(QList<int>({ row, column, rowSpan, columnSpan }), QList<int>({ 0, 0, 1, 1 }));
        }
    }
    const struct { const char* name; const char* className; } objects[] = {
        { "frame_2", "QFrame" }, { "pushButtonAccountValidated", "QPushButton" },
        { "lineEditLoginEmail", "QCustomLineEdit" }, { "lineEditLoginPassword", "QCustomLineEdit" },
        { "lineEditCreateAccountS1Email", "QCustomLineEdit" }, { "lineEditRememberPasswordEmail", "QCustomLineEdit" },
        { "lineEditNonActivatedAccountEmail", "QCustomLineEdit" }, { "checkBoxLoginAutoLogin", "QCheckBox" },
        { "comboBoxUpdateSettingsTranslate3", "QComboBox" }, { "radioButtonWelcomeNotHaveAccount", "QRadioButton" },
        { "labelImageTopIcon1", "QLabel" }, { "label_logo_zelto_6", "QPushButton" },
        { "verticalLayout_Header1", "QHBoxLayout" }, { "horizontalLayout_Header2", "QVBoxLayout" },
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.name);
        QObject* object = window->findChild<QObject*>(o.name);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->metaObject()->className(), o.className);
    }
    // The stored choice (on by default) fills the box.
    EXPECT_TRUE(find<QCheckBox>("checkBoxLoginAutoLogin")->isChecked());
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(find<QRadioButton>("radioButtonWelcomeNotHaveAccount")->isChecked());
    EXPECT_FALSE(find<QLabel>("labelImageTopIcon1")->pixmap(Qt::ReturnByValue).isNull());

    // The boxes keep their width however wide the window is.
    window->resize(1200, 700);
    for (int index : { 1, 2, 8 }) {
        find<QStackedWidget>("stackedWidget")->setCurrentIndex(index);
        QApplication::processEvents();
    }
    EXPECT_EQ(find<QFrame>("frame_LoginAccount")->width(), 410);
    EXPECT_EQ(find<QFrame>("frame_CreateAccountS1")->width(), 410);
    EXPECT_GE(find<QFrame>("frameNonActivatedAccount")->width(), 455);
    EXPECT_LE(find<QFrame>("frameNonActivatedAccount")->width(), 640);
    const int logoX = find<QPushButton>("label_logo_zelto_1")->mapTo(window, QPoint()).x();
    EXPECT_LT(logoX, 40);

    // Tab order of the log-in page.
    const char* chain[] = { "lineEditLoginEmail", "lineEditLoginPassword", "checkBoxLoginAutoLogin",
                            "pushButtonLoginLogin", "pushButtonLoginNotRegistered", "pushButtonLoginForgotPassword" };
    for (int i = 0; i + 1 < 6; ++i)
    {
        // The next widget that Tab can reach.
        QWidget* next = find(chain[i])->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next ? next->objectName() : QString(), QString(chain[i + 1])) << chain[i];
    }
}

// The keys walk the log-in page as a keyboard user does, Tab forwards and
// Shift+Tab back, and reach the automatic log-in box, which the space bar
// changes.
TEST_F(MainWindowLogin, TabWalksEveryControlOfTheLogInPageInOrder)
{
    // The program's application object makes this connection; the tests'
    // plain one does not.
    QObject::connect(qApp, &QApplication::focusChanged, window, &MainWindow::slotFocusChanged);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QStringList order = { "lineEditLoginEmail", "lineEditLoginPassword", "checkBoxLoginAutoLogin",
                                "pushButtonLoginLogin", "pushButtonLoginNotRegistered",
                                "pushButtonLoginForgotPassword" };
    auto walk = [&](const char* from, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* start = find(from);
        start->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == start; }, 30000));
        QStringList stops = { start->objectName() };
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            stops << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("(none)"));
        }
        return stops;
    };
    EXPECT_EQ(walk("lineEditLoginEmail", Qt::Key_Tab, Qt::NoModifier), order);
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walk("pushButtonLoginForgotPassword", Qt::Key_Backtab, Qt::ShiftModifier), back);

    auto* box = find<QCheckBox>("checkBoxLoginAutoLogin");
    password()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == password(); }, 30000));
    QTest::keyClick(password(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box);
    const bool before = box->isChecked();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_NE(box->isChecked(), before);
}

TEST_F(MainWindowLogin, ReturnAnywhereOnTheLogInPageLogsIn)
{
    // Where the keyboard is when Return comes, reached as a person does:
    // e-mail, Tab, password, then this many Tabs more; `tick` clicks the
    // auto log-in box with the mouse first.
    const struct { int tabs; bool tick; const char* at; } rows[] = {
        { 0, false, "lineEditLoginPassword" },
        { 1, false, "checkBoxLoginAutoLogin" },
        { 1, true, "checkBoxLoginAutoLogin" },
        { 2, false, "pushButtonLoginLogin" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at);
        if (window->isLoggedIn()) {
            window->slotMenuCloseSession();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoggedIn() && !window->isBusy(); }, 30000));
        }
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        email()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == email(); }, 30000));
        email()->clear();
        QTest::keyClicks(email(), kUser);
        QTest::keyClick(email(), Qt::Key_Tab);
        password()->clear();
        QTest::keyClicks(password(), "secreto1");
        for (int i = 0; i < row.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (row.tick) {
            auto* box = find<QCheckBox>("checkBoxLoginAutoLogin");
            box->setChecked(false);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
            ASSERT_TRUE(box->isChecked());
            box->setFocus(Qt::MouseFocusReason);
        }
        ASSERT_TRUE(QApplication::focusWidget());
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QString(row.at));
        ASSERT_EQ(QApplication::activeWindow(), window);
        const qint64 before = eventCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isLoggedIn(); }, 30000));
        EXPECT_EQ(eventsSince(before).count("UI.Login.Login"), 1) << eventsSince(before).join(',').toStdString();
    }
}

// A new interface language makes the page shown again in it (here the
// offline "not found" page), and Return on the word shown then shows it in
// the language of the moment.
TEST_F(MainWindowLogin, ALanguageChangeMakesThePageShownAgain)
{
    const LanguageKeeper keeper;
    Language::instance()->init();
    window->slotActionLanguage(Language::Spanish);
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    auto* term = find<QComboBox>("lineEditTerm");
    auto* view = find<QWebView>("webView");
    auto shows = [&](const char* text) {
        return QTest::qWaitFor([&] { return view->page()->mainFrame()->toPlainText().contains(text); }, 30000);
    };
    term->setFocus();
    QTest::keyClicks(term->lineEdit(), "zzqx");
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(shows("Lo sentimos, la palabra \"zzqx\""));

    const struct { Language::LangEnum language; const char* page; } rows[] = {
        { Language::English, "Sorry, the word \"zzqx\"" },
        { Language::Catalan, "Ho sentim, la paraula \"zzqx\"" },
        { Language::Spanish, "Lo sentimos, la palabra \"zzqx\"" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        window->slotActionLanguage(row.language);
        EXPECT_TRUE(shows(row.page)) << view->page()->mainFrame()->toPlainText().toStdString();
        EXPECT_EQ(term->currentText(), QString("zzqx"));
        // Return on the same word: the page stays in the language of the moment.
        term->setFocus();
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(shows(row.page)) << view->page()->mainFrame()->toPlainText().toStdString();
        EXPECT_FALSE(window->isBusy());
    }
}

// A long text that is not found wraps inside the window: its page has no
// horizontal scroll bar, with blanks in the text or none.
TEST_F(MainWindowLogin, ALongTextNotFoundWraps)
{
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    auto* term = find<QComboBox>("lineEditTerm");
    auto* view = find<QWebView>("webView");
    const QString rows[] = { QString("zzqx ").repeated(1000), QString("z").repeated(5000) };
    for (const QString& text : rows) {
        SCOPED_TRACE(text.left(10).toStdString());
        const QString before = view->page()->mainFrame()->toHtml();
        term->setEditText(text);
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view->page()->mainFrame()->toHtml() != before
                   && view->page()->mainFrame()->toPlainText().contains("Lo sentimos");
        }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(view->page()->mainFrame()->scrollBarMaximum(Qt::Horizontal), 0);
    }
}

TEST_F(MainWindowLogin, StartsOnTheLogInPageWithTheEmailFieldFocused)
{
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(window->focusWidget(), email());
    EXPECT_FALSE(window->isLoggedIn());
}

TEST_F(MainWindowLogin, OfflineLogInFromThePage)
{
    const qint64 before = eventCount();
    typeLogin("  " + kUser + " ", "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    EXPECT_EQ(page(), 4);
    EXPECT_FALSE(window->isBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const Settings* settings = Settings::instance();
    EXPECT_TRUE(settings->autoLogin());
    EXPECT_EQ(settings->username(), kUser);
    EXPECT_EQ(settings->password(), QString("secreto1"));
    EXPECT_TRUE(settings->noPasswordLoginUsername().isEmpty());
    EXPECT_EQ(ServerInterface::instance()->userName(), kUser);
    EXPECT_EQ(Analytics::instance()->user(), QString("a3e24c119c0d71b79a258c04d6025a17"));
    const QStringList events = eventsSince(before);
    EXPECT_TRUE(events.contains("UI.Login.Login")) << events.join(',').toStdString();
    EXPECT_TRUE(events.contains("Server.Login.Ok"));
    EXPECT_FALSE(events.contains("Global.AutoLogin.Ok"));

    // A search then shows the sample's entry.
    auto* term = find<QComboBox>("lineEditTerm");
    QTest::keyClicks(term->lineEdit(), "casa");
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    auto* view = find<QWebView>("webView");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->page()->mainFrame()->toPlainText().contains("house"); }, 30000));
}

TEST_F(MainWindowLogin, FieldErrorsAreMarkedAndClearedOnFocus)
{
    MessageRecorder messages;
    const struct {
        const char* name;
        QString user;
        QString secret;
        int emailMark;     // -1: not marked
        int passwordMark;
    } rows[] = {
        { "both empty", "", "", 3, -1 },  // an empty password sends the default one
        { "no at sign", "lector.example.org", "secreto1", 46, -1 },
        { "nothing after the at sign", "lector@", "secreto1", 46, -1 },
        { "10,000 characters", QString(10000, 'a'), "secreto1", 46, -1 },
        { "one-character password", kUser, "x", -1, 48 },
        { "short password and bad address", "a@b", "12345", 46, 48 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->removeFieldMark(MainWindow::LoginEmailMark);
        window->removeFieldMark(MainWindow::LoginPasswordMark);
        window->doLogin(row.user, row.secret);
        EXPECT_FALSE(window->isLoggedIn());
        EXPECT_FALSE(window->isBusy());
        EXPECT_EQ(window->isFieldMarked(MainWindow::LoginEmailMark), row.emailMark != -1);
        EXPECT_EQ(window->isFieldMarked(MainWindow::LoginPasswordMark), row.passwordMark != -1);
        if (row.emailMark != -1) {
            EXPECT_EQ(window->fieldMarkIndex(MainWindow::LoginEmailMark), row.emailMark);
        }
        if (row.passwordMark != -1) {
            EXPECT_EQ(window->fieldMarkIndex(MainWindow::LoginPasswordMark), row.passwordMark);
        }
    }
    // The password's message is readable; focusing the field takes the
    // mark away and hides the typing again.
    EXPECT_EQ(password()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password()->text(), QString("Introduce al menos 6 caracteres"));
    EXPECT_EQ(password()->alignment(), Qt::AlignRight | Qt::AlignBottom);
    password()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(window->isFieldMarked(MainWindow::LoginPasswordMark));
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_TRUE(password()->styleSheet().isEmpty());
    // A key on the marked e-mail field empties it and is typed as usual.
    QTest::keyClick(email(), 'x');
    EXPECT_FALSE(window->isFieldMarked(MainWindow::LoginEmailMark));
    EXPECT_EQ(email()->text(), QString("x"));
    // A second mark keeps the first text until a retranslation.
    window->showLoginEmailError(46);
    window->showLoginEmailError(3);
    EXPECT_EQ(email()->text(), QString("Esto no es un email válido"));
    EXPECT_EQ(window->fieldMarkIndex(MainWindow::LoginEmailMark), 3);
    window->retranslateFieldMarks();
    EXPECT_EQ(email()->text(), QString("Faltan campos por rellenar"));
    EXPECT_TRUE(messages.types.isEmpty());
}

TEST_F(MainWindowLogin, ControlCharactersAreEscapedBeforeTheLogIn)
{
    // The escaped text ("lec&#x1;tor@...") is no e-mail address: marked,
    // nothing sent.
    window->doLogin(QString("lec\x01tor@example.org"), "secreto1");
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_EQ(window->fieldMarkIndex(MainWindow::LoginEmailMark), 46);
}

TEST_F(MainWindowLogin, EmptyPasswordLogsInAsAPasswordLessUser)
{
    const QString defaultPassword = Settings::instance()->defaultAccountPassword();
    ASSERT_EQ(defaultPassword.size(), 14);
    typeLogin(kUser, "");
    ASSERT_TRUE(window->isLoggedIn());
    const Settings* settings = Settings::instance();
    EXPECT_EQ(settings->noPasswordLoginUsername(), kUser);
    EXPECT_TRUE(settings->hidePasswordLoginNoPassword());
    EXPECT_EQ(settings->password(), defaultPassword);
    EXPECT_EQ(password()->text(), defaultPassword);
    EXPECT_TRUE(find<QLabel>("labelLoginPassword")->isHidden());
    EXPECT_TRUE(find<QLabel>("label_6")->isHidden());

    // Another user shows the row again, empty.
    email()->setText("otra@example.org");
    EXPECT_FALSE(find<QLabel>("labelLoginPassword")->isHidden());
    EXPECT_TRUE(password()->text().isEmpty());
    email()->setText(kUser);
    EXPECT_TRUE(find<QLabel>("labelLoginPassword")->isHidden());
}

TEST_F(MainWindowLogin, EveryLogInErrorShowsItsMessage)
{
    makeServiceUnreachable();
    const struct {
        int errCode;
        int message;       // -1: none
        const char* event;
    } rows[] = {
        { 311, -1, "Server.Login.ErrorBecauseUserStillNotActivated" },
        { 301, MessageWindow::ErrorInitSession, "Server.Login.Invalid" },
        { 1, MessageWindow::ErrorConnexion, "Server.Login.ConnErr" },
        { 205, MessageWindow::ErrorInitSessionCorporate, "Server.Login.Invalid" },
        { 204, MessageWindow::ErrorPlatform, "Server.Login.PlatErr" },
        { 121, MessageWindow::FailedUserAuthorizationInThisPlatform1, "Server.Login.Invalid" },
        { 122, MessageWindow::FailedUserAuthorizationInThisPlatform2, "Server.Login.Invalid" },
        { 2, MessageWindow::ErrorPlatform, "Server.Login.PlatErr" },
        { 999, MessageWindow::ErrorPlatform, "Server.Login.PlatErr" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.errCode);
        MessageRecorder messages;
        find<QStackedWidget>("stackedWidget")->setCurrentIndex(1);
        email()->setText(kUser);
        password()->setText("secreto1");
        const qint64 before = eventCount();
        QSignalSpy clientAnswers(ServerInterface::instance(), &ServerInterface::loginReceived);
        // The answer arrives for an online log-in under way.
        ServerInterface::instance()->setLoginInProcess(false);
        window->beginBusy();
        qputenv("ZELTO_FORCE_ONLINE", "1");
        window->performLogin(kUser, "secreto1", SearchPreferences(), QString());
        qputenv("ZELTO_FORCE_ONLINE", "0");
        window->slotEndLogin(answer(ServerInterface::Login, row.errCode));
        EXPECT_FALSE(window->isBusy());
        EXPECT_FALSE(ServerInterface::instance()->isLoginInProcess());
        EXPECT_FALSE(window->isLoggedIn());
        EXPECT_TRUE(eventsSince(before).contains(row.event)) << eventsSince(before).join(',').toStdString();
        if (row.message == -1)
            EXPECT_TRUE(messages.types.isEmpty());
        else
            EXPECT_EQ(messages.types, QList<int>({ row.message }));
        if (row.errCode == 311) {
            EXPECT_EQ(page(), 8);
            EXPECT_EQ(find<QLineEdit>("lineEditNonActivatedAccountEmail")->text(), kUser);
        }
        // The client's own answer to that log-in comes too late to count.
        ASSERT_TRUE(clientAnswers.count() > 0 || clientAnswers.wait(60000));
        EXPECT_FALSE(window->isLoggedIn());
    }
}

TEST_F(MainWindowLogin, InvalidUserForgetsTheDefaultPassword)
{
    makeServiceUnreachable();
    MessageRecorder messages;
    Settings* settings = Settings::instance();
    settings->setNoPasswordLoginUsername(kUser);
    settings->setHidePasswordLoginNoPassword(true);
    settings->setPassword(settings->defaultAccountPassword());
    email()->setText(kUser);
    password()->setText(settings->defaultAccountPassword());
    qputenv("ZELTO_FORCE_ONLINE", "1");
    window->beginBusy();
    window->performLogin(kUser, settings->defaultAccountPassword(), SearchPreferences(), QString());
    window->slotEndLogin(answer(ServerInterface::Login, 301));
    EXPECT_TRUE(settings->noPasswordLoginUsername().isEmpty());
    EXPECT_FALSE(settings->hidePasswordLoginNoPassword());
    EXPECT_TRUE(settings->password().isEmpty());
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_FALSE(find<QLabel>("labelLoginPassword")->isHidden());
    EXPECT_EQ(messages.types, QList<int>({ MessageWindow::ErrorInitSession }));
}

TEST_F(MainWindowLogin, OnlineLogInThatCannotReachTheServiceShowsTheConnectionError)
{
    makeServiceUnreachable();
    MessageRecorder messages;
    qputenv("ZELTO_FORCE_ONLINE", "1");
    typeLogin(kUser, "secreto1");
    EXPECT_TRUE(window->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isBusy(); }, 30000));
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(messages.types, QList<int>({ MessageWindow::ErrorConnexion }));
    EXPECT_FALSE(ServerInterface::instance()->isLoginInProcess());
    // The page works again: a second attempt is sent and answered.
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.types.size() == 2; }, 30000));
}

TEST_F(MainWindowLogin, AnswersThatNoLogInWaitsForChangeNothing)
{
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    // A second answer to the same log-in.
    window->slotEndLogin(answer(ServerInterface::Login, 0));
    EXPECT_TRUE(window->isLoggedIn());
    EXPECT_FALSE(window->isBusy());

    // An answer after the log-out does not log the user in again.
    window->slotMenuCloseSession();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoggedIn() && !window->isBusy(); }, 30000));
    window->slotEndLogin(answer(ServerInterface::Login, 0));
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_EQ(page(), 1);
    // A second contents answer does nothing either.
    window->slotEndGetContents(answer(ServerInterface::GetContents, 0));
    EXPECT_FALSE(window->isLoggedIn());
}

TEST_F(MainWindowLogin, SuccessWithoutBackEndForContentsEndsTheBusyState)
{
    makeServiceUnreachable();
    // Going offline in the middle of an online log-in: the success answer
    // finds neither the offline mode nor a connection.
    qputenv("ZELTO_FORCE_ONLINE", "1");
    window->beginBusy();
    email()->setText(kUser);
    password()->setText("secreto1");
    window->performLogin(kUser, "secreto1", SearchPreferences(), QString());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    Settings::instance()->setOffline(false);
    window->slotEndLogin(answer(ServerInterface::Login, 0));
    EXPECT_FALSE(window->isBusy());
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_FALSE(ServerInterface::instance()->isLoginInProcess());
}

TEST_F(MainWindowLogin, HiddenWindowRetriesTheAutomaticLogInAndShowsNothing)
{
    QFile testing(dataFolder + "/testing_settings.xml");
    ASSERT_TRUE(testing.open(QIODevice::WriteOnly));
    testing.write("<TestingSettings><GeneralSettings><RetryAutoLogin max_retries=\"3\" retry_seconds=\"0\"/>"
                  "</GeneralSettings></TestingSettings>");
    testing.close();
    TestingSettings::instance()->setDataDir(dataFolder);
    TestingSettings::instance()->load();
    ASSERT_EQ(TestingSettings::instance()->retryAutoLoginMaxRetries(), 3);

    Settings* settings = Settings::instance();
    settings->setAutoLogin(true);
    settings->setUsername(kUser);
    settings->setPassword("secreto1");
    MessageRecorder messages;
    makeServiceUnreachable();
    window->hide();
    qputenv("ZELTO_FORCE_ONLINE", "1");
    const qint64 before = eventCount();
    window->autoLogin(false);
    // One first attempt and three retries, each answered with a connection
    // error; after the last no timer is left to try again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return eventsSince(before).count("Global.AutoLogin.ConnErr") == 4 && !window->isBusy();
    }, 30000)) << eventsSince(before).join(',').toStdString();
    EXPECT_EQ(eventsSince(before).count("UI.Login.AutoLogin"), 4) << eventsSince(before).join(',').toStdString();
    EXPECT_EQ(eventsSince(before).count("Global.AutoLogin.ConnErr"), 4);
    EXPECT_TRUE(messages.types.isEmpty());
    EXPECT_FALSE(window->isBusy());

    // Once shown, a late timer does nothing.
    window->show();
    window->slotAutoLoginRetryTimeout();
    EXPECT_FALSE(window->isBusy());
    QFile::remove(dataFolder + "/testing_settings.xml");
    TestingSettings::instance()->load();
}

TEST_F(MainWindowLogin, AccountCreationAndItsAnswers)
{
    MessageRecorder messages;
    auto* create = find<QLineEdit>("lineEditCreateAccountS1Email");
    // From a marked log-in field both fields go empty and unmarked.
    window->showLoginEmailError(46);
    find<QPushButton>("pushButtonLoginNotRegistered")->click();
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(create->text().isEmpty());
    EXPECT_FALSE(window->isFieldMarked(MainWindow::LoginEmailMark));
    EXPECT_TRUE(find<QCheckBox>("checkBoxCreateAccountS1ReceiveInfo")->isChecked());

    // An empty or bad address is marked and nothing is sent.
    find<QPushButton>("pushButtonCreateAccountS1NextStep")->click();
    EXPECT_EQ(window->fieldMarkIndex(MainWindow::CreateAccountEmailMark), 3);
    EXPECT_FALSE(window->isBusy());

    // The client cannot reach the service: the connection message, and the
    // stored password is forgotten again.
    window->removeFieldMark(MainWindow::CreateAccountEmailMark);
    create->setText("nueva@example.org");
    TestingSettings::instance()->setServerUrl("127.0.0.1:1");  // nothing listens there
    QTest::keyClick(create, Qt::Key_Return);
    EXPECT_TRUE(window->isBusy());
    EXPECT_EQ(Settings::instance()->username(), QString("nueva@example.org"));
    const bool answered = QTest::qWaitFor([&] { return !window->isBusy(); }, 30000);
    TestingSettings::instance()->setServerUrl(TestingSettings::defaultServerUrl());
    ASSERT_TRUE(answered);
    EXPECT_EQ(messages.types, QList<int>({ MessageWindow::ErrorConnexion }));
    EXPECT_TRUE(Settings::instance()->password().isEmpty());

    // The user exists: the field says so, and the log-in page keeps the
    // address put there.
    window->beginBusy();
    window->slotEndCreateAccount(answer(ServerInterface::CreateAccount, 303));
    EXPECT_FALSE(window->isBusy());
    EXPECT_EQ(create->text(), QString("El usuario indicado ya existe"));
    find<QPushButton>("pushButtonCreateAccountS1Login")->click();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(email()->text(), QString("nueva@example.org"));
    EXPECT_FALSE(window->isFieldMarked(MainWindow::CreateAccountEmailMark));

    // Sending the mail failed.
    window->beginBusy();
    window->slotEndCreateAccount(answer(ServerInterface::CreateAccount, 310));
    EXPECT_EQ(messages.types.last(), int(MessageWindow::ErrorSendingPwd));

    // Created: the log-in with the default password follows at once.
    Settings::instance()->setUsername("nueva@example.org");
    Settings::instance()->setPassword(Settings::instance()->defaultAccountPassword());
    window->fillLoginForm();
    window->beginBusy();
    window->slotEndCreateAccount(answer(ServerInterface::CreateAccount, 0));
    EXPECT_TRUE(window->isLoggedIn());
    EXPECT_EQ(ServerInterface::instance()->userName(), QString("nueva@example.org"));
}

TEST_F(MainWindowLogin, UncheckedNewsBoxSendsNoWishAndIsCheckedAgain)
{
    auto* box = find<QCheckBox>("checkBoxCreateAccountS1ReceiveInfo");
    box->setChecked(false);
    window->slotClearCreateAccountS1();
    EXPECT_TRUE(box->isChecked());
}

TEST_F(MainWindowLogin, PasswordReminder)
{
    MessageRecorder messages;
    email()->setText(" " + kUser);
    find<QPushButton>("pushButtonLoginForgotPassword")->click();
    EXPECT_EQ(page(), 3);
    auto* remember = find<QLineEdit>("lineEditRememberPasswordEmail");
    EXPECT_EQ(remember->text(), kUser);
    remember->clear();
    QTest::keyClick(remember, Qt::Key_Return);
    EXPECT_EQ(window->fieldMarkIndex(MainWindow::RememberPasswordEmailMark), 3);
    EXPECT_FALSE(window->isBusy());

    window->removeFieldMark(MainWindow::RememberPasswordEmailMark);
    remember->setText(kUser);
    window->beginBusy();
    password()->setText("vieja-clave");
    window->slotEndSendPassword(answer(ServerInterface::SendPassword, 0));
    EXPECT_EQ(messages.types, QList<int>({ MessageWindow::NewPasswordSent }));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(email()->text(), kUser);
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_EQ(window->focusWidget(), password());
    EXPECT_FALSE(window->isBusy());

    const struct { int errCode; int message; } rows[] = {
        { 305, MessageWindow::ErrorUserDoesNotExist }, { 310, MessageWindow::ErrorSendingPwd },
        { 1, MessageWindow::ErrorConnexion }, { 2, MessageWindow::ErrorPlatform } };
    for (const auto& row : rows) {
        window->beginBusy();
        window->slotEndSendPassword(answer(ServerInterface::SendPassword, row.errCode));
        EXPECT_EQ(messages.types.last(), row.message) << row.errCode;
        EXPECT_FALSE(window->isBusy());
    }
}

TEST_F(MainWindowLogin, ValidationMailAgainChecksItsFields)
{
    const qint64 before = eventCount();
    find<QLineEdit>("lineEditNonActivatedAccountEmail")->setText(kUser);
    password()->setText("12345");
    window->slotPushButtonNonActivatedAccountSendAgainClicked();
    EXPECT_FALSE(window->isBusy());
    EXPECT_FALSE(window->isFieldMarked(MainWindow::NonActivatedEmailMark));
    EXPECT_TRUE(eventsSince(before).contains("UI.SendValidateEmailAgain.InvalidInput.PasswordTooShort"));
    EXPECT_TRUE(eventsSince(before).contains("UI.SendValidateEmailAgain.InvalidInput"));
}

TEST_F(MainWindowLogin, LogOutReturnsToTheLoggedOutWindow)
{
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    auto* term = find<QComboBox>("lineEditTerm");
    QTest::keyClicks(term->lineEdit(), "casa");
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    window->slotMenuCloseSession();
    EXPECT_TRUE(window->isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoggedIn(); }, 30000));
    EXPECT_FALSE(window->isBusy());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(window->history().groupCount(), 0);
    EXPECT_TRUE(window->isSearchState(MainWindow::Idle));
    EXPECT_TRUE(term->currentText().isEmpty());
    EXPECT_FALSE(ServerInterface::instance()->isLoginInProcess());
    // The form is filled from the stored account.
    EXPECT_EQ(email()->text(), kUser);
    EXPECT_TRUE(window->isVisible());
}

// Log-out from the open menu while maximised: the menu closes, the window
// comes back to its normal size through its own frame (the maximise button
// shows its maximise picture again, also after the next log-in), and the
// password field is empty for whoever comes next.
TEST_F(MainWindowLogin, LogOutClosesTheMenuEmptiesThePasswordAndRestoresTheFrame)
{
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    // Kept for the automatic log-in.
    ASSERT_EQ(Settings::instance()->password(), QString("secreto1"));
    QPushButton* maximise = maximiseButton();
    ASSERT_NE(maximise, nullptr);
    window->showSPMaximized();
    ASSERT_TRUE(window->isShapedMaximized());
    ASSERT_TRUE(maximise->styleSheet().contains("restore.png"));
    window->slotShowMainMenu();
    ASSERT_TRUE(window->mainMenu() && window->mainMenu()->isVisible());

    window->slotMenuCloseSession();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoggedIn() && !window->isBusy(); }, 30000));
    EXPECT_EQ(page(), 1);
    EXPECT_FALSE(window->mainMenu()->isVisible());
    EXPECT_EQ(email()->text(), kUser);
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_FALSE(window->isShapedMaximized());
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(maximise->styleSheet().contains("maximize.png")) << maximise->styleSheet().toStdString();
    EXPECT_EQ(maximise->toolTip(), QString("Maximizar"));

    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    EXPECT_FALSE(window->isShapedMaximized());
    EXPECT_TRUE(maximise->styleSheet().contains("maximize.png"));
}

TEST_F(MainWindowLogin, ConnectivitySwitchBeforeASearch)
{
    qputenv("ZELTO_FORCE_ONLINE", "1");
    Settings::instance()->setOffline(true);
    EXPECT_FALSE(window->switchOnlineOfflineIfNecessary());
    EXPECT_FALSE(Analytics::instance()->isOffline());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    EXPECT_TRUE(window->switchOnlineOfflineIfNecessary());
    EXPECT_TRUE(Analytics::instance()->isOffline());
    EXPECT_TRUE(ManagerOffline::instance()->isOfflineMode());
}

TEST_F(MainWindowLogin, PingConnectionErrorWhileHiddenOnlyEndsTheBusyState)
{
    MessageRecorder messages;
    window->hide();
    window->beginBusy();
    window->slotPingReceived(answer(ServerInterface::Ping, 1));
    EXPECT_FALSE(window->isBusy());
    window->show();
    window->beginBusy();
    window->slotPingReceived(answer(ServerInterface::Ping, 1));
    EXPECT_EQ(messages.types, QList<int>({ MessageWindow::ErrorConnexion }));
    EXPECT_FALSE(window->isBusy());
}

TEST_F(MainWindowLogin, WelcomePanels)
{
    auto* welcome = find<QFrame>("frameWelcome");
    auto* welcome2 = find<QFrame>("frameWelcome2");
    qputenv("ZELTO_FORCE_ONLINE", "1");
    // Logged out: the two buttons and no check box, whatever is stored.
    window->showPanel(9, false);
    qputenv("ZELTO_FORCE_ONLINE", "0");
    EXPECT_FALSE(welcome->isHidden());
    EXPECT_TRUE(welcome2->isHidden());
    EXPECT_FALSE(find<QPushButton>("pushButtonLoginWelcome")->isHidden());
    EXPECT_TRUE(find<QCheckBox>("checkBoxSkipWelcomeVideo")->isHidden());
    EXPECT_TRUE(find<QFrame>("frameMainTabs")->isHidden());
    // The video page comes from the web-service host (forced offline, a
    // page fetches nothing).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !requestsTo("/zd2/html/desktopWelcomeVideo-en-v2.html").isEmpty() ||
               !requestsTo("/zd2/html/desktopWelcomeVideo-es-v2.html").isEmpty();
    }, 30000));

    // Logged in with the video skipped: the static welcome, no video.
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    Settings::instance()->setSkipWelcomeVideoForUser(kUser, true);
    window->showPanel(9, false);
    EXPECT_TRUE(welcome->isHidden());
    EXPECT_FALSE(welcome2->isHidden());
    // Forced, the video shows anyway with the box checked.
    window->showPanel(9, true);
    EXPECT_FALSE(welcome->isHidden());
    EXPECT_TRUE(find<QCheckBox>("checkBoxSkipWelcomeVideo")->isChecked());
    EXPECT_TRUE(find<QPushButton>("pushButtonLoginWelcome")->isHidden());
    // Any other panel returns to the tabs and empties the video.
    window->showPanel(1);
    EXPECT_TRUE(welcome->isHidden());
    EXPECT_FALSE(find<QFrame>("frameMainTabs")->isHidden());
    EXPECT_EQ(find<QWebView>("webViewWelcome")->page()->mainFrame()->requestedUrl(), QUrl("about:blank"));
    Settings::instance()->setSkipWelcomeVideoForUser(kUser, false);
}

// The log-in refreshes the search page more than once as it opens the
// welcome panel: the welcome page is asked for once, not loaded again over
// itself (an aborted first request may still have reached the service).
TEST_F(MainWindowLogin, TheLogInAsksForTheWelcomePageOnce)
{
    auto* welcome = find<QWebView>("webViewWelcome");
    ASSERT_NE(welcome, nullptr);
    QStringList asked;
    int loadedSinceAsked = 0;
    QObject::connect(welcome->page()->networkAccessManager(), &QNetworkAccessManager::finished, welcome,
                     [&](QNetworkReply* reply) {
                         if (reply->url().path().startsWith("/zd2/html/desktopWelcomeVideo"))
                             asked << reply->url().toString();
                     });
    QObject::connect(welcome->page(), &QWebPage::loadFinished, welcome, [&] {
        if (!asked.isEmpty())
            ++loadedSinceAsked;
    });
    // The video is not skipped for whoever a test before logged in.
    Settings* settings = Settings::instance();
    const QString user = ServerInterface::instance()->userName();
    const bool skipped = settings->skipWelcomeVideoForUser(user);
    settings->setSkipWelcomeVideoForUser(user, false);
    const auto restore = qScopeGuard([&] { settings->setSkipWelcomeVideoForUser(user, skipped); });
    // What an online log-in ends with.
    window->showLoggedInUi();
    ASSERT_FALSE(find<QFrame>("frameWelcome")->isHidden())
        << "skipped panel shown: " << !find<QFrame>("frameWelcome2")->isHidden();
    // The welcome page's load ended (here offline: it failed).
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedSinceAsked > 0; }, 30000));
    QTest::qWait(200);  // a second load's reply would be in by now
    EXPECT_EQ(asked.size(), 1) << asked.join(' ').toStdString();
}

// The first search from the welcome panel shows the waiting image while its
// answer is awaited, over the empty page of the results view, as a later
// search shows it over the page before.
TEST_F(MainWindowLogin, TheFirstSearchFromTheWelcomePanelShowsTheWaitingImage)
{
    webService->setAccount(kUser, "secreto1");
    qputenv("ZELTO_FORCE_ONLINE", "1");
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isLoggedIn(); }, 30000));
    auto* results = find<QWebView>("webView");
    ASSERT_TRUE(find<QFrame>("frameWelcome")->isVisible() || find<QFrame>("frameWelcome2")->isVisible());
    ASSERT_FALSE(results->isVisible());
    // The answer does not come while the test looks.
    Behaviour silent;
    silent.action = Behaviour::Silence;
    server.setDefaultBehaviour(silent);
    auto* term = find<QComboBox>("lineEditTerm");
    QTest::keyClicks(term->lineEdit(), QStringLiteral("casa"));
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(window->isSearchState(MainWindow::Waiting));
    auto overlay = [&] {
        return results->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var o = document.getElementById('transparentBackground'); o ? o.style.visibility : 'none'")).toString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return results->isVisible() && overlay() == QStringLiteral("visible"); }, 30000))
        << overlay().toStdString();
    // Painted: the page's white is tinted by the overlay's blue.
    const QImage shot = results->grab().toImage();
    const QRgb corner = shot.pixel(4, 4);
    EXPECT_GT(qBlue(corner) - qRed(corner), 40) << qRed(corner) << "," << qGreen(corner) << "," << qBlue(corner);
    EXPECT_TRUE(window->isSearchState(MainWindow::Waiting));
    qputenv("ZELTO_FORCE_ONLINE", "0");
}

TEST_F(MainWindowLogin, FirstExecutionPageAndPageCounts)
{
    const qint64 before = eventCount();
    find<QStackedWidget>("stackedWidget")->setCurrentIndex(6);
    find<QPushButton>("pushButtonWelcomeContinue")->click();
    EXPECT_EQ(page(), 2);
    find<QStackedWidget>("stackedWidget")->setCurrentIndex(6);
    find<QRadioButton>("radioButtonWelcomeHaveAccount")->setChecked(true);
    find<QPushButton>("pushButtonWelcomeContinue")->click();
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(Settings::instance()->hasUserAnsweredAccount());
    const QStringList events = eventsSince(before);
    EXPECT_EQ(events.count("Global.Screen.Welcome"), 2);
    EXPECT_TRUE(events.contains("UI.Welcome.CreateAccount"));
    EXPECT_TRUE(events.contains("UI.Welcome.Login"));
    EXPECT_TRUE(events.contains("Global.Screen.CreateAccount"));
}

TEST_F(MainWindowLogin, UpdateSettingsCombosAndTheProfileUpgrade)
{
    auto data = [&](const char* name) {
        QList<int> values;
        auto* combo = find<QComboBox>(name);
        for (int i = 0; i < combo->count(); ++i)
            values << combo->itemData(i).toInt();
        return values;
    };
    auto current = [&](const char* name) { return find<QComboBox>(name)->currentData().toInt(); };

    const LanguageKeeper keeper;
    Language* language = Language::instance();
    language->init();
    language->setLanguage(Language::Spanish);
    window->fillUpdateSettingsCombos();
    window->retranslateLanguageCombos();
    EXPECT_EQ(data("comboBoxUpdateSettingsDefine1"), QList<int>({ 0, 1, 2 }));
    EXPECT_EQ(data("comboBoxUpdateSettingsDefine2"), QList<int>({ -1, 1, 2 }));
    EXPECT_EQ(current("comboBoxUpdateSettingsDefine2"), 2);
    EXPECT_EQ(data("comboBoxUpdateSettingsDefine3"), QList<int>({ -1, 1 }));
    EXPECT_EQ(current("comboBoxUpdateSettingsDefine3"), -1);
    EXPECT_EQ(data("comboBoxUpdateSettingsTranslate2"), QList<int>({ -1, 1, 2 }));
    EXPECT_EQ(current("comboBoxUpdateSettingsTranslate2"), -1);
    EXPECT_TRUE(data("comboBoxUpdateSettingsTranslate3").isEmpty());
    EXPECT_EQ(find<QComboBox>("comboBoxUpdateSettingsDefine1")->itemText(2), QString("Inglés"));
    EXPECT_EQ(window->upgradeServiceIds(),
              QStringList({ "ZD_PREMIUM_DEF_ES", "ZD_PREMIUM_DEF_EN", "ZD_PREMIUM_ES_TRAD_TO_ES" }));
    // The empty item in Define2 empties Define3.
    find<QComboBox>("comboBoxUpdateSettingsDefine2")->setCurrentIndex(0);
    EXPECT_TRUE(data("comboBoxUpdateSettingsDefine3").isEmpty());

    language->setLanguage(Language::Catalan);
    window->fillUpdateSettingsCombos();
    EXPECT_EQ(data("comboBoxUpdateSettingsDefine3"), QList<int>({ -1, 2 }));
    EXPECT_EQ(current("comboBoxUpdateSettingsDefine3"), 2);
    EXPECT_EQ(data("comboBoxUpdateSettingsTranslate3"), QList<int>({ -1, 2 }));
    EXPECT_EQ(window->upgradeServiceIds(),
              QStringList({ "ZD_PREMIUM_DEF_CA", "ZD_PREMIUM_DEF_ES", "ZD_PREMIUM_DEF_EN",
                            "ZD_PREMIUM_CA_TRAD_TO_CA", "ZD_PREMIUM_CA_TRAD_TO_ES" }));

    language->setLanguage(Language::English);
    window->fillUpdateSettingsCombos();
    EXPECT_TRUE(data("comboBoxUpdateSettingsDefine3").isEmpty());
    EXPECT_TRUE(data("comboBoxUpdateSettingsTranslate3").isEmpty());
    find<QComboBox>("comboBoxUpdateSettingsDefine2")->setCurrentIndex(2);  // Catalan
    EXPECT_EQ(data("comboBoxUpdateSettingsDefine3"), QList<int>({ -1, 0 }));

    // A log-in that asks for the upgrade ends on the update-settings page.
    makeServiceUnreachable();
    ServerInterface::ControlData upgrade = answer(ServerInterface::Login, 0);
    upgrade.upgradeProfile = true;
    email()->setText(kUser);
    password()->setText("secreto1");
    window->beginBusy();
    qputenv("ZELTO_FORCE_ONLINE", "1");
    QSignalSpy loginAnswers(ServerInterface::instance(), &ServerInterface::loginReceived);
    ServerInterface::instance()->setLoginInProcess(false);
    window->performLogin(kUser, "secreto1", SearchPreferences(), QString());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    Settings::instance()->setOffline(true);
    window->slotEndLogin(upgrade);
    EXPECT_EQ(page(), 5);
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_FALSE(window->isBusy());
    EXPECT_FALSE(find<QLabel>("labelLoginPassword")->isHidden());

    // A refused code keeps the page and shows nothing; success logs in.
    MessageRecorder messages;
    window->slotUpgradeAccount();
    EXPECT_TRUE(window->isBusy());
    window->slotEndUpgradeToZeltoDesktopProfile(answer(ServerInterface::UpgradeToZeltoDesktop, 309));
    EXPECT_EQ(page(), 5);
    EXPECT_FALSE(window->isBusy());
    window->beginBusy();
    window->slotEndUpgradeToZeltoDesktopProfile(answer(ServerInterface::UpgradeToZeltoDesktop, 0));
    EXPECT_TRUE(window->isLoggedIn());
    EXPECT_EQ(page(), 4);
    // The client's own answer to the log-in comes later and changes nothing.
    EXPECT_TRUE(loginAnswers.count() > 0 || loginAnswers.wait(60000));
    EXPECT_TRUE(window->isLoggedIn());
    EXPECT_EQ(page(), 4);
}

TEST_F(MainWindowLogin, AdvertPageHasNoBridgeAndNoAddressOverPlainHttp)
{
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    Settings::instance()->setOffline(false);
    // Forced offline, a page fetches nothing.
    qputenv("ZELTO_FORCE_ONLINE", "1");
    window->loadAdsPage();
    auto* ads = find<QWebView>("webViewAds");
    // The stand-in's advert page is asked for over plain http: the query
    // names the language and leaves the user's address out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("/zd2/html/iframeOpenx.php").isEmpty(); }, 30000));
    const QByteArray query = requestsTo("/zd2/html/iframeOpenx.php").first().query;
    EXPECT_TRUE(query.startsWith("username=&language=")) << query.toStdString();
    EXPECT_FALSE(query.contains("lector")) << query.toStdString();
    // The page's own script finds no window object.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return ads->page()->mainFrame()->toPlainText().contains("Stand-in advert");
    }, 30000));
    EXPECT_TRUE(ads->page()->mainFrame()->toPlainText().contains("undefined"))
        << ads->page()->mainFrame()->toPlainText().toStdString();
    EXPECT_EQ(ads->page()->mainFrame()->evaluateJavaScript("typeof mainWindow").toString(), QString("undefined"));
}

// With the service out of reach, the panels that load its pages show a page
// of ours in the interface language, never the web engine's own.
TEST_F(MainWindowLogin, PanelsWhoseServicePageFailsShowOurPageInTheInterfaceLanguage)
{
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    Settings::instance()->setOffline(false);
    server.stop();
    // The program loads its catalogs at start; this process may not have yet.
    const LanguageKeeper keeper;
    Language* language = Language::instance();
    if (!language->isInitialised())
        language->init();
    const struct {
        Language::LangEnum language;
        const char* view;
        const char* expected;
    } rows[] = {
        { Language::Spanish, "webViewWelcome", "No se ha podido conectar con Zelto" },
        { Language::English, "webViewWelcome", "Could not connect to Zelto" },
        { Language::Italian, "webViewWelcome", "Impossibile connettersi a Zelto" },
        { Language::Russian, "webViewAds", "Не удалось подключиться к Zelto" },
        { Language::Catalan, "webViewAds", "No s'ha pogut connectar amb Zelto" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        language->setLanguage(row.language);
        auto* view = find<QWebView>(row.view);
        view->setHtml(QString());
        if (QString(row.view) == "webViewWelcome") {
            window->showPanel(9, true);
        } else {
            window->showPanel(1);
            window->loadAdsPage();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view->page()->mainFrame()->toPlainText().contains(QString::fromUtf8(row.expected));
        }, 30000)) << view->page()->mainFrame()->toPlainText().toStdString();
        EXPECT_FALSE(view->page()->mainFrame()->toPlainText().contains("Failed to load"));
    }
}

TEST_F(MainWindowLogin, OnlineLogInFromThePageAgainstTheStandIn)
{
    MessageRecorder messages;
    webService->setAccount(kUser, "secreto1");
    qputenv("ZELTO_FORCE_ONLINE", "1");
    const qint64 before = eventCount();
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isBusy(); }, 30000));
    ASSERT_EQ(soapCalls("loginDesktop").size(), 1);
    EXPECT_TRUE(eventsSince(before).contains("Server.Login.Ok")) << eventsSince(before).join(',').toStdString();
    // The result style sheets are asked for with the log-in.
    EXPECT_FALSE(requestsTo("/zd2/xsl/langSearchResultsXsl.php").isEmpty());
    // The log-in completes once the content list has come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isLoggedIn(); }, 30000));
    EXPECT_EQ(soapCalls("getContents").size(), 1);
    EXPECT_TRUE(messages.types.isEmpty());
}

TEST_F(MainWindowLogin, WrongPasswordAgainstTheStandIn)
{
    MessageRecorder messages;
    webService->setAccount(kUser, "secreto1");
    qputenv("ZELTO_FORCE_ONLINE", "1");
    typeLogin(kUser, "otra-clave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isBusy(); }, 30000));
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_EQ(messages.types, QList<int>({ MessageWindow::ErrorInitSession }));
    EXPECT_EQ(page(), 1);
}

// When the service no longer takes the stored password (changed on another
// machine, or forgotten by the service), the user is told so and comes to
// the log-in page; other refusals keep their own message.
TEST_F(MainWindowLogin, AStoredPasswordTheServiceNoLongerTakesLeadsToTheLogInPage)
{
    qputenv("ZELTO_FORCE_ONLINE", "1");
    QStringList titles;
    MessageRecorder messages;
    messages.answer = [&](MessageWindow* message) {
        titles << message->findChild<QLabel*>("labelTitleNewPasswordSent")->text();
        message->done(QDialog::Rejected);
    };
    auto search = [&](const QString& word) {
        auto* term = find<QComboBox>("lineEditTerm");
        term->lineEdit()->selectAll();
        QTest::keyClicks(term->lineEdit(), word);
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    };
    const QString refused = QString::fromUtf8("Tu contraseña ya no es válida");
    const struct {
        const char* name;
        std::function<void()> act;
        QList<int> shown;
        bool loggedOut;
    } rows[] = {
        { "a search after the password changed elsewhere",
          [&] {
              webService->setAccount(kUser, "cambiada1");
              Behaviour expired;
              expired.expireSession = true;
              server.queueBehaviour(expired);
              search("casa");
          },
          { MessageWindow::NewPasswordSent }, true },
        { "the password dialog with the stored password",
          [&] {
              webService->setAccount(kUser, "cambiada1");
              ChangePasswordWindow dialog(window);
              dialog.show();
              dialog.findChild<QLineEdit*>("lineEditOldPwd")->setText("secreto1");
              dialog.findChild<QLineEdit*>("lineEditNewPwd")->setText("secreto2");
              dialog.findChild<QLineEdit*>("lineEditNewPwdRepeat")->setText("secreto2");
              dialog.findChild<QPushButton*>("pushButtonSave")->click();
              ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000));
          },
          { MessageWindow::NewPasswordSent }, true },
        { "a search the service refuses for another reason",
          [&] {
              Behaviour other;
              other.outputCode = -303;
              server.queueBehaviour(other);
              search("casa");
          },
          { MessageWindow::ErrorPlatform }, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        webService->setAccount(kUser, "secreto1");
        if (!window->isLoggedIn()) {
            typeLogin(kUser, "secreto1");
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isLoggedIn() && !window->isBusy(); }, 30000));
        }
        // Kept for the automatic log-in at the next start.
        ASSERT_EQ(Settings::instance()->password(), QStringLiteral("secreto1"));
        messages.types.clear();
        titles.clear();
        row.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.types.isEmpty(); }, 30000));
        if (row.loggedOut) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoggedIn() && !window->isBusy(); }, 30000));
            EXPECT_EQ(page(), 1);
            EXPECT_EQ(titles, QStringList({ refused }));
            EXPECT_EQ(email()->text(), kUser);
            EXPECT_TRUE(password()->text().isEmpty());
            // Kept, it would only be refused again at the next start.
            EXPECT_TRUE(Settings::instance()->password().isEmpty());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Idle)
                                                     || window->isSearchState(MainWindow::Results); }, 30000));
            EXPECT_TRUE(window->isLoggedIn());
        }
        QTest::qWait(200);  // a second message would have come by now
        EXPECT_EQ(messages.types, row.shown);
    }
}

// When the service stops taking the password while a dialog that works on
// the account is open, the dialog closes and the reason is told once, over
// the window, whether the refusal answers the dialog's own request (the
// library filled from the client's last list included) or another one (a
// captured word); nothing more goes out, and no log-in without a user.
TEST_F(MainWindowLogin, DialogsOfTheAccountCloseWhenThePasswordIsRefused)
{
    qputenv("ZELTO_FORCE_ONLINE", "1");
    QStringList titles;
    MessageRecorder messages;
    messages.answer = [&](MessageWindow* message) {
        titles << message->findChild<QLabel*>("labelTitleNewPasswordSent")->text();
        message->done(QDialog::Rejected);
    };
    const auto refusePassword = [&] {
        webService->expireAllSessions();
        webService->setAccount(kUser, "cambiada1");
    };
    enum Refused { OwnRequest, CapturedWord };
    const struct {
        const char* name;
        void (*open)(MainWindow&);
        const char* dialog;
        Refused refused;
    } rows[] = {
        { "library, its own list", [](MainWindow& w) { w.slotMenuContents(); }, "LibraryWindow", OwnRequest },
        { "account data, its own request", [](MainWindow& w) { w.slotMenuMyAccount(); }, "MyAccountWindow",
          OwnRequest },
        { "library, a captured word", [](MainWindow& w) { w.slotMenuContents(); }, "LibraryWindow", CapturedWord },
        { "preferences, a captured word", [](MainWindow& w) { w.slotMenuSettings(); }, "SettingsWindow",
          CapturedWord },
        { "password, a captured word", [](MainWindow& w) { w.slotMenuChangePassword(); }, "ChangePasswordWindow",
          CapturedWord },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        webService->setAccount(kUser, "secreto1");
        if (!window->isLoggedIn()) {
            typeLogin(kUser, "secreto1");
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isLoggedIn() && !window->isBusy(); }, 30000));
        }
        if (row.refused == OwnRequest)
            refusePassword();
        server.clearRequests();
        messages.types.clear();
        titles.clear();
        // Acts once the dialog is open and idle; ends it if it never closes.
        bool acted = false, stuck = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool open = modal && modal->inherits(row.dialog);
            if (open && !acted && modal->isEnabled() && row.refused == CapturedWord) {
                acted = true;
                refusePassword();
                window->slotJSCaptureText("casa", QString(), false);
            }
            if (open && clock.elapsed() > 30000) {
                stuck = true;
                qobject_cast<QDialog*>(modal)->done(QDialog::Rejected);
            }
        });
        poll.start();
        row.open(*window);
        poll.stop();
        EXPECT_FALSE(stuck);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoggedIn() && !window->isBusy(); }, 30000));
        QTest::qWait(200);  // a second message would have come by now
        EXPECT_EQ(messages.types, QList<int>({ MessageWindow::NewPasswordSent }));
        EXPECT_EQ(titles, QStringList({ QString::fromUtf8("Tu contraseña ya no es válida") }));
        EXPECT_EQ(page(), 1);
        for (const RecordedRequest& login : soapCalls("loginDesktop")) {
            const QJsonObject credentials = QJsonDocument::fromJson(
                login.openedTokens.value("authenticationToken").toString().toUtf8()).object();
            EXPECT_EQ(credentials.value("un").toString(), kUser);
        }
        EXPECT_TRUE(soapCalls("updateContents").isEmpty());
        EXPECT_TRUE(soapCalls("saveInfo").isEmpty());
    }
}

// A failed log-in leaves the page as it was before it: its own heading,
// the fields as typed, usable again.
TEST_F(MainWindowLogin, AFailedLogInLeavesThePageAsItWas)
{
    webService->setAccount(kUser, "secreto1");
    auto* header = find<QLabel>("labelLoginHeader");
    const QString heading = header->text();
    ASSERT_EQ(heading, QString("Inicia sesión en <b>Zelto Desktop</b>"));
    const struct {
        const char* name;
        bool reachable;
        int message;
    } rows[] = {
        { "wrong password", true, MessageWindow::ErrorInitSession },
        { "service unreachable", false, MessageWindow::ErrorConnexion },
    };
    qputenv("ZELTO_FORCE_ONLINE", "1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MessageRecorder messages;
        if (!row.reachable)
            makeServiceUnreachable();
        typeLogin(kUser, "otra-clave");
        EXPECT_EQ(header->text(), QString("<b>Zelto</b> se está iniciando..."));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isBusy(); }, 30000));
        EXPECT_FALSE(window->isLoggedIn());
        EXPECT_EQ(messages.types, QList<int>({ row.message }));
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(header->text(), heading);
        EXPECT_EQ(email()->text(), kUser);
        EXPECT_EQ(password()->text(), QString("otra-clave"));
        EXPECT_TRUE(find<QWidget>("loginAccount")->isEnabled());
    }
}

// A field showing its error mark holds its message, not a value: the mouse
// on the log-in button logs nobody in with it, nothing stores it, and a
// value put into the field takes the mark away first.
TEST_F(MainWindowLogin, AnErrorMarkIsNeverAValue)
{
    typeLogin(kUser, "12345");
    ASSERT_TRUE(window->isFieldMarked(MainWindow::LoginPasswordMark));
    // The message itself would pass as a password.
    ASSERT_GT(password()->text().size(), 5);
    QTest::mouseClick(find<QPushButton>("pushButtonLoginLogin"), Qt::LeftButton);
    EXPECT_FALSE(window->isLoggedIn());
    EXPECT_FALSE(window->isBusy());
    EXPECT_TRUE(window->isFieldMarked(MainWindow::LoginPasswordMark));

    // A log-in completed while the field shows its mark keeps no password.
    window->showLoggedInUi();
    EXPECT_TRUE(Settings::instance()->password().isEmpty()) << Settings::instance()->password().toStdString();
    EXPECT_FALSE(Settings::instance()->autoLogin());

    // The stored account written into a marked field shows as a password.
    window->showLoginPasswordError(48);
    Settings::instance()->setUsername(kUser);
    Settings::instance()->setPassword("secreto1");
    Settings::instance()->setAutoLogin(true);
    window->fillLoginForm();
    EXPECT_FALSE(window->isFieldMarked(MainWindow::LoginPasswordMark));
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password()->text(), QString("secreto1"));
    EXPECT_TRUE(password()->styleSheet().isEmpty());
}

TEST_F(MainWindowLogin, WelcomePageThatNeverLoadsLeavesTheWindowUsable)
{
    Behaviour silence;
    silence.action = Behaviour::Silence;
    server.setDefaultBehaviour(silence);
    qputenv("ZELTO_FORCE_ONLINE", "1");
    window->showPanel(9, false);
    qputenv("ZELTO_FORCE_ONLINE", "0");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !requestsTo("/zd2/html/desktopWelcomeVideo-en-v2.html").isEmpty() ||
               !requestsTo("/zd2/html/desktopWelcomeVideo-es-v2.html").isEmpty();
    }, 30000));
    // The log-in page still answers the user.
    find<QStackedWidget>("stackedWidget")->setCurrentIndex(1);
    typeLogin(kUser, "secreto1");
    EXPECT_TRUE(window->isLoggedIn());
    EXPECT_TRUE(find<QFrame>("frameWelcome")->isHidden());
}

TEST_F(MainWindowLogin, FailedLogInMessagesLeadToTheAccountPages)
{
    makeServiceUnreachable();
    const struct {
        int errCode;
        void (MessageWindow::*choice)();
        int page;
    } rows[] = {
        { 301, &MessageWindow::slotErrorInitSessionCreateAccount, 2 },
        { 301, &MessageWindow::slotErrorInitSessionRememberPassword, 3 },
        { 301, &MessageWindow::slotErrorInitSessionReturn, 1 },
        { 121, &MessageWindow::slotCreateNewAccount, 2 },
        { 122, &MessageWindow::slotCreateNewAccount, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.errCode);
        MessageRecorder messages;
        messages.answer = [&](MessageWindow* message) { (message->*row.choice)(); };
        find<QStackedWidget>("stackedWidget")->setCurrentIndex(1);
        email()->setText(kUser);
        password()->setText("secreto1");
        QSignalSpy clientAnswers(ServerInterface::instance(), &ServerInterface::loginReceived);
        ServerInterface::instance()->setLoginInProcess(false);
        window->beginBusy();
        qputenv("ZELTO_FORCE_ONLINE", "1");
        window->performLogin(kUser, "secreto1", SearchPreferences(), QString());
        qputenv("ZELTO_FORCE_ONLINE", "0");
        window->slotEndLogin(answer(ServerInterface::Login, row.errCode));
        EXPECT_EQ(messages.types.size(), 1);
        EXPECT_EQ(page(), row.page);
        EXPECT_FALSE(window->isBusy());
        if (row.page == 3) {
            EXPECT_EQ(find<QLineEdit>("lineEditRememberPasswordEmail")->text(), kUser);
        }
        // The client's own answer comes later and changes nothing.
        ASSERT_TRUE(clientAnswers.count() > 0 || clientAnswers.wait(60000));
        EXPECT_EQ(page(), row.page);
        EXPECT_EQ(messages.types.size(), 1);
    }
}

TEST_F(MainWindowLogin, LogInWhoseContentsRequestIsGoneFailsInsteadOfStayingBusy)
{
    MessageRecorder messages;
    webService->setAccount(kUser, "secreto1");
    qputenv("ZELTO_FORCE_ONLINE", "1");
    // Contents answers take a while: the request stays on the wire.
    Behaviour slow;
    slow.delayMs = 1500;
    server.setDefaultBehaviour(slow);
    ServerInterface* client = ServerInterface::instance();
    const struct {
        const char* name;
        int request;  // 0: a real contents request
        bool loggedIn;
    } rows[] = {
        { "no such request", 987654, false },
        { "refused by the client", -1, false },
        // Still held (on the wire, or to be sent again): the log-in waits.
        { "request still held", 0, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.types.clear();
        window->beginBusy();
        const int request = row.request == 0 ? client->getContents(Language::Spanish, false) : row.request;
        if (row.request == 0) {
            ASSERT_NE(request, -1);
        }
        window->waitForLoginContents(request);
        // Another contents exchange ends.
        emit client->signalEndGetContentsAfterLogin();
        if (row.loggedIn) {
            // The log-in keeps waiting for its answer, and nothing is told.
            EXPECT_TRUE(window->isBusy());
            EXPECT_TRUE(messages.types.isEmpty());
            window->endBusy();
        } else {
            EXPECT_FALSE(window->isBusy());
            EXPECT_EQ(messages.types, QList<int>({ MessageWindow::ErrorPlatform }));
            EXPECT_FALSE(window->isLoggedIn());
        }
    }
    qputenv("ZELTO_FORCE_ONLINE", "0");
}

TEST_F(MainWindowLogin, LocalDictionariesOnlyKeepsSearchesOffTheService)
{
    webService->setAccount(kUser, "secreto1");
    qputenv("ZELTO_FORCE_ONLINE", "1");
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isLoggedIn(); }, 30000));
    // The sample's dictionaries are translation dictionaries.
    find<QPushButton>("pushButtonTranslateTab")->click();
    auto searchCalls = [&] {
        int count = 0;
        for (const char* method : { "doDelaySearch", "doNotDelaySearch", "searchInServices",
                                    "searchInSelectedServices", "searchInServicesCorporate" })
            count += soapCalls(QString::fromLatin1(method)).size();
        return count;
    };
    auto* term = find<QComboBox>("lineEditTerm");
    auto* results = find<QWebView>("webView");
    Settings* settings = Settings::instance();
    // The service's pages are styled by the sheet of the interface language,
    // which the program chooses at start and this process may not have.
    const Language::LangEnum language = settings->language();
    settings->setLanguage(Language::Spanish);
    const struct {
        bool localOnly;
        const char* word;
        int serviceSearches;
        const char* shown;  // a text of the page that answers it
    } rows[] = { { true, "casa", 0, "house" }, { false, "house", 1, "house" }, { true, "houses", 0, "house" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        settings->setOfflineSearchOnly(row.localOnly);
        const int before = searchCalls();
        QSignalSpy loaded(results, &QWebView::loadFinished);
        term->lineEdit()->selectAll();
        QTest::keyClicks(term->lineEdit(), QString::fromLatin1(row.word));
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && !window->isPendingSearch()
                   && window->history().current().word() == QString::fromLatin1(row.word);
        }, 30000));
        // The page is set when the answer comes and loads after it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !loaded.isEmpty() && results->page()->mainFrame()->toPlainText().contains(row.shown);
        }, 30000)) << results->page()->mainFrame()->toPlainText().left(300).toStdString();
        EXPECT_EQ(searchCalls(), before + row.serviceSearches);
    }
    settings->setOfflineSearchOnly(false);
    settings->setLanguage(language);
    qputenv("ZELTO_FORCE_ONLINE", "0");
}

// Whatever had the keyboard before (here the menu's button, clicked), after
// a log-out it is in the first empty field of the log-in page, and after
// the log-in in the search box.
TEST_F(MainWindowLogin, TheKeyboardFollowsLogOutAndLogIn)
{
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    auto* term = find<QComboBox>("lineEditTerm");
    auto* menuButton = find<QPushButton>("pushButtonMainMenu");
    ASSERT_TRUE(term && menuButton);
    QTest::mouseClick(menuButton, Qt::LeftButton);
    ASSERT_TRUE(window->mainMenu() && window->mainMenu()->isVisible());
    EXPECT_NE(window->focusWidget(), menuButton) << "a click gave the menu button the keyboard";

    window->slotMenuCloseSession();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isLoggedIn() && !window->isBusy(); }, 30000));
    ASSERT_EQ(email()->text(), kUser);
    EXPECT_EQ(window->focusWidget(), password())
        << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "none");

    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(window->isLoggedIn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == term || term->isAncestorOf(window->focusWidget()); },
                                30000));
}

} // namespace

namespace {

// A tab shows the word in the search box: its results, its error or
// nothing, never an earlier word's. Online, the service stops before the
// second word is searched (its search ends on the connection's error) or
// once its page came; the image and text-translation tabs opened then,
// whose own searches end on that error, show nothing of the first word.
TEST_F(MainWindowLogin, ATabNeverShowsAnEarlierWordsLookUpWhenTheSecondWordsSearchFailed)
{
    tabsAfterTheServiceStopped(true);
}

TEST_F(MainWindowLogin, ATabNeverShowsAnEarlierWordsLookUpWhenTheServiceStoppedAfterTheSecondWord)
{
    tabsAfterTheServiceStopped(false);
}

void MainWindowLogin::tabsAfterTheServiceStopped(bool beforeTheSecondWord)
{
    auto lookups = std::make_shared<LookupStandIn>();
    server.addService(lookups);
    Settings* settings = Settings::instance();
    const QString base = "http://" + server.hostAndPort();
    const QStringList shipped = { settings->translationLookupUrl(), settings->imageLookupLibraryUrl() };
    settings->setTranslationLookupUrl(base + "/language/translate/v2");
    settings->setImageLookupLibraryUrl(base + "/jsapi");
    const auto restore = qScopeGuard([&] {
        settings->setTranslationLookupUrl(shipped.at(0));
        settings->setImageLookupLibraryUrl(shipped.at(1));
        qputenv("ZELTO_FORCE_ONLINE", "0");
    });
    MessageRecorder messages;
    webService->setAccount(kUser, "secreto1");
    qputenv("ZELTO_FORCE_ONLINE", "1");
    typeLogin(kUser, "secreto1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isLoggedIn() && !window->isBusy(); }, 30000));
    auto* term = find<QComboBox>("lineEditTerm");
    auto* images = find<QWebView>("webViewGoogleImages");
    auto inImages = [&](const char* script) { return images->page()->mainFrame()->evaluateJavaScript(script); };
    auto pictures = [&] { return inImages("document.querySelectorAll('#images_content img').length").toInt(); };
    term->setFocus();
    QTest::keyClicks(term->lineEdit(), "casa");
    QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isSearchState(MainWindow::Results); }, 30000));
    window->slotChangeToImagesTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures() > 0; }, 30000));
    window->slotChangeToDefineTab();

    TestingSettings::instance()->setTimeoutMsecs(5000);
    auto searchHouse = [&] {
        term->lineEdit()->selectAll();
        QTest::keyClicks(term->lineEdit(), "house");
        QTest::keyClick(term->lineEdit(), Qt::Key_Return);
    };
    if (beforeTheSecondWord) {
        // The next word's search ends on the connection's error.
        server.stop();
        searchHouse();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.types.isEmpty(); }, 60000));
        EXPECT_EQ(messages.types.first(), int(MessageWindow::ErrorConnexion));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isSearchState(MainWindow::Waiting); }, 60000))
            << "the failed search is still awaited";
    } else {
        searchHouse();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window->isSearchState(MainWindow::Results) && !window->isBusy() && term->currentText() == "house";
        }, 30000));
        server.stop();
    }

    // Each tab opened then: the word in the box, or nothing of casa.
    const struct {
        const char* name;
        std::function<void()> open;
        std::function<bool()> showsCasa;
    } rows[] = {
        { "images", [&] { window->slotChangeToImagesTab(); }, [&] { return pictures() > 0; } },
        { "text translation", [&] { window->slotChangeToGoogleTranslateTab(); },
          [&] { return find<QTextEdit>("textEditGoogleTranslate")->toPlainText().contains("casa"); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int shown = messages.types.size();
        row.open();
        // The tab's search of the word in the box ends (on its error) first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return messages.types.size() > shown; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isSearchState(MainWindow::Waiting); }, 60000));
        QCoreApplication::processEvents();
        if (row.showsCasa()) {
            EXPECT_EQ(term->currentText(), QStringLiteral("casa")) << "the tab shows casa's look-up under another word";
        }
    }
}

} // namespace
