#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

#include "core/XmlUtils.h"

class QByteArray;
class QNetworkAccessManager;
class QUrl;

// The update thread. Each run cleans the installation folder, sleeps a
// random time (cut short by wakeUp), checks the update server and brings
// the new version's files into the staging folder "temp" (kept, copied from
// the running version, rebuilt from a delta patch or downloaded, each
// verified by its MD5 digest), waits for a log-in after a failed check,
// verifies with a second check and renames temp into the next numbered
// program folder, which the launcher then prefers. The running program
// folder is never changed.
//
// The about dialog polls the state getters from the GUI thread; all network
// access happens on the update thread through its own access manager.
class Updater : public QThread
{
    Q_OBJECT

public:
    enum State { Sleeping = 0, Checking = 1, Downloading = 2, UpToDate = 3, WaitingForLogin = 4, Finished = 5 };

    static Updater* instance();

    Updater();
    // Ends a waiting or sleeping run and waits for the thread; the
    // process-wide instance is never destroyed.
    ~Updater() override;

    // Before start(). An empty installation folder turns the updates off:
    // nothing is cleaned, fetched or renamed.
    void configure(const QString& installFolder, const QString& currentLibsFolder, int maxSleepSecs,
                   const QString& updateBaseUrl);

    // --- Published state (any thread) ---
    QString newVersion() const;
    int state() const;
    bool isUpdateReady() const;
    int filesDone() const;
    int filesTotal() const;
    // No installation folder was configured, or programs cannot run from
    // it: the updates are off and no run asks the update server.
    bool isOff() const;
    // The last check asked nothing because the program works offline or the
    // machine has no connection: "up to date" then only means "not known".
    bool wasOffline() const;
    // A check made now would ask nothing, for the same reasons.
    bool wouldAskNothing() const;

    // --- Wake-ups and mode (GUI thread) ---
    void wakeUp();
    void wakeAfterLogin();
    // The program's online or offline mode. A run asks the update server
    // nothing before the program has said it once; offline, and while the
    // machine is not connected, it asks nothing at all.
    void setOfflineMode(bool offline);

    // A version text an update may announce: four decimal numbers of at most
    // five digits, each at most 65535, joined by dots, as the program's own
    // version mark is written.
    static bool isVersionText(const QString& text);

    // Test seams: the longest wait for one download (10 minutes by default)
    // and the size limits of downloads.
    void setDownloadTimeoutMs(int msecs) { m_downloadTimeoutMs = msecs; }
    // Before start(): what the manifest may cost to read.
    void setXmlBounds(const XmlBounds& bounds) { m_xmlBounds = bounds; }
    static const int kDescriptorLimit = 8 * 1024 * 1024;

protected:
    void run() override;

private:
    // Run steps.
    void cleanInstallationFolder();
    bool programsCanRunThere(const QString& tempFolder);
    bool switchToNewFolder(const QString& tempFolder, const QString& folder);
    bool removeDirectoryTree(const QString& path);
    bool nextLibsFolder(QString& path);
    void setState(int state);

    // Check and retrieval.
    bool checkForUpdate(const QString& tempFolder, QString& version);
    bool prepareStaging(const QString& tempFolder);
    bool stagedVersionIs(const QString& tempFolder, const QString& version);
    void dropReadyFolderUnlessOffered(const QString& version);
    bool isAlreadyThere(const QString& version) const;
    void waitForTheProgramsMode();
    bool readUpdateJson(const QByteArray& descriptor, QByteArray& manifest);
    bool fetchUpdateFile(const QString& tempFolder, const QString& name, qint64 size, const QString& md5);
    bool fetchByDelta(const QString& target, const QString& current, const QString& name, qint64 size,
                      const QString& md5);
    bool downloadToMemory(const QUrl& url, QByteArray& bytes, qint64 maxBytes);
    QUrl fileUrl(const QString& name, const QString& suffix = QString()) const;

    QString m_newVersion;
    QNetworkAccessManager* m_networkManager = nullptr;
    QString m_updateBaseUrl;
    QString m_appDataDir;
    QString m_currentLibsDir;
    int m_maxSleepSecs = 1000;
    QMutex m_loginMutex;
    mutable QMutex m_stateMutex;
    int m_state = Sleeping;
    bool m_updateReady = false;
    bool m_checkedOffline = false;
    int m_filesTotal = 0;
    int m_filesDone = 0;
    QWaitCondition m_loginCondition;
    bool m_useDeltas = false;
    QMutex m_sleepMutex;
    QWaitCondition m_sleepCondition;
    std::atomic<bool> m_offlineMode{ false };
    QMutex m_modeMutex;
    QWaitCondition m_modeCondition;
    bool m_modeKnown = false;
    // Set by a check: the announced version was refused before.
    bool m_versionRefused = false;
    // Running the installed program: a per-user folder of a newer version
    // that has proven itself, kept, and its version; the check fetches it
    // not again.
    QString m_keptLibsDir;
    QString m_keptVersion;
    // Running the installed program: a per-user folder fetched earlier that
    // has never run, newer than the kept one, and its version. It stays
    // while that version is offered; another offer drops it, so that it
    // neither takes the restart nor adds to the folders kept.
    QString m_readyLibsDir;
    QString m_readyVersion;
    bool m_versionAlreadyThere = false;
    // The files the last check brought into temp, relative to it.
    QStringList m_stagedNames;

    std::atomic<bool> m_ending{ false };
    std::atomic<bool> m_cannotInstall{ false };
    std::atomic<int> m_downloadTimeoutMs{ 600000 };
    XmlBounds m_xmlBounds;
};
