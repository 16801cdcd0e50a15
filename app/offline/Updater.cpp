#include "offline/Updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "AtomicSave.h"
#include "core/SystemUtils.h"
#include "log/AppLog.h"
#include "offline/LibsFolderNames.h"
#include "offline/ProgramFileModes.h"
#include "offline/StagingFolder.h"
#include "platform/ConnectedState.h"
#include "platform/DataFolder.h"
#include "platform/FileVersion.h"
#include "platform/NoExecFolder.h"
#include "platform/RefusedVersion.h"
#include "platform/StartAttempt.h"
#include "services/NetworkAccess.h"

namespace {

AppLogger* log()
{
    return AppLog::instance()->updater();
}

const QLatin1String kTempName("temp");

// The version a program folder's library is marked with; "" without one.
QString folderVersion(const QString& folder)
{
    int major = 0, minor = 0, build = 0, revision = 0;
    if (!getFileVersion(folder + QStringLiteral("/libzelto.so"), major, minor, build, revision))
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
}

// Whether version text `a` is a greater version than `b`, part by part.
bool isNewerVersion(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const int l = i < left.size() ? left[i].toInt() : 0;
        const int r = i < right.size() ? right[i].toInt() : 0;
        if (l != r)
            return l > r;
    }
    return false;
}

} // namespace

Updater* Updater::instance()
{
    // Never destroyed: the thread ends with the process.
    static Updater* updater = new Updater;
    return updater;
}

Updater::Updater() = default;

Updater::~Updater()
{
    m_ending = true;
    wakeUp();
    wakeAfterLogin();
    {
        QMutexLocker lock(&m_modeMutex);
        m_modeCondition.wakeAll();
    }
    wait();
    delete m_networkManager;
}

void Updater::configure(const QString& installFolder, const QString& currentLibsFolder, int maxSleepSecs,
                        const QString& updateBaseUrl)
{
    m_appDataDir = installFolder.isEmpty() ? QString() : QDir::cleanPath(installFolder);
    m_currentLibsDir = QDir::cleanPath(currentLibsFolder);
    m_maxSleepSecs = maxSleepSecs;
    m_updateBaseUrl = updateBaseUrl;
}

QString Updater::newVersion() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_newVersion;
}

int Updater::state() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_state;
}

bool Updater::isOff() const
{
    // The folder is written by configure() before the thread starts and
    // read-only after; the run finds out the other.
    return m_appDataDir.isEmpty() || m_cannotInstall;
}

bool Updater::wasOffline() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_checkedOffline;
}

bool Updater::wouldAskNothing() const
{
    return m_offlineMode || !isOnline();
}

bool Updater::isUpdateReady() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_updateReady;
}

int Updater::filesDone() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_filesDone;
}

int Updater::filesTotal() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_filesTotal;
}

// The run holds each mutex until it waits on its condition, so a wake-up
// that finds the state it is meant for is never lost; the run lets the
// mutex go as soon as it wakes, so these never block for long.
void Updater::wakeUp()
{
    QMutexLocker lock(&m_sleepMutex);
    m_sleepCondition.wakeAll();
}

void Updater::wakeAfterLogin()
{
    QMutexLocker lock(&m_loginMutex);
    m_loginCondition.wakeAll();
}

void Updater::setOfflineMode(bool offline)
{
    QMutexLocker lock(&m_modeMutex);
    m_offlineMode = offline;
    m_modeKnown = true;
    m_modeCondition.wakeAll();
}

void Updater::waitForTheProgramsMode()
{
    QMutexLocker lock(&m_modeMutex);
    while (!m_modeKnown && !m_ending)
        m_modeCondition.wait(&m_modeMutex);
}

bool Updater::isVersionText(const QString& text)
{
    // ASCII digits only (\d would take any script's), and nothing after
    // the last one ($ lets a line end through).
    static const QRegularExpression fourNumbers(QStringLiteral("\\A([0-9]{1,5})\\.([0-9]{1,5})\\.([0-9]{1,5})\\.([0-9]{1,5})\\z"));
    if (text.size() > 23)
        return false;
    const QRegularExpressionMatch match = fourNumbers.match(text);
    if (!match.hasMatch())
        return false;
    for (int part = 1; part <= 4; ++part) {
        if (match.captured(part).toInt() > 65535)
            return false;
    }
    return true;
}

