/*
 * Binds the process-wide dictionary engine to one manager, starts it on a thread of its own,
 * answers searches from it and shuts it down. The constructor returns while the set-up may still
 * be running, and searches wait for that thread before they look at the engine's state. Calls into
 * the engine are made under m_engineLock, and g_engineHolder refuses a second manager while one is
 * bound. Shutting down waits for the set-up and for a running search before it finalizes the
 * engine.
 */
#include "offline/ManagerOffline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <exception>
#include <string>

#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "desktop/ShellUtils.h"
#include "log/AppLog.h"
#include "offline/ContentsPaths.h"
#include "platform/DataFolder.h"
#include "platform/TestHooks.h"

namespace {

const char kDictionaryConfiguration[] = "dictionaries.cfg";
const int kResultLimit = 999;

// The engine keeps its state in process-wide objects: one holder at a time.
std::atomic<ManagerOffline*> g_engineHolder{nullptr};

AppLogger* systemLog()
{
    return AppLog::instance()->system();
}

// File names cross to the engine in the file system's own encoding.
std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Set for a maintenance job: its manager sets up no engine.
bool g_withoutEngine = false;

}  // namespace

// Has to be called before the first instance(), because the constructor reads the flag once.
// Without a set-up thread, waitForEngine returns at once.
void ManagerOffline::withoutEngine()
{
    g_withoutEngine = true;
}

ManagerOffline* ManagerOffline::instance()
{
    static ManagerOffline manager(dictionaryFolderCandidates(), appDataFolder());
    // The engine's own statics, made on the set-up's thread once this one
    // was made, end before it at exit: the engine is finalised with the
    // application object instead.
    static const bool finalizedWithTheApplication = [] {
        qAddPostRoutine([] { ManagerOffline::instance()->finalizeEngine(); });
        return true;
    }();
    Q_UNUSED(finalizedWithTheApplication);
    return &manager;
}

ManagerOffline::ManagerOffline(const QStringList& candidateFolders, const QString& logFolder)
{
    ServerInterface::instance()->initialize();
    if (!g_withoutEngine)
        initEngine(candidateFolders, logFolder);
}

ManagerOffline::~ManagerOffline()
{
    // Also covers a manager that the application's post routine does not reach. The wait inside
    // matters even when the engine never started, since the set-up thread uses this object's
    // members.
    finalizeEngine();
}

// The order is the priority: initEngine takes the first folder that holds a configuration. The
// contents folder is listed whether or not it exists, so the list always has an entry to fall back
// on and to name in the log.
QStringList ManagerOffline::dictionaryFolderCandidates()
{
    QStringList folders;
    const QString developer = qEnvironmentVariable("ZELTO_DICTIONARY_FOLDER");
    if (!developer.isEmpty())
        folders << QDir(developer).absolutePath();
    QString contents;
    getContentsFolder(contents);
    folders << contents;
    const QString buildTree = TestHooks::buildTreeDictionaryFolder();
    if (!buildTree.isEmpty())
        folders << buildTree;
    return folders;
}

