// The application library's entry point: the launcher finds `main` by name
// with dlsym and calls it with its own arguments. It runs the whole program:
// start-up, the hand-off to a running instance, the maintenance jobs, the
// services in order, the event loop and the shutdown in reverse order.

#include "capture/BrowserExtensions.h"
#include "capture/OrvantisHooks.h"
#include "capture/WordCapture.h"
#include "capture/WordCaptureEventLoop.h"
#include "core/Language.h"
#include "core/QtSingleApplication.h"
#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "core/TestingSettings.h"
#include "desktop/AutoRun.h"
#include "desktop/Processes.h"
#include "desktop/ProductRegistry.h"
#include "desktop/ShellUtils.h"
#include "desktop/SystemInfo.h"
#include "dialogs/MessageWindow.h"
#include "log/AppLog.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QZeltoStyle.h"
#include "offline/ManagerOffline.h"
#include "offline/Updater.h"
#include "pageguard/PluginsOff.h"
#include "pageguard/ScriptTimeLimit.h"
#include "platform/CrashHandler.h"
#include "platform/DataFolder.h"
#include "platform/NoExecFolder.h"
#include "platform/OwnProcesses.h"
#include "platform/ProcessDisplay.h"
#include "platform/SingleInstance.h"
#include "platform/RefusedVersion.h"
#include "platform/StartAttempt.h"
#include "platform/FileVersion.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/TestHooks.h"
#include "services/Analytics.h"
#include "services/FocusTimeTracker.h"
#include "services/ProxyManager.h"
#include "services/ServerInterface.h"
#include "startup/CommandLine.h"
#include "startup/CrashDialog.h"
#include "startup/Restart.h"
#include "startup/Splash.h"
#include "startup/StartMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QScreen>
#include <QSslSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

constexpr int kMessageTimeoutMsecs = 5000;
// How long a start waits for the running instance to take its "activate":
// one that is busy or still starting answers late, one that hangs or is
// stopped never. The wait is told in the log once it passes the usual time
// of a message.
constexpr int kInstanceAnswerMsecs = 20000;
// How long a restart waits for the process it replaces to end, and a start
// whose message went unanswered for an instance that may be ending.
constexpr int kRestartLockWaitMsecs = 30000;
constexpr int kUnansweredLockWaitMsecs = 5000;
// The exit code of a start that found its data folder in use by an instance
// that does not answer.
constexpr int kExitInstanceBusy = 4;
constexpr int kRestartExitCode = 1000;
// The exit code when an exception ended the run before the event loop did.
constexpr int kExceptionExitCode = -1;
// The exit code of a /install that could not unpack the contents.
constexpr int kExitInstallFailed = 3;

AppLogger* log() { return AppLog::instance()->system(); }

// This start ends by design without a main window (handed to the running
// instance, a maintenance job): a program folder on trial is not held to it.
void noteNoWindowNeeded()
{
    QString why;
    if (!StartAttempt::markNoWindowNeeded(QDir::currentPath(), &why))
        AppLog::instance()->system()->warn("Unable to mark the program folder's start: %1", why);
}

// A line for the person who started the program, and the same in the log.
void tellUser(const QString& text, bool logged = true)
{
    QTextStream(stderr) << "zelto: " << text << '\n';
    if (logged)
        log()->warn(text);
}

// The running instance was asked to show its window; when it runs on
// another display, nothing shows on this one: the user is told here, in the
// language the installer or the system gives (the settings are the running
// instance's).
void tellIfShownElsewhere(QtSingleApplication& app)
{
    const QString ours = qEnvironmentVariable("DISPLAY");
    const QString theirs = processDisplay(static_cast<pid_t>(app.peer() ? app.peer()->holderPid() : -1));
    if (ours.isEmpty() || theirs.isEmpty() || sameDisplay(ours, theirs))
        return;
    log()->info(QStringLiteral("main: the running instance shows its window on display %1, not on %2")
                    .arg(theirs, ours));
    QString code;
    readLanguageFromRegistry(code);
    QTranslator catalog;
    if (catalog.load(Language::catalogPath(Language::chooseLanguage(Language::Default, code, systemLanguage()))))
        QCoreApplication::installTranslator(&catalog);
    MessageWindow message(MessageWindow::NewPasswordSent,
                          QCoreApplication::translate("QObject", "Zelto ya está abierto"),
                          QCoreApplication::translate("QObject", "Zelto ya está abierto en la pantalla %1 y su ventana "
                                                                 "se ha traído al frente allí. Para usarlo en esta "
                                                                 "pantalla, ciérralo allí y vuelve a abrirlo aquí.")
                              .arg(theirs));
    message.exec();
    QCoreApplication::removeTranslator(&catalog);
}