void Updater::setState(int state)
{
    QMutexLocker lock(&m_stateMutex);
    m_state = state;
}

void Updater::run()
{
    log()->info(QStringLiteral("Starting up"));
    if (!m_networkManager)
        m_networkManager = new NetworkAccess;

    if (m_appDataDir.isEmpty()) {
        // Without an installation folder there is nowhere to put a new
        // version that the launcher would find, and nothing to clean.
        log()->warn(QStringLiteral("No installation folder, nothing to update; exiting update thread"));
        QMutexLocker lock(&m_stateMutex);
        m_updateReady = true;
        m_state = UpToDate;
        return;
    }

    cleanInstallationFolder();
    log()->info(QStringLiteral("AppData cleaned up"));
    if (!programsCanRunThere(m_appDataDir + QLatin1Char('/') + kTempName))
        return;

    const int sleepSecs = m_maxSleepSecs > 1 ? int(QRandomGenerator::global()->bounded(m_maxSleepSecs)) : 0;
    log()->info("Going to sleep %1 s", sleepSecs);
    {
        QMutexLocker sleepLock(&m_sleepMutex);
        setState(Sleeping);
        if (sleepSecs > 0 && !m_ending)
            m_sleepCondition.wait(&m_sleepMutex, quint64(sleepSecs) * 1000);
    }
    if (m_ending)
        return;
    // Nothing is asked before the program knows whether it works offline.
    waitForTheProgramsMode();
    if (m_ending)
        return;
    {
        QMutexLocker lock(&m_stateMutex);
        m_state = Checking;
        m_updateReady = false;
        m_filesTotal = 0;
        m_filesDone = 0;
    }

    // Each check makes the folders it stages in, so that nothing is fetched
    // that could not be kept.
    const QString temp = m_appDataDir + QLatin1Char('/') + kTempName;
    auto endRefused = [this] {
        log()->info(QStringLiteral("The version offered was refused before, exiting update thread"));
        QMutexLocker lock(&m_stateMutex);
        m_updateReady = true;
        m_state = UpToDate;
    };
    m_versionRefused = false;
    m_versionAlreadyThere = false;
    // The version is in a kept folder already: the update is ready, and a
    // restart (without /nocopy) runs it.
    auto endAlreadyThere = [this](const QString& version) {
        log()->info(QStringLiteral("The version offered is already installed, exiting update thread"));
        QMutexLocker lock(&m_stateMutex);
        m_newVersion = version;
        m_updateReady = true;
        m_state = Finished;
    };
    QString version;
    if (!checkForUpdate(temp, version)) {
        log()->info(QStringLiteral("Update failed, waiting for first Login OK on update thread"));
        {
            QMutexLocker loginLock(&m_loginMutex);
            setState(WaitingForLogin);
            if (!m_ending)
                m_loginCondition.wait(&m_loginMutex);
        }
        if (m_ending)
            return;
        if (checkForUpdate(temp, version)) {
            log()->info(QStringLiteral("Second update retry ok"));
            if (m_versionRefused)
                return endRefused();
            if (m_versionAlreadyThere)
                return endAlreadyThere(version);
        } else {
            log()->info(QStringLiteral("Update failed, exiting on update thread"));
            setState(Finished);
            return;
        }
    }

    if (m_versionRefused)
        return endRefused();
    if (m_versionAlreadyThere)
        return endAlreadyThere(version);
    const QString running = QCoreApplication::applicationVersion();
    if (version == running) {
        log()->info(QStringLiteral("Version is up to date, exiting update thread"));
        QMutexLocker lock(&m_stateMutex);
        m_updateReady = true;
        m_state = UpToDate;
        return;
    }

    log()->info(QStringLiteral("Retrying update process for verification"));
    if (!checkForUpdate(temp, version)) {
        log()->info(QStringLiteral("Update verification failed, exiting update thread"));
        setState(Finished);
        return;
    }
    if (m_versionRefused)
        return endRefused();
    if (m_versionAlreadyThere)
        return endAlreadyThere(version);
    if (version == running) {
        log()->info(QStringLiteral("Version is up to date, exiting update thread"));
        QMutexLocker lock(&m_stateMutex);
        m_state = UpToDate;
        m_updateReady = true;
        return;
    }
    // The new folder holds the listed files and nothing else: no leftover
    // of an earlier run, no link.
    StagingFolder::keepOnly(temp, m_stagedNames);
    // The program of the new folder must be the version announced: another
    // one would look for an update again at every start.
    QString why;
    if (!stagedVersionIs(temp, version)) {
        if (!RefusedVersion::remember(m_appDataDir, version, &why))
            log()->error("Unable to keep the refused version: %1", why);
        StagingFolder::clear(temp);
        log()->error(QStringLiteral("The new version's files are refused, exiting update thread"));
        setState(Finished);
        return;
    }
    // The launcher prefers the new folder and the next run deletes the
    // older ones: its programs must be able to run first.
    const QStringList cannotRun = programsThatCannotRun(temp, m_currentLibsDir);
    if (!cannotRun.isEmpty()) {
        log()->error("Programs of the new version cannot run (%1), exiting update thread",
                     cannotRun.join(QStringLiteral(", ")));
        setState(Finished);
        return;
    }
    log()->info(QStringLiteral("Update verified, going to rename temp dir"));
    QString next;
    if (!nextLibsFolder(next)) {
        log()->error(QStringLiteral("Unable to get a new update dir, exiting update thread"));
        setState(Finished);
        return;
    }
    if (QFileInfo::exists(next) || !switchToNewFolder(temp, next)) {
        log()->warn("oldDir=%1 newDir=%2", temp, next);
        log()->error(QStringLiteral("Unable to get rename the update dir, exiting update thread"));
        setState(Finished);
        return;
    }
    log()->info("Temp dir successfully renamed to: %1, exiting update thread", next);
    QMutexLocker lock(&m_stateMutex);
    m_updateReady = true;
    m_state = Finished;
}