void ManagerOffline::initEngine(const QStringList& candidateFolders, const QString& logFolder)
{
    // One set-up per manager: a second call would replace a thread that may still be running.
    if (m_setUp)
        return;

    // The engine reads its configuration from the first folder only, so it
    // is bound to the first folder that has one.
    m_dictionaryFolder.clear();
    for (const QString& folder : candidateFolders) {
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(kDictionaryConfiguration)).isFile()) {
            m_dictionaryFolder = folder;
            break;
        }
    }
    // If no candidate has a configuration, the first is still tried. Given A and B with the file
    // only in B, B is bound; with it in neither, A is.
    if (m_dictionaryFolder.isEmpty() && !candidateFolders.isEmpty())
        m_dictionaryFolder = candidateFolders.first();

    if (!DataFolder::create(logFolder))
        systemLog()->warn("Unable to create the dictionary engine's log folder %1", logFolder);
    systemLog()->debug("QVE content path=%1", m_dictionaryFolder);
    systemLog()->debug("QVE log path=%1", logFolder);

    // Claimed here, so that a second manager made at once is refused as
    // surely as a later one.
    bool claimed = false;
    ManagerOffline* none = nullptr;
    if (!g_engineHolder.compare_exchange_strong(none, this)) {
        systemLog()->error(QStringLiteral("ZeltoQVE is already bound by another offline manager"));
    } else if (m_dictionaryFolder.isEmpty()) {
        // Gives the claim back, so that a manager with a folder to try can still bind the engine.
        g_engineHolder = nullptr;
        systemLog()->error(QStringLiteral("ZeltoQVE not initialized: no dictionary folder to try"));
    } else {
        claimed = true;
    }

    connect(OfflineSearchThread::instance(), &OfflineSearchThread::searchReceivedThread, this,
            &ManagerOffline::slotSearchReceivedThread, Qt::UniqueConnection);

    const QString gate = TestHooks::engineSetUpGate();
    // An empty folder tells setUpEngine to leave the engine alone. The thread is started all the
    // same, so a refused manager also logs its outcome.
    const QString folder = claimed ? m_dictionaryFolder : QString();
    // The strings and the list are captured by value because this function returns while the
    // thread runs, and references to its parameters would dangle.
    m_setUp.reset(QThread::create([this, candidateFolders, logFolder, folder, gate] {
        setUpEngine(candidateFolders, logFolder, folder, gate);
    }));
    m_setUp->setObjectName(QStringLiteral("EngineSetUp"));
    m_setUp->start();
}

void ManagerOffline::setUpEngine(const QStringList& candidateFolders, const QString& logFolder,
                                 const QString& folder, const QString& gate)
{
    QElapsedTimer timer;
    timer.start();
    QString working;
    if (!folder.isEmpty()) {
        // The lock is held from before the engine starts until its result is stored, so nobody
        // holding it sees a half-started engine. The wait for the gate file happens under it too.
        QMutexLocker lock(&m_engineLock);
        while (!gate.isEmpty() && !QFileInfo::exists(gate))
            QThread::msleep(10);
        bool initialized = false;
        try {
            Orvantis::initialize(nativePath(logFolder), nativePath(folder));
            initialized = true;
        } catch (const std::exception& e) {
            systemLog()->error("ZeltoQVE initialization failed: %1", QString::fromUtf8(e.what()));
        } catch (...) {
            systemLog()->error(QStringLiteral("ZeltoQVE initialization failed"));
        }
        if (initialized) {
            // The version and the dictionary list are asked for in separate blocks: a failure of
            // either is no failed initialization, and a failing version query does not cost the
            // list.
            try {
                systemLog()->info("ZeltoQVE Version = %1", QString::fromStdString(Orvantis::getVersion()));
            } catch (...) {
            }
            try {
                working = QString::fromStdString(Orvantis::getWorkingDictionaries());
            } catch (const std::exception& e) {
                systemLog()->warn("ZeltoQVE working dictionaries unavailable: %1", QString::fromUtf8(e.what()));
            } catch (...) {
            }
            systemLog()->info("ZeltoQVE WorkingDictionaries = %1", working);
        } else {
            // A failed start is finalized here because finalizeEngine skips an engine not marked
            // as initialized. Releasing the holder afterwards lets another manager try.
            try {
                Orvantis::finalize();
            } catch (...) {
            }
            g_engineHolder = nullptr;
        }
        // An answer of nothing but whitespace counts as no dictionary. The engine then still
        // counts as initialized, which lets searchHtml answer NoDictionary rather than NotBound.
        m_dictionariesFound = !working.simplified().remove(QLatin1Char(' ')).isEmpty();
        engineInitialized = initialized;
    }
    if (!m_dictionariesFound) {
        systemLog()->warn("No offline dictionary found; folders tried: %1",
                          candidateFolders.isEmpty() ? QStringLiteral("none")
                                                     : candidateFolders.join(QStringLiteral("; ")));
    }
    systemLog()->info("Dictionary engine set up in %1 ms", timer.elapsed());
}

