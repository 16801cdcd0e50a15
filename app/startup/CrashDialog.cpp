/*
 * Runs the crash dialog as a small program of its own, with its own application object, log and
 * settings. The arguments are read first, then the log and language are set up, and the modal box
 * decides what follows. Only the restart button starts the launcher, with arguments rebuilt from
 * the ones received.
 */
#include "startup/CrashDialog.h"

#include "core/Language.h"
#include "core/Settings.h"
#include "desktop/ShellUtils.h"
#include "log/AppLog.h"
#include "platform/DataFolder.h"
#include "platform/TestHooks.h"
#include "startup/Restart.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <cstring>

int runCrashDialog(int argc, char** argv)
{
    QString crashedId;
    bool hidden = false;
    bool noCopy = false;
    // Index 1 is the switch itself. Anything but the two exact, case-sensitive flags is taken as
    // the process id, and the last such argument wins.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "/hidden") == 0)
            hidden = true;
        else if (std::strcmp(argv[i], "/nocopy") == 0)
            noCopy = true;
        else
            crashedId = QString::fromUtf8(argv[i]);
    }
    // Built after the loop because QApplication may remove the Qt options it recognises from argv.
    QApplication app(argc, argv);

    // The dialog speaks the user's language when there are settings to say
    // which; it never creates them.
    const QString dataFolder = appDataFolder();
    // The log is opened only in a folder that already exists.
    if (QFileInfo(dataFolder).isDir())
        AppLog::instance()->init(dataFolder);
    AppLogger* log = AppLog::instance()->system();
    log->error("The program ended unexpectedly (process %1); showing the crash dialog", crashedId);
    log->info("Crash dialog command line: %1", QCoreApplication::arguments().join(QLatin1Char(' ')));
    Settings* settings = Settings::instance();
    settings->setDataDir(dataFolder);
    if (QFileInfo::exists(settings->settingsFilePath())) {
        settings->load();
        // With the default language no catalogue is loaded here, and the Spanish source texts
        // appear.
        if (settings->language() != Language::Default)
            Language::instance()->init();
    }

    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("Zelto"));
    box.setText(QCoreApplication::translate("QObject", "Error inesperado. Por favor, reinicia Zelto Desktop."));
    QPushButton* close = box.addButton(QCoreApplication::translate("QObject", "Cerrar"), QMessageBox::RejectRole);
    QPushButton* restart = box.addButton(QCoreApplication::translate("QObject", "Reiniciar"), QMessageBox::AcceptRole);
    // Escape or closing the window counts as the close button, so neither starts the program
    // again.
    box.setEscapeButton(close);
    box.setDefaultButton(restart);

    const QByteArray answer = TestHooks::crashDialogAnswer();
    if (!answer.isEmpty()) {
        // The click waits for the event loop that exec() starts; a non-empty answer other than
        // "restart" closes.
        QTimer::singleShot(0, &box, [&box, close, restart, answer] {
            (answer == "restart" ? restart : close)->click();
        });
    }
    box.exec();

    if (box.clickedButton() == restart) {
        QStringList arguments;
        if (hidden)
            arguments << QStringLiteral("/hidden");
        // The id must follow "/recover", as CommandLine::parse() takes a bare number before it as
        // unknown.
        arguments << QStringLiteral("/recover") << crashedId;
        // The restart runs from the folder the crashed start ran from.
        if (noCopy)
            arguments << QStringLiteral("/nocopy");
        if (!startLauncher(arguments))
            log->error("Unable to execute zelto_loader");
    }
    AppLog::instance()->shutdown();
    return -1;
}