// The installation identifier names a folder: only a plain name will do.
bool isPlainFolderName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.{}-]{1,128}$"));
    return plain.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

// This library's own file, found through one of its own symbols.
QString ownLibraryPath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ownLibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

QString libraryVersion()
{
    int major = 0, minor = 0, build = 0, revision = 0;
    if (!getFileVersion(ownLibraryPath(), major, minor, build, revision))
        return QStringLiteral("0.0.0.0");
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

// The folders whose programs are this installation's: the program folder
// it runs from, the launcher's folder (the installed program is below it)
// and the installation folder (the per-user copies).
QStringList ownProgramFolders(const QString& installFolder)
{
    QStringList folders { QDir::currentPath(), QFileInfo(launcherPath()).absolutePath() };
    if (!installFolder.isEmpty())
        folders << installFolder;
    return folders;
}

// Whether that Chrome keeps a list of outside extensions that ours could be
// on; where it keeps none there is nothing to remove, and nothing failed.
bool chromeExtensionListExists(bool perMachine)
{
    QString file;
    const bool registered = perMachine ? chromePerMachineExtensionPaths(file) : chromePerUserExtensionPaths(file);
    if (registered && QFileInfo(file).exists())
        return true;
    log()->info(QStringLiteral("main: no %1 Chrome extension list; the extension is not registered there")
                    .arg(QLatin1String(perMachine ? "per-machine" : "per-user")));
    return false;
}

void uninstall()
{
    ManagerOffline::instance()->uninstallOfflineContents();
    removeChromeExtensionKey();
    if (chromeExtensionListExists(true) && !removeChromeExtensionPerMachine())
        log()->error("main: Zelto uninstallation error when removing DodeVezovirU Chrome extension per machine");
    log()->info("main: Zelto uninstallation complete!");
}

void uninstallImpersonate()
{
    if (chromeExtensionListExists(false) && !removeChromeExtensionPerUser())
        log()->error("main: Zelto uninstallation error when removing DodeVezovirU Chrome extension per user");
    // Never registered, there is nothing to remove and nothing failed.
    if (!isFirefoxExtensionRegistered())
        log()->info("main: the Firefox extension is not registered; nothing to remove");
    else if (!removeFirefoxExtension())
        log()->error("main: Zelto uninstallation error when removing DodeVezovirU Firefox extension per user");
}

// Unpacks the offline contents; a failure is shown as the launcher shows
// its own (standard error, and a box where a person can see one) and ends
// the start with kExitInstallFailed, which the launcher passes on.
int install(const char* how)
{
    log()->info(QStringLiteral("main: Completing Zelto installation (%1)").arg(QLatin1String(how)));
    QString reason;
    if (!ManagerOffline::instance()->installOfflineContents(&reason)) {
        const QString text = QStringLiteral("The offline contents could not be installed: %1").arg(reason);
        tellUser(text);
        StartMessage::show(QStringLiteral("Zelto Loader"), text);
        return kExitInstallFailed;
    }
    log()->info(QStringLiteral("main: Completed Zelto installation (%1)").arg(QLatin1String(how)));
    return 0;
}

QIcon windowIcon()
{
    QIcon icon;
    for (int size : { 16, 24, 32, 48, 64, 72, 96, 128 })
        icon.addFile(QStringLiteral(":/root/resources/zelto_%1.png").arg(size), QSize(size, size));
    return icon;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void queueStartupAnalytics(const QString& version)
{
    Analytics* analytics = Analytics::instance();
    Settings* settings = Settings::instance();
    analytics->loadPending();
    analytics->event(QStringLiteral("Global.AppStarted"));
    analytics->deviceData(QStringLiteral("Global.ZeltoVersion"), version);
    analytics->deviceData(QStringLiteral("Global.DownloadSource"), settings->downloadSource());
    log()->info("ZD_INSTALL_TYPE = %1", settings->downloadSource());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        analytics->deviceData(QStringLiteral("Global.Screen1Resolution"),
                              QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height()));
    }
    analytics->deviceData(QStringLiteral("Global.NumScreens"), QString::number(QGuiApplication::screens().size()));
    analytics->deviceData(QStringLiteral("Global.OS"), QStringLiteral("Linux"));
    QString osVersion;
    if (osVersionString(osVersion))
        analytics->deviceData(QStringLiteral("Global.OSVersion"), osVersion);
    QString installed;
    analytics->deviceData(QStringLiteral("Global.InstallerVersion"),
                          installerVersion(installed) ? installed : QStringLiteral("unknown"));
    int mib = 0;
    if (physicalMemoryMiB(mib)) {
        const double gib = ((mib / 256 + 1) * 256) / 1024.0;
        analytics->deviceData(QStringLiteral("Global.PhysicalMemory"), QString::asprintf("%.1fGB", gib));
    }
    analytics->deviceData(QStringLiteral("Settings.Language"), languageCode(settings->language()));
    analytics->deviceData(QStringLiteral("Settings.AutoLogin"), flagText(settings->autoLogin()));
    analytics->deviceData(QStringLiteral("Settings.AutoRun"), flagText(settings->autoRun()));
    analytics->deviceData(QStringLiteral("Settings.MinimizeToTray"), flagText(settings->minimizeToTray()));
    analytics->deviceData(QStringLiteral("Settings.ZeltoDecidesWindowPosition"),
                          flagText(settings->zeltoDecidesWindowPosition()));
    analytics->deviceData(QStringLiteral("Settings.HasUserAnsweredAcccount"),
                          flagText(settings->hasUserAnsweredAccount()));
    analytics->deviceData(QStringLiteral("Settings.CaptureCombo"), captureComboName(settings->captureCombo()));
    analytics->deviceData(QStringLiteral("Settings.IsCorporate"), flagText(settings->isCorporate()));
    if (settings->isFirstExecution())
        analytics->eventWithData(QStringLiteral("Global.FirstExecution"), version);
    analytics->deviceData(QStringLiteral("Settings.WindowSize"),
                          QStringLiteral("%1x%2")
                              .arg(settings->mainWindowWidth() / 100 * 100)
                              .arg(settings->mainWindowHeight() / 100 * 100));
    // No .NET on this system.
    analytics->deviceData(QStringLiteral("Global.DotNetVersion"), QStringLiteral("None"));
}