bool ManagerOffline::isEngineSetUp() const
{
    return !m_setUp || m_setUp->isFinished();
}

void ManagerOffline::waitForEngine() const
{
    // The set-up thread is let through, as it cannot wait for its own end.
    if (m_setUp && QThread::currentThread() != m_setUp.get())
        m_setUp->wait();
}

// Blocks until the set-up has ended; isEngineSetUp is the question that answers at once.
bool ManagerOffline::isEngineInitialized() const
{
    waitForEngine();
    return engineInitialized;
}

// Does not wait for the set-up thread: called before that thread has taken the lock, it answers an
// empty string. A caller that needs the final answer waits first, as hasWorkingDictionaries does.
QString ManagerOffline::workingDictionaries()
{
    QMutexLocker lock(&m_engineLock);
    if (!engineInitialized)
        return QString();
    try {
        return QString::fromStdString(Orvantis::getWorkingDictionaries());
    } catch (const std::exception& e) {
        systemLog()->warn("ZeltoQVE working dictionaries unavailable: %1", QString::fromUtf8(e.what()));
    } catch (...) {
    }
    return QString();
}

void ManagerOffline::finalizeEngine()
{
    if (m_finalized)
        return;
    // Set before the work, so the destructor's call after the post routine's does nothing.
    m_finalized = true;
    // The set-up cannot be cut short: the store checks it runs end by
    // themselves.
    if (!isEngineSetUp())
        systemLog()->info(QStringLiteral("Waiting for the dictionary engine's set-up to end"));
    waitForEngine();
    // A search still running ends first; nothing may touch the engine after.
    OfflineSearchThread* thread = OfflineSearchThread::instance();
    if (thread->isRunning())
        thread->wait();

    // Taken only after the waits above: the set-up needs this same lock, so waiting for it with
    // the lock held would never end.
    QMutexLocker lock(&m_engineLock);
    if (!engineInitialized)
        return;
    try {
        Orvantis::finalize();
    } catch (...) {
        systemLog()->warn(QStringLiteral("ZeltoQVE finalization failed"));
    }
    // Cleared even when finalizing threw, so later searches answer NotBound instead of reaching an
    // engine that was shut down.
    engineInitialized = false;
    g_engineHolder = nullptr;
}

bool ManagerOffline::hasWorkingDictionaries()
{
    waitForEngine();
    QString working = workingDictionaries().simplified();
    working.remove(QLatin1Char(' '));
    return !working.isEmpty();
}

// Fills `page` only when the outcome is Page; the other outcomes leave it as the caller passed it.
// Searches run one at a time, as the lock is held for the whole engine call.
OfflineSearchThread::Outcome ManagerOffline::searchHtml(const QByteArray& contentKey, const QByteArray& word,
                                                        const QByteArray& context, bool definitions,
                                                        bool translations, QString& page)
{
    // A search asked for during the set-up is answered once it ends.
    waitForEngine();
    QMutexLocker lock(&m_engineLock);
    if (!engineInitialized)
        return OfflineSearchThread::Outcome::NotBound;
    if (!m_dictionariesFound)
        return OfflineSearchThread::Outcome::NoDictionary;
    try {
        const std::string answer =
            Orvantis::searchHtml(contentKey.toStdString(), word.toStdString(), context.toStdString(), kResultLimit,
                                 std::string(), definitions ? 1 : 0, translations ? 1 : 0);
        // The engine can report a failure as the plain text "error" instead of throwing, so both
        // ways lead to EngineError.
        if (answer == "error")
            return OfflineSearchThread::Outcome::EngineError;
        page = QString::fromUtf8(answer.data(), static_cast<int>(answer.size()));
        return OfflineSearchThread::Outcome::Page;
    } catch (...) {
        return OfflineSearchThread::Outcome::EngineError;
    }
}