bool Updater::prepareStaging(const QString& tempFolder)
{
    // The program run from the installed folder ("/nocopy") finds no
    // installation folder: the launcher makes it only when it copies the
    // program. Every folder made here is the user's alone, and temp is a
    // folder of its own, never a link.
    QString why;
    if (!DataFolder::create(m_appDataDir, &why)) {
        log()->error("Unable to create the installation folder: %1", why);
        return false;
    }
    if (!DataFolder::makePrivate(m_appDataDir, &why))
        log()->warn("Unable to make the installation folder private: %1", why);
    if (!StagingFolder::prepare(tempFolder, &why)) {
        log()->error("Unable to create the temp dir: %1", why);
        return false;
    }
    if (!DataFolder::makePrivate(tempFolder, &why))
        log()->warn("Unable to make the temp dir private: %1", why);
    return true;
}

void Updater::cleanInstallationFolder()
{
    const QString current = QFileInfo(m_currentLibsDir).fileName();
    const QStringList folders = QDir(m_appDataDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // While the current folder is on trial, the launcher falls back to the
    // newest older folder that has not failed: it stays too.
    QString fallback;
    if (isLibsFolderName(current) && !StartAttempt::isProven(m_currentLibsDir)) {
        for (const QString& name : folders) {
            if (!isLibsFolderName(name) || compareLibsFolderNames(name, current) >= 0
                || (!fallback.isEmpty() && compareLibsFolderNames(name, fallback) <= 0))
                continue;
            if (StartAttempt::state(m_appDataDir + QLatin1Char('/') + name) != StartAttempt::Failed)
                fallback = name;
        }
    }
    // Running the installed program (as scripts/run.sh runs the build with
    // /nocopy): the newest per-user folder that has proven itself stays when
    // it is a newer version, for a start without /nocopy runs it.
    m_keptLibsDir.clear();
    m_keptVersion.clear();
    m_readyLibsDir.clear();
    m_readyVersion.clear();
    QString ready;
    if (!isLibsFolderName(current)) {
        QString newest;
        QString untried;
        for (const QString& name : folders) {
            if (!isLibsFolderName(name))
                continue;
            const QString path = m_appDataDir + QLatin1Char('/') + name;
            if (StartAttempt::isProven(path)) {
                if (newest.isEmpty() || compareLibsFolderNames(name, newest) > 0)
                    newest = name;
            } else if (StartAttempt::state(path) == StartAttempt::NeverTried
                       && (untried.isEmpty() || compareLibsFolderNames(name, untried) > 0)) {
                untried = name;
            }
        }
        const QString version = newest.isEmpty() ? QString() : folderVersion(m_appDataDir + QLatin1Char('/') + newest);
        if (!version.isEmpty() && isNewerVersion(version, QCoreApplication::applicationVersion())) {
            fallback = newest;
            m_keptLibsDir = m_appDataDir + QLatin1Char('/') + newest;
            m_keptVersion = version;
        }
        // A folder an earlier run fetched and the user has not restarted
        // into yet stays too, when the launcher would choose it: its version
        // is not fetched again, and the restart runs it.
        const QString untriedVersion =
            untried.isEmpty() ? QString() : folderVersion(m_appDataDir + QLatin1Char('/') + untried);
        if (!untriedVersion.isEmpty() && (newest.isEmpty() || compareLibsFolderNames(untried, newest) > 0)) {
            ready = untried;
            m_readyLibsDir = m_appDataDir + QLatin1Char('/') + untried;
            m_readyVersion = untriedVersion;
        }
    }
    for (const QString& name : folders) {
        if (name == current || name == kTempName || name == fallback || name == ready)
            continue;
        removeDirectoryTree(m_appDataDir + QLatin1Char('/') + name);
    }
}

bool Updater::programsCanRunThere(const QString& tempFolder)
{
    bool firstTime = false;
    QString why;
    if (NoExecFolder::check(m_appDataDir, &firstTime, &why))
        return true;
    // Found before anything is fetched; no folder is staged or kept for it.
    if (firstTime)
        log()->error("No update can be installed: %1", why);
    else
        log()->info(QStringLiteral("No update can be installed: programs cannot run from the installation folder"));
    removeDirectoryTree(tempFolder);
    m_cannotInstall = true;
    setState(Finished);
    return false;
}

bool Updater::switchToNewFolder(const QString& tempFolder, const QString& folder)
{
    // The files and folders first, then the new name, each on the disk: a
    // power cut leaves either temp or a whole program folder.
    if (!StagingFolder::syncFolders(tempFolder))
        log()->warn("Unable to sync the folders of %1", tempFolder);
    if (!QDir().rename(tempFolder, folder))
        return false;
    if (!AtomicSave::syncFolder(QFile::encodeName(m_appDataDir).toStdString()))
        log()->warn("Unable to sync %1", m_appDataDir);
    return true;
}

bool Updater::removeDirectoryTree(const QString& path)
{
    // A symbolic link goes itself; what it points to stays.
    return deletePath(path, true);
}

bool Updater::nextLibsFolder(QString& path)
{
    QString greatest;
    const QStringList folders = QDir(m_appDataDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : folders) {
        if (isLibsFolderName(name) && (greatest.isEmpty() || compareLibsFolderNames(name, greatest) > 0))
            greatest = name;
    }
    if (greatest.isEmpty()) {
        path = m_appDataDir + QStringLiteral("/libs_001");
        return true;
    }
    const QString digits = greatest.mid(5);
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number >= 999999999ull)
        return false;
    // The launcher compares numbers as numbers, so "libs_1000" follows
    // "libs_999".
    path = m_appDataDir + QStringLiteral("/libs_") + QStringLiteral("%1").arg(number + 1, 3, 10, QLatin1Char('0'));
    return true;
}

bool Updater::stagedVersionIs(const QString& tempFolder, const QString& version)
{
    int major = 0, minor = 0, build = 0, revision = 0;
    const QString library = tempFolder + QStringLiteral("/libzelto.so");
    if (!StagingFolder::isPlainFile(library) || !getFileVersion(library, major, minor, build, revision)) {
        log()->error("The new libzelto.so carries no version mark; version %1 refused", version);
        return false;
    }
    const QString marked = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(build).arg(revision);
    if (marked != version) {
        log()->error("The new libzelto.so is version %1, not the version announced, %2; version %2 refused",
                     marked, version);
        return false;
    }
    return true;
}