void registerBrowserExtensions()
{
    log()->info("Looking for a Google Chrome installation...");
    if (isChromeInstalledPerUser()) {
        log()->info("Google Chrome installed per user detected.");
        installChromeExtensionPerUser();
    } else if (isChromeInstalledPerMachine()) {
        if (geteuid() != 0) {
            log()->info("Google Chrome installed per machine detected and current user is not an admin user.");
            Analytics::instance()->event(QStringLiteral("Global.GoogleChromeInstalledPerMachineNoAdminUser"));
        }
        installChromeExtensionPerMachine();
    }
    installFirefoxExtension();
}

// Follows the main window's visibility for the crash dialog's "/hidden".
class HiddenFlagWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            CrashHandler::setMainWindowHidden(false);
        else if (event->type() == QEvent::Hide)
            CrashHandler::setMainWindowHidden(true);
        return QObject::eventFilter(watched, event);
    }
};

// The main window exists: a program folder on trial has come up, and it
// has proven itself once the program has been up for a while (or ends
// normally, which the launcher marks). A newer folder that the launcher
// passed over because it failed to start, and an installation folder where
// no program can run, are told once, over the window.
void markProgramFolderStarted(const QString& installFolder, QWidget* window)
{
    // The launcher that watches a folder on trial checks the window named
    // here itself, and proves the folder once it has been shown long
    // enough.
    const QString folder = QDir::currentPath();
    QString why;
    if (!window->isHidden() && !StartAttempt::markWindow(folder, &why, static_cast<quint64>(window->winId())))
        log()->warn("Unable to mark the program folder as started: %1", why);
    // The launcher could not record the trial of a newer folder (the data
    // folder read-only or full) and runs this one instead.
    const QString untried = qEnvironmentVariable(StartAttempt::kUntriedVariable);
    if (!untried.isEmpty()) {
        qunsetenv(StartAttempt::kUntriedVariable);
        log()->warn("Version %1 could not be tried: its start cannot be recorded; running the previous version",
                    untried);
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Zelto"),
            QCoreApplication::translate("GlobalText",
                                        "La versión %1 de Zelto no se ha podido probar porque no se puede escribir "
                                        "en la carpeta de datos (está protegida o llena). Se sigue usando la versión "
                                        "anterior; la versión %1 se probará cuando se pueda escribir allí.")
                .arg(untried),
            QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        // Told now; a start that shows nothing tells it later.
        Registry::writeString(Registry::CurrentUser, QStringLiteral("Software\\Orvantis\\Zelto"),
                              QStringLiteral("ZD_UNTRIED_TOLD"), untried);
    }
    if (installFolder.isEmpty())
        return;
    if (NoExecFolder::takeNotice(installFolder)) {
        log()->warn("Programs cannot run from the installation folder %1; no update is installed", installFolder);
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Zelto"),
            QCoreApplication::translate("GlobalText",
                                        "Zelto no puede actualizarse: la carpeta %1 no permite ejecutar "
                                        "programas. Se sigue usando la versión instalada.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(installFolder))),
            QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    const QString failed = RefusedVersion::takeStartNotice(installFolder);
    if (failed.isEmpty())
        return;
    log()->warn("Version %1 could not start; running the previous version", failed);
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Zelto"),
        QCoreApplication::translate("GlobalText",
                                    "La versión %1 de Zelto no ha podido iniciarse. Se sigue usando la versión "
                                    "anterior, y la versión %1 no se volverá a descargar.")
            .arg(failed),
        QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Steps of the normal run that may throw; returns the event loop's code.
int runApplication(QtSingleApplication& app, const CommandLine& line, const QString& dataFolder,
                   const QString& installFolder, const QString& version, bool& refused)
{
    app.setStyle(new QZeltoStyle);
    app.setWindowIcon(windowIcon());

    TestingSettings::instance()->setDataDir(dataFolder);
    TestingSettings::instance()->load();
    Settings* settings = Settings::instance();
    // The settings report the changes that analytics follows (a first run's
    // load makes some); analytics reads the developer overrides, loaded now.
    settings->setAnalytics(Analytics::instance());
    settings->setDataDir(dataFolder);
    settings->load();
    // From here the window's saves are written off its thread; the shutdown
    // below waits for the last of them.
    settings->setWindowThread(QThread::currentThread());
    const QString lookups = TestingSettings::instance()->lookupBaseUrl();
    if (!lookups.isEmpty()) {
        settings->setTranslationLookupUrl(lookups + QStringLiteral("/language/translate/v2"));
        settings->setDefinitionLookupUrl(lookups + QStringLiteral("/dictionary/json"));
        settings->setImageLookupLibraryUrl(lookups + QStringLiteral("/jsapi"));
        settings->setWebSearchUrl(lookups + QStringLiteral("/search"));
    }
    Analytics::instance()->setDataDir(dataFolder);
    FocusTimeTracker::instance()->setDataDir(dataFolder);
    FocusTimeTracker::instance()->load();
    AppLog::instance()->applyLevel();
    // Before the first web view, whose page starts the web engine; the
    // plugins off before the threads that start programs.
    ScriptTimeLimit::install();
    PluginsOff::install();
    Language::instance()->init();
    log()->info("Language initialized");

    if (!removeOldAutoRun() || !killOldVersionProcess(ownProgramFolders(installFolder))) {
        destroySplash();
        QMessageBox::critical(nullptr, QStringLiteral("Zelto"),
                              QCoreApplication::translate(
                                  "GlobalText", "Se ha detectado una versión anterior de Zelto en el sistema. "
                                                "Desinstálala antes de volver a ejecutar Zelto."));
        refused = true;
        noteNoWindowNeeded();
        settings->finishSaves();
        return -1;
    }

    if (settings->hasInstallationProxy()) {
        QNetworkProxy proxy;
        ProxyManager::makeHttpProxy(proxy, settings->installProxyHost(), settings->installProxyPort(),
                                    settings->installProxyLogin(), settings->installProxyPassword(), true);
    } else {
        ProxyManager::refreshProxySettings();
    }
    queueStartupAnalytics(version);
    registerBrowserExtensions();

    TestingSettings* overrides = TestingSettings::instance();
    QString updateUrl = settings->installUpdateUrl();
    if (updateUrl.isEmpty() || overrides->useTestingUpdateUrl())
        updateUrl = overrides->updateUrl();
    Updater::instance()->configure(installFolder, QDir::currentPath(), overrides->delayUpdateSpanSecs(), updateUrl);
    Updater::instance()->setXmlBounds(overrides->xmlBounds());
    Updater::instance()->start(QThread::InheritPriority);

    if (line.recover) {
        Analytics::instance()->event(QStringLiteral("Global.AppCrashed"));
        log()->warn("Application crashed");
    }
    WordCapture::load();
    ServerInterface::instance()->initialize();
    log()->info("ServerInterface initialized");

    WordCaptureEventLoop captureThread;
    captureThread.start(QThread::InheritPriority);

    MainWindow mainWindow(&app, nullptr, Qt::WindowFlags(), line.hidden);
    HiddenFlagWatcher watcher;
    CrashHandler::setMainWindowHidden(line.hidden);
    mainWindow.installEventFilter(&watcher);
    app.setActivationWindow(&mainWindow, true);
    if (line.hidden) {
        log()->info("Starting with MainWindow hidden");
    } else {
        mainWindow.show();
        mainWindow.raise();
        mainWindow.activateWindow();
        log()->info("MainWindow shown");
    }
    destroySplash();
    markProgramFolderStarted(installFolder, &mainWindow);
    OrvantisHooks::init(&app, static_cast<quintptr>(mainWindow.winId()), &mainWindow, settings->captureCombo());
    if (!line.hidden) {
        mainWindow.raise();
        mainWindow.activateWindow();
    }

    TestHooks::armAfterStart(app);
    // A signal handled before the loop began (in a wait of the start) found
    // no loop to end, and the loop would forget it: the start ends here.
    if (app.endedFromOutside())
        log()->info("Ended from outside before the window's loop began");
    const int exitCode = app.endedFromOutside() ? 0 : app.exec();
    // A quit the user asked for proves a folder on trial; an end from
    // outside (a log-out's signal, the session's end) or by itself proves
    // nothing.
    if (app.quitAskedByUser())
        StartAttempt::markQuitByUser(QDir::currentPath());

    OrvantisHooks::deinit();
    if (WordCaptureEventLoop* loop = WordCaptureEventLoop::instance())
        loop->stop();
    WordCapture::unload();
    Language::instance()->removeTranslator();
    ServerInterface::instance()->cleanup();
    // The period under way when the program ends is kept with the others.
    FocusTimeTracker::instance()->stop();
    FocusTimeTracker::instance()->save();
    Analytics::instance()->event(QStringLiteral("Global.AppStopped"));
    Analytics::instance()->savePending();
    Settings::instance()->finishSaves();
    log()->info("EXITING Zelto gracefully");
    return exitCode;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int main(int argc, char** argv)
{
    // A process started by a crash handler inherits the crash signals blocked.
    CrashHandler::unblockSignals();
    if (argc >= 2 && std::strcmp(argv[1], kCrashDialogSwitch) == 0)
        return runCrashDialog(argc, argv);

    const bool splash = shouldShowSplash(argc, argv);
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    CrashHandler::install(QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()),
                          CommandLine::parse(words).nocopy);
    // No window draws with OpenGL: without this every window is made able
    // to, and the X server's GL driver (tens of MB, with a software
    // renderer's compiler) is loaded at the first window shown.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // The maintenance jobs need no window: without a display they run on an
    // invisible one (a failure is then said on standard error only) rather
    // than ending before they begin. With no display named at all the
    // invisible one is the only one tried, so nothing is said about a
    // display they never needed.
    const CommandLine job = CommandLine::parse(words);
    const bool maintenance = job.install || job.uninstall || job.uninstallImpersonate;
    const QByteArray platformsBefore = qgetenv("QT_QPA_PLATFORM");
    const bool hadPlatforms = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (maintenance && platformsBefore.isEmpty() && noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (maintenance && !platformsBefore.split(';').contains("offscreen"))
        qputenv("QT_QPA_PLATFORM", (platformsBefore.isEmpty() ? QByteArray("xcb") : platformsBefore) + ";offscreen");
    // Whatever this run starts carries its mark: a "quit" from one of them
    // is never taken for the user's.
    OwnProcesses::markChildren();
    QtSingleApplication app(argc, argv, true);
    // Nothing the jobs start inherits the fall-back.
    if (maintenance && hadPlatforms)
        qputenv("QT_QPA_PLATFORM", platformsBefore);
    else if (maintenance)
        qunsetenv("QT_QPA_PLATFORM");
    // A "quit" from a second start stops the capture before the loop ends.
    QObject::connect(&app, &QtSingleApplication::quitRequested, [] {
        OrvantisHooks::deinit();
        WordCapture::unload();
    });
    if (splash)
        showSplash(argc, argv);
    // The library's folder is found through its RUNPATH ($ORIGIN); nothing is
    // added to PATH.

    // Folders. Messages wait until the log exists.
    QStringList early;
    QString dataFolder;
    // Stays empty without a usable installation identifier: the updater
    // then touches no folder, since the data folder also holds other
    // installations' folders.
    QString installFolder;
    QString root;
    if (localAppDataPath(root, false)) {
        dataFolder = QDir::cleanPath(root + QLatin1Char('/') + DataFolder::relativePath());
        QString id;
        if (queryInstallationId(id)) {
            if (isPlainFolderName(id))
                installFolder = dataFolder + QLatin1Char('/') + id + QLatin1Char('/');
            else
                early << QStringLiteral("The installation identifier in the registry is not a plain name; "
                                        "it is ignored");
        }
    } else {
        early << QStringLiteral("Error calling SHGetFolderPath: the user's data folder is unknown");
        dataFolder = appDataFolder();
    }
    if (!DataFolder::create(dataFolder) || !QFileInfo(dataFolder).isWritable()) {
        tellUser(QStringLiteral("the data folder %1 cannot be created or written; settings and the log "
                                "will not be kept").arg(dataFolder), false);
    }
    AppLog::instance()->init(dataFolder);
    Registry::setLogFunction([](const QString& text) { AppLog::instance()->system()->warn(text); });
    for (const QString& text : early)
        tellUser(text);

    const CommandLine line = CommandLine::parse(app.arguments().mid(1));
    if (line.install || line.uninstall || line.uninstallImpersonate)
        ManagerOffline::withoutEngine();
    for (const QString& argument : line.unknown)
        tellUser(QStringLiteral("unknown command-line argument ignored: %1").arg(argument));

    // One instance per data folder, whatever the launcher's path: the
    // folder's lock decides. A crashed process has lost it already (its
    // image was replaced by the crash dialog's).
    app.startInstance(dataFolder);
    bool answered = true;
    if (app.isRunning() && !line.restart) {
        // A job for the running instance, or one that needs no instance.
        if (line.quit || line.uninstall || line.uninstallImpersonate || line.install)
            noteNoWindowNeeded();
        if (line.quit) {
            app.sendMessage(QStringLiteral("quit"), kMessageTimeoutMsecs);
            return 0;
        }
        if (line.uninstall) {
            uninstall();
            AppLog::instance()->shutdown();
            return 0;
        }
        if (line.uninstallImpersonate) {
            uninstallImpersonate();
            AppLog::instance()->shutdown();
            return 0;
        }
        if (line.install) {
            const int result = install("run-offline");
            AppLog::instance()->shutdown();
            return result;
        }
        const int answerMsecs = TestHooks::instanceAnswerMsecs();
        const bool delivered = app.peer()->sendMessage(
            QStringLiteral("activate"), answerMsecs >= 0 ? answerMsecs : kInstanceAnswerMsecs, kMessageTimeoutMsecs,
            [] {
                log()->warn("main: the running instance has not answered in %1 s; waiting for it up to %2 s",
                            kMessageTimeoutMsecs / 1000, kInstanceAnswerMsecs / 1000);
            });
        if (delivered) {
            noteNoWindowNeeded();
            destroySplash();
            tellIfShownElsewhere(app);
            return 0;
        }
        answered = false;
    }
    if (line.quit) {
        noteNoWindowNeeded();
        return 0;
    }
    if (line.uninstall || line.uninstallImpersonate || line.install) {
        noteNoWindowNeeded();
        int result = 0;
        if (line.uninstall) {
            uninstall();
        } else if (line.uninstallImpersonate) {
            removeChromeExtensionKey();
            uninstallImpersonate();
        } else {
            result = install("offline");
        }
        AppLog::instance()->shutdown();
        return result;
    }
    // Started beside an instance that is still ending (a restart), or one
    // that did not answer: this one starts once the lock is free, never
    // beside it.
    if (app.isRunning()) {
        log()->info("main: another instance holds the lock of the data folder; waiting for it to end");
        if (!app.waitToBecomeInstance(answered ? kRestartLockWaitMsecs : kUnansweredLockWaitMsecs)) {
            destroySplash();
            if (app.endedFromOutside()) {
                log()->info("main: ended from outside while waiting for the lock; this start ends");
                AppLog::instance()->shutdown();
                return app.endingSignal() != 0 ? 128 + app.endingSignal() : 0;
            }
            tellUser(QStringLiteral("another Zelto runs with the data folder %1 and did not answer; "
                                    "this start ends").arg(dataFolder));
            // In the user's language, read from the settings that the
            // running instance owns and that this start leaves alone.
            Language::instance()->initWithoutStoring(Settings::storedLanguage(dataFolder));
            // Said before the message waits for the user: the start is over.
            noteNoWindowNeeded();
            StartMessage::show(QStringLiteral("Zelto"), StartMessage::instanceSilentText());
            AppLog::instance()->shutdown();
            return kExitInstanceBusy;
        }
        log()->info("main: the lock of the data folder is free; starting");
    }

    // Before anything reads the contents: an install cut short may have
    // left them set aside.
    ManagerOffline::restoreContentsSetAside();
    QCoreApplication::addLibraryPath(QDir::currentPath());
    const QString version = libraryVersion();
    QCoreApplication::setApplicationVersion(version);
    log()->info("Zelto Version: %1", version);
    log()->info(QStringLiteral("Compiled with Qt: ") + QLatin1String(QT_VERSION_STR));
    log()->info(QStringLiteral("Running with Qt: ") + QLatin1String(qVersion()));
    log()->info(QStringLiteral("Qt supports SSL: ") + flagText(QSslSocket::supportsSsl()));
#ifdef NDEBUG
    log()->info("Running RELEASE configuration");
#else
    log()->info("Running DEBUG configuration");
#endif
    log()->info("STARTING up Zelto");

    int exitCode = kExceptionExitCode;
    bool refused = false;
    try {
        exitCode = runApplication(app, line, dataFolder, installFolder, version, refused);
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Programming error: ") + QString::fromLocal8Bit(e.what());
        log()->fatal(text);
        destroySplash();
        QMessageBox::critical(nullptr, QStringLiteral("Zelto"), text);
    } catch (...) {
        log()->fatal("Unknown programming error");
        destroySplash();
        QMessageBox::critical(nullptr, QStringLiteral("Zelto"), QStringLiteral("Unknown programming error"));
    }
    if (refused)
        return -1;

    log()->info("SHUTTING DOWN Zelto");
    log()->info("Terminating auxiliary processes");
    // Our own capture program only: another session's runs from the same
    // folder and goes on.
    WordCapture::unload();
    // Waits for a set-up still under way, which logs as it ends.
    ManagerOffline::instance()->finalizeEngine();
    AppLog::instance()->shutdown();
    if (exitCode == kRestartExitCode)
        restartApplication();
    // Ended by a signal, after the normal shutdown: the code says so, as it
    // would for a process the signal ended.
    if (app.endingSignal() != 0 && exitCode == 0)
        exitCode = 128 + app.endingSignal();
    return exitCode;
}
