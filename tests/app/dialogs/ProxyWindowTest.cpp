/*
 * Drives the proxy settings dialog through its named widgets and checks what it stores and what
 * that does to real requests. A test puts a mode and field values into the shared Settings object,
 * opens the dialog, clicks and types, then saves or cancels. Saving changes the stored values;
 * ProxyManager::refreshProxySettings must then run to turn them into Qt's application proxy, which
 * the tests inspect or send a request through. Loopback servers play the script host and the
 * forwarding proxy. Settings, application proxy and interface language are shared by the whole
 * process, so cases set or restore them around their checks.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "EnvironmentValue.h"
#include "ForwardProxyStandIn.h"
#include "LibraryDialogsSupport.h"
#include "DialogTestSupport.h"
#include "PacScriptStandIn.h"
#include "core/Language.h"
#include "dialogs/ProxyWindow.h"
#include "services/ProxyAutoConfig.h"
#include "services/ProxyManager.h"

namespace {

const QString kOriginName = QStringLiteral("origin.zelto.test");

// The file dialog as the test plays it.
class ScriptedProxyWindow : public ProxyWindow
{
public:
    // Path handed back when the dialog asks for a file; empty stands for a cancelled chooser.
    QString chosen;
    // Counts the requests, which tells a cancelled choice apart from a button that did nothing.
    int asked = 0;

protected:
    QString choosePacFile() override
    {
        ++asked;
        return chosen;
    }
};

// Gives each test two loopback servers: the inherited one hands out proxy scripts, and the one
// named proxy forwards requests and counts them. The scripts have to name the forwarding server's
// address, which ties the two together.
class ProxyWindowTest : public LibraryDialogsTest
{
protected:
    void SetUp() override
    {
        LibraryDialogsTest::SetUp();
        // Online, so that the scripts are downloaded.
        forcedOnline = std::make_unique<EnvironmentValue>("ZELTO_FORCE_ONLINE", "1");
        scripts = std::make_shared<PacScriptStandIn>();
        scripts->setFixtureFolder(QStringLiteral(ZELTO_SOURCE_DIR "/teststandins/services/fixtures"));
        server.addService(scripts);
        forwarder = std::make_shared<ForwardProxyStandIn>();
        forwarder->addLoopbackName(kOriginName);
        proxy.addService(forwarder);
        // The address is read after the start, when the server has its port, and is then passed to
        // the scripts. A failed start ends SetUp, and the test body is not run.
        ASSERT_TRUE(proxy.start());
        scripts->setProxyAddress(proxy.hostAndPort());
        // The application proxy belongs to the whole process, so one left by an earlier test would
        // reroute this test's requests.
        ProxyManager::unsetApplicationProxy(true);
        ProxyAutoConfig::setProgramPath(ZELTO_PROGRAM_DIR "/zelto_pac");
    }

    // The application proxy is removed before the server behind it stops, so that later requests
    // are not sent to a closed port. The base class is torn down last because SetUp started with
    // it.
    void TearDown() override
    {
        ProxyAutoConfig::setProgramPath(QString());
        ProxyManager::unsetApplicationProxy(true);
        proxy.stop();
        forcedOnline.reset();
        LibraryDialogsTest::TearDown();
    }

    // The flags are stored independently, so a test can create combinations such as manual and
    // script together, which the dialog has to resolve to one mode.
    static void storeMode(bool manual, bool script, bool detect)
    {
        Settings* settings = Settings::instance();
        settings->setUseProxy(manual);
        settings->setUseScriptAuto(script);
        settings->setUseAutoDetect(detect);
    }

    // Gives each field its own value, so that a field filled from the wrong setting, or lost in a
    // save, shows up.
    static void storeFields()
    {
        Settings* settings = Settings::instance();
        settings->setProxyServer(QStringLiteral("proxy.example.org"));
        settings->setProxyPort(QStringLiteral("3128"));
        settings->setProxyUsername(QStringLiteral("ana"));
        settings->setProxyPassword(QStringLiteral("pr0xyClave"));
        settings->setProxyLocalAddresses(QStringLiteral("*.local; intranet"));
        settings->setProxyScriptUrl(QStringLiteral("http://127.0.0.1:80/fichero.pac"));
    }

    // Finds a child by type and object name. A missing widget is reported by name, but the pointer
    // is returned either way and callers use it directly, so the names must match the dialog's.
    template <typename T>
    static T* child(QWidget& dialog, const char* name)
    {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void type(QWidget& dialog, const char* field, const QString& text)
    {
        child<QLineEdit>(dialog, field)->setText(text);
    }

    static void save(QWidget& dialog) { child<QPushButton>(dialog, "pushButtonSave")->click(); }

    // Requests a script from the origin name on the script server's port and gives the outcome as
    // an error code. The manager has no proxy of its own and so follows the application proxy;
    // being new in each call, it reuses no connection opened under earlier settings.
    QNetworkReply::NetworkError fetchOrigin()
    {
        QNetworkAccessManager manager;
        // Declared after the manager, so the reply is deleted first.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(
            QUrl(QStringLiteral("http://%1:%2/pac/direct.pac").arg(kOriginName).arg(server.port())))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The signal arrives through the event loop, which the spy runs for up to 8 seconds. After
        // that the result is TimeoutError, which matches neither outcome the tests expect.
        if (!finished.wait(8000))
            return QNetworkReply::TimeoutError;
        return reply->error();
    }

    // Installs a proxy that no test saves, recognisable by its host name. If it is still there
    // after a refresh, the refresh left the application proxy alone.
    static void installSentinel()
    {
        ProxyManager::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("sentinel"), 9), true);
    }

    std::unique_ptr<EnvironmentValue> forcedOnline;
    LoopbackHttpServer proxy;
    std::shared_ptr<ForwardProxyStandIn> forwarder;
    std::shared_ptr<PacScriptStandIn> scripts;
};

const char* const kManualFields[] = {"lineEditServer", "lineEditPort", "lineEditProxyUser", "lineEditPwd",
                                     "lineEditDontUseProxy"};
const char* const kManualLabels[] = {"labelServer", "labelPort", "labelProxyUser", "labelPwd", "labelDontUseProxy"};

} // namespace

TEST_F(ProxyWindowTest, OpensInTheStoredModeWithEveryStoredValueFilledIn)
{
    struct Row {
        bool manual, script, detect;
        const char* checked;
        bool manualOn, scriptOn;
    };
    const Row rows[] = {
        {false, false, false, "radioButtonNoProxy", false, false},
        {false, false, true, "radioButtonDetect", false, false},
        {false, true, false, "radioButtonUseScript", false, true},
        {true, false, false, "radioButtonUseProxy", true, false},
        // Both stored: the manual proxy wins.
        {true, true, false, "radioButtonUseProxy", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.checked);
        storeFields();
        storeMode(row.manual, row.script, row.detect);
        ProxyWindow dialog;
        int checkedCount = 0;
        for (const char* name : {"radioButtonNoProxy", "radioButtonDetect", "radioButtonUseProxy", "radioButtonUseScript"}) {
            const bool isChecked = child<QRadioButton>(dialog, name)->isChecked();
            // A bool adds 0 or 1, so a sum of 1 means exactly one button is checked.
            checkedCount += isChecked;
            // Going through QByteArray compares the characters; two plain char pointers would
            // compare addresses.
            EXPECT_EQ(isChecked, QByteArray(name) == row.checked) << name;
        }
        EXPECT_EQ(checkedCount, 1);
        const QString grey = QStringLiteral("QLineEdit { background-color: rgba(197,197,197,255); }");
        const QString white = QStringLiteral("QLineEdit { background-color: rgba(255,255,255,255); }");
        // The background follows the enabled state. In the script row these five fields are
        // disabled and grey, while lineEditDirection below is enabled and white.
        for (const char* name : kManualFields) {
            EXPECT_EQ(child<QLineEdit>(dialog, name)->isEnabled(), row.manualOn) << name;
            EXPECT_EQ(child<QLineEdit>(dialog, name)->styleSheet(), row.manualOn ? white : grey) << name;
        }
        for (const char* name : kManualLabels)
            EXPECT_EQ(child<QLabel>(dialog, name)->isEnabled(), row.manualOn) << name;
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditDirection")->isEnabled(), row.scriptOn);
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditDirection")->styleSheet(), row.scriptOn ? white : grey);
        EXPECT_EQ(child<QPushButton>(dialog, "filePAC")->isEnabled(), row.scriptOn);
        EXPECT_EQ(child<QLabel>(dialog, "labelPAC")->isEnabled(), row.scriptOn);

        // Filled in whatever the mode.
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditServer")->text(), QString("proxy.example.org"));
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditPort")->text(), QString("3128"));
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditProxyUser")->text(), QString("ana"));
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditPwd")->text(), QString("pr0xyClave"));
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditDontUseProxy")->text(), QString("*.local; intranet"));
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditDirection")->text(), QString("http://127.0.0.1:80/fichero.pac"));
        EXPECT_TRUE(dialog.findChild<QPushButton*>("closeButton") != nullptr);
    }
}

TEST_F(ProxyWindowTest, RadioButtonsSwitchTheGroupsWithoutClearingThem)
{
    storeFields();
    storeMode(true, false, false);
    ProxyWindow dialog;
    // Each click moves the dialog to another mode. The server text is read while its field is
    // disabled, which shows that leaving the manual mode keeps its values.
    child<QRadioButton>(dialog, "radioButtonUseScript")->click();
    EXPECT_FALSE(child<QLineEdit>(dialog, "lineEditServer")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dialog, "lineEditDirection")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "lineEditServer")->text(), QString("proxy.example.org"));
    child<QRadioButton>(dialog, "radioButtonDetect")->click();
    EXPECT_FALSE(child<QLineEdit>(dialog, "lineEditServer")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "lineEditDirection")->isEnabled());
    child<QRadioButton>(dialog, "radioButtonUseProxy")->click();
    EXPECT_TRUE(child<QLineEdit>(dialog, "lineEditPwd")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "filePAC")->isEnabled());
}

TEST_F(ProxyWindowTest, SavingWritesOneModeAndKeepsTheTypedValues)
{
    struct Row {
        bool manual, script, detect;  // stored before opening
        const char* click;            // nothing when null
        int mode;                     // read back after the save
    };
    // The third row clicks nothing: with manual and script both stored, opening and saving alone
    // must settle on manual. The fourth starts from script and must end with no proxy.
    const Row rows[] = {
        {true, false, false, "radioButtonDetect", ProxyManager::ProxyAutoDetect},
        {false, false, false, "radioButtonUseScript", ProxyManager::ProxyScriptURL},
        {true, true, false, nullptr, ProxyManager::ProxyManual},
        {false, true, false, "radioButtonNoProxy", ProxyManager::NoProxy},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.click ? row.click : "no click");
        storeFields();
        storeMode(row.manual, row.script, row.detect);
        {
            // The dialog has its own block, so it is gone before the settings are reloaded and
            // cannot influence what is read back.
            ProxyWindow dialog;
            if (row.click)
                child<QRadioButton>(dialog, row.click)->click();
            type(dialog, "lineEditServer", QStringLiteral(" otro.example.org "));
            dialog.show();
            save(dialog);
            EXPECT_FALSE(dialog.isVisible());
        }
        reloadSettings();
        Settings* settings = Settings::instance();
        EXPECT_EQ(settings->proxyMode(), row.mode);
        EXPECT_EQ(settings->isProxyManual(), row.mode == ProxyManager::ProxyManual);
        // As typed, not trimmed; the other fields as stored.
        EXPECT_EQ(settings->proxyServer(), QString(" otro.example.org "));
        EXPECT_EQ(settings->proxyPort(), QString("3128"));
        EXPECT_EQ(settings->proxyPassword(), QString("pr0xyClave"));
        EXPECT_EQ(settings->proxyLocalAddresses(), QString("*.local; intranet"));
        EXPECT_EQ(settings->proxyScriptUrl(), QString("http://127.0.0.1:80/fichero.pac"));
    }
}

TEST_F(ProxyWindowTest, CancelAndCloseWriteNothing)
{
    storeFields();
    storeMode(false, false, true);
    // Both ways out get the same unsaved edits, manual mode and port 8080. The stored mode must
    // stay automatic detection and the port 3128 after either button.
    for (const char* button : {"pushButtonCancel", "closeButton"}) {
        SCOPED_TRACE(button);
        ProxyWindow dialog;
        child<QRadioButton>(dialog, "radioButtonUseProxy")->click();
        type(dialog, "lineEditPort", QStringLiteral("8080"));
        dialog.show();
        child<QPushButton>(dialog, button)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Settings::instance()->proxyMode(), ProxyManager::ProxyAutoDetect);
        EXPECT_EQ(Settings::instance()->proxyPort(), QString("3128"));
        // The setters called at the start have not created the file either, so its absence shows
        // that the dialog wrote nothing to disk.
        EXPECT_FALSE(QFile::exists(settingsPath()));
    }
}

TEST_F(ProxyWindowTest, ThePasswordIsNeverShownLoggedOrStoredInClear)
{
    storeMode(true, false, false);
    ProxyWindow dialog;
    QLineEdit* password = child<QLineEdit>(dialog, "lineEditPwd");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->acceptDrops());
    type(dialog, "lineEditServer", QStringLiteral("127.0.0.1"));
    type(dialog, "lineEditPort", QString::number(proxy.port()));
    type(dialog, "lineEditProxyUser", QStringLiteral("ana"));
    password->setText(QStringLiteral("Zx9-secreto-proxy"));
    save(dialog);
    // Saving does not apply the proxy by itself. Finding the exact password in the applied proxy
    // shows that it comes through the save unchanged, although the file must not contain it as
    // typed.
    ProxyManager::refreshProxySettings();
    EXPECT_EQ(QNetworkProxy::applicationProxy().password(), QString("Zx9-secreto-proxy"));

    QFile stored(settingsPath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    // Guards the next check, which an empty file would pass without proving anything.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains("Zx9-secreto-proxy"));
    EXPECT_FALSE(logText().contains("Zx9-secreto-proxy"));

    // Shown again as dots only.
    ProxyWindow reopened;
    EXPECT_EQ(child<QLineEdit>(reopened, "lineEditPwd")->echoMode(), QLineEdit::Password);
    // displayText gives what is drawn, which in Password mode is the mask characters and not the
    // text itself.
    EXPECT_NE(child<QLineEdit>(reopened, "lineEditPwd")->displayText(), QString("Zx9-secreto-proxy"));
}

TEST_F(ProxyWindowTest, ASavedManualProxyCarriesTheTrafficOnceApplied)
{
    storeMode(false, false, false);
    {
        ProxyWindow dialog;
        child<QRadioButton>(dialog, "radioButtonUseProxy")->click();
        type(dialog, "lineEditServer", QStringLiteral("127.0.0.1"));
        type(dialog, "lineEditPort", QString::number(proxy.port()));
        save(dialog);
    }
    // What the main window does once the dialog has closed.
    ProxyManager::refreshProxySettings();
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    EXPECT_EQ(applied.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(applied.hostName(), QString("127.0.0.1"));
    EXPECT_EQ(applied.port(), proxy.port());
    EXPECT_EQ(fetchOrigin(), QNetworkReply::NoError);
    EXPECT_EQ(forwarder->relayedCount(), 1);

    // Back to no proxy: the name only the proxy knows is out of reach.
    {
        ProxyWindow dialog;
        child<QRadioButton>(dialog, "radioButtonNoProxy")->click();
        save(dialog);
    }
    ProxyManager::refreshProxySettings();
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(fetchOrigin(), QNetworkReply::HostNotFoundError);
    // Still 1 from the first request: the failed one was not relayed.
    EXPECT_EQ(forwarder->relayedCount(), 1);
}

TEST_F(ProxyWindowTest, PortsThatNameNoPortInstallNoProxy)
{
    // None of these is a number from 1 to 65535: 70000 is too large, -1 is negative, and "80 80"
    // is not a single number.
    for (const char* port : {"0", "70000", "abc", "", "-1", "80 80"}) {
        SCOPED_TRACE(port);
        installSentinel();
        storeMode(false, false, false);
        {
            ProxyWindow dialog;
            child<QRadioButton>(dialog, "radioButtonUseProxy")->click();
            type(dialog, "lineEditServer", QStringLiteral("127.0.0.1"));
            type(dialog, "lineEditPort", QString::fromLatin1(port));
            save(dialog);
        }
        // Stored as typed; refused when applied.
        EXPECT_EQ(Settings::instance()->proxyPort(), QString::fromLatin1(port));
        ProxyManager::refreshProxySettings();
        // The host itself is usable, so its absence shows that the port alone stopped this proxy
        // from being installed.
        EXPECT_NE(QNetworkProxy::applicationProxy().hostName(), QString("127.0.0.1"));
        EXPECT_TRUE(logText().contains(QStringLiteral("Wrong format on Proxy port: %1").arg(QLatin1String(port))));
    }
}

TEST_F(ProxyWindowTest, ScriptLocationsByScheme)
{
    QTemporaryDir dir;
    const QString local = QDir(dir.path()).filePath("local.pac");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script sends every address to the forwarding proxy. It is written at run time because it
    // has to carry the port that server received.
    file.write("function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" + QByteArray::number(proxy.port())
               + "\"; }\n");
    // Closing flushes the text to disk before a refresh reads it.
    file.close();

    struct Row {
        QString location;
        bool throughProxy;
    };
    // The first three rows are readable as an http address, a bare path and a file URL. The others
    // fail in different ways: a gopher address on a live host, an unknown scheme, and a path with
    // no file behind it.
    const Row rows[] = {
        {QStringLiteral("http://%1/pac/proxy.pac").arg(server.hostAndPort()), true},
        {local, true},
        {QUrl::fromLocalFile(local).toString(), true},
        {QStringLiteral("gopher://%1/pac/proxy.pac").arg(server.hostAndPort()), false},
        {QStringLiteral("zelto-unknown:proxy.pac"), false},
        {local + ".missing", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location.toStdString());
        // Put back for each row. Otherwise the proxy installed by one readable location would
        // still be there for the next, and a script that was not read would pass.
        installSentinel();
        {
            ProxyWindow dialog;
            child<QRadioButton>(dialog, "radioButtonUseScript")->click();
            type(dialog, "lineEditDirection", row.location);
            save(dialog);
        }
        EXPECT_EQ(Settings::instance()->proxyMode(), ProxyManager::ProxyScriptURL);
        ProxyManager::refreshProxySettings();
        if (row.throughProxy) {
            // The sentinel uses port 9, so finding the forwarding proxy's port means the script
            // was read and evaluated.
            EXPECT_EQ(QNetworkProxy::applicationProxy().port(), proxy.port());
        } else {
            // Nothing could be read: the proxy stays as it was.
            EXPECT_EQ(QNetworkProxy::applicationProxy().hostName(), QString("sentinel"));
            EXPECT_TRUE(logText().contains("Cannot get contents located in " + row.location));
        }
    }
}

TEST_F(ProxyWindowTest, TheOpenButtonPutsTheChosenFileIntoTheAddress)
{
    storeMode(false, true, false);
    Settings::instance()->setProxyScriptUrl(QStringLiteral("/etc/old.pac"));
    ScriptedProxyWindow dialog;
    // An empty choice, as after a cancelled chooser, must leave the address as it was.
    dialog.chosen.clear();
    child<QPushButton>(dialog, "filePAC")->click();
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(child<QLineEdit>(dialog, "lineEditDirection")->text(), QString("/etc/old.pac"));
    dialog.chosen = QStringLiteral("/home/ana/nuevo.pac");
    child<QPushButton>(dialog, "filePAC")->click();
    EXPECT_EQ(child<QLineEdit>(dialog, "lineEditDirection")->text(), QString("/home/ana/nuevo.pac"));
}

// The real chooser opens in the user's home folder, whatever the program's
// folder, and speaks the interface language, Qt's own texts included.
TEST_F(ProxyWindowTest, TheFileChooserOpensAtHomeInTheInterfaceLanguage)
{
    // Two separate folders, so that a chooser opening in the current folder instead of the home
    // folder is noticed.
    QTemporaryDir userHome, elsewhere;
    // Checked before HOME, the current folder and the language change, since a failed assertion
    // returns at once and would skip the restoring at the end.
    ASSERT_TRUE(userHome.isValid() && elsewhere.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QString oldCurrent = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(userHome.path()));
    QDir::setCurrent(elsewhere.path());
    storeMode(false, true, false);  // the script's button is live
    Language* language = Language::instance();
    const Language::LangEnum before = language->language();
    language->init();
    const struct {
        Language::LangEnum language;
        const char* cancel;
        const char* lookIn;
    } rows[] = {
        { Language::Catalan, "Cancel\u00b7la", "Cerca a:" },
        { Language::Italian, "Annulla", "Cerca in:" },
        { Language::English, "Cancel", "Look in:" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(languageCode(row.language).toStdString());
        language->loadTranslation(row.language);
        ProxyWindow dialog;
        dialog.show();
        QString folder, cancel, lookIn;
        // Parentless, so that our windows' style sheets stay off it, yet
        // modal and kept in front of the dialog.
        bool parentless = false, inFront = false, modal = false;
        // The chooser runs its own loop: it is read and closed from there.
        QTimer poll;
        // Runs inside the chooser's loop every 20 ms and does nothing until a visible chooser
        // exists. The values are copied into the locals before reject, because that ends the loop
        // and lets the click below return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFileDialog* chooser = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<QFileDialog*>(top); found && found->isVisible())
                    chooser = found;
            }
            if (!chooser)
                return;
            folder = chooser->directory().absolutePath();
            parentless = chooser->parentWidget() == nullptr;
            // The link is made between the native windows: a transient parent keeps the chooser in
            // front of the dialog even though it has no parent widget.
            inFront = chooser->windowHandle() && dialog.windowHandle()
                      && chooser->windowHandle()->transientParent() == dialog.windowHandle();
            modal = chooser->isModal() && QApplication::activeModalWidget() == chooser;
            // buttonBox and lookInLabel are object names inside Qt's own file dialog. If one is
            // missing, its string stays empty and the comparison after the click fails.
            if (auto* box = chooser->findChild<QDialogButtonBox*>("buttonBox"))
                cancel = box->button(QDialogButtonBox::Cancel)->text();
            if (auto* label = chooser->findChild<QLabel*>("lookInLabel"))
                lookIn = label->text();
            chooser->reject();
        });
        poll.start(20);
        // Blocks until the timer has rejected the chooser, so the checks below see the values it
        // collected. If no chooser was found, folder is still empty and the first check fails.
        child<QPushButton>(dialog, "filePAC")->click();
        poll.stop();
        EXPECT_EQ(folder, QDir(userHome.path()).absolutePath());
        EXPECT_TRUE(parentless);
        EXPECT_TRUE(inFront);
        EXPECT_TRUE(modal);
        EXPECT_EQ(cancel, QString::fromUtf8(row.cancel));
        EXPECT_EQ(lookIn, QString::fromUtf8(row.lookIn));
    }
    language->removeTranslator();
    language->loadTranslation(before);
    // Leaves the temporary folder before it is removed at the end of the scope.
    QDir::setCurrent(oldCurrent);
    qputenv("HOME", oldHome);
}

namespace {

TEST_F(ProxyWindowTest, TitleAndScriptExamplesInEachLanguage)
{
    const struct {
        Language::LangEnum language;
        const char* title;
        const char* examples;
        const char* path;  // the example file, in the language's own words
        const char* url;
    } rows[] = {
        { Language::Spanish, "Conexión", "Ejemplos:", "/home/usuario/fichero.pac", "http://127.0.0.1:80/fichero.pac" },
        { Language::English, "Connection", "Examples:", "/home/user/file.pac", "http://127.0.0.1:80/file.pac" },
        { Language::Catalan, "Connexió", "Exemples:", "/home/usuari/fitxer.pac", "http://127.0.0.1:80/fitxer.pac" },
        { Language::Russian, "Подключение", "Примеры:", "/home/пользователь/файл.pac",
          "http://127.0.0.1:80/файл.pac" },
        { Language::Italian, "Connessione", "Esempi:", "/home/utente/file.pac", "http://127.0.0.1:80/file.pac" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(languageCode(row.language).toStdString());
        // Selected before the dialog is built, so that its texts are made in this language. Being
        // declared first, it is also released after the dialog.
        dialogtest::ScopedLanguage language(row.language);
        ProxyWindow dialog;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(row.title));
        // The examples name a local file as this system writes paths, and
        // an address.
        const QString hint = child<QLabel>(dialog, "labelPAC")->text();
        EXPECT_TRUE(hint.contains(QString::fromUtf8(row.examples))) << hint.toStdString();
        // Matched together with the italic tags, so a translation that loses the markup around an
        // example fails as well.
        EXPECT_TRUE(hint.contains("<i>" + QString::fromUtf8(row.path) + "</i>")) << hint.toStdString();
        EXPECT_TRUE(hint.contains("<i>" + QString::fromUtf8(row.url) + "</i>")) << hint.toStdString();
        // A drive letter would mean a Windows path, while the rows expect paths that start at the
        // root with forward slashes.
        EXPECT_FALSE(hint.contains("C:")) << hint.toStdString();
    }
}

} // namespace
