#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

#include "offline/OfflineSearchThread.h"
#include "services/ServerInterface.h"

struct SearchPreferences;

// The application's one gateway to the dictionary engine and the keeper of
// the online/offline mode. It binds the engine when it is created, answers
// searches from the installed dictionaries on the offline search thread,
// stands in for the web-service log-in and contents list while offline, and
// finalises the engine at shutdown. Replies travel as ServerInterface
// records through signals named like the web-service client's.
//
// Lives on the GUI thread. The engine is set up on a thread of its own,
// started by the constructor: opening the stores may first check each of
// them in a program of its own, which on a first start takes seconds, and
// the window need not wait for it. Whatever needs the engine waits for the
// set-up to end: a search on the search thread, the queries and the
// finalisation where they are called. Every engine call, from any thread,
// is made under the manager's engine lock. The engine is process-wide: only
// one manager may hold it at a time.
class ManagerOffline : public QObject
{
    Q_OBJECT

public:
    static ManagerOffline* instance();
    // Called before the first instance() by a job that searches nothing
    // (installing or removing the contents): that instance sets up no
    // engine, which would only probe what the job is about to replace.
    static void withoutEngine();

    // Binds the engine to the first of `candidateFolders` that holds a
    // dictionary configuration (or to the first of them when none does),
    // logging to `logFolder`, and starts the engine's set-up. instance()
    // passes dictionaryFolderCandidates() and the data folder.
    ManagerOffline(const QStringList& candidateFolders, const QString& logFolder);
    // Waits for the set-up, stops the search thread (waiting for a running
    // search) and finalises the engine.
    ~ManagerOffline() override;

    // Where the engine may find dictionaries, in order of preference: the
    // folder named by ZELTO_DICTIONARY_FOLDER, the contents folder beside
    // the launcher (where an install puts the sample dictionary) and, for
    // the build tree's program only, the build tree's sample folder.
    static QStringList dictionaryFolderCandidates();

    // --- Engine binding and state ---

    // Waits for the set-up first.
    void finalizeEngine();
    // Whether the set-up has ended; it does not wait.
    bool isEngineSetUp() const;
    // Waits for the set-up to end (at once on the set-up's own thread).
    void waitForEngine() const;
    // These wait for the set-up.
    bool isEngineInitialized() const;
    // The folder the engine was bound to.
    const QString& dictionaryFolder() const { return m_dictionaryFolder; }
    bool hasWorkingDictionaries();
    static bool isLocalEdition() { return true; }

    // --- Online/offline mode ---

    bool isOfflineMode() const;
    void setOfflineMode(bool offline);
    bool isConnected() const;
    bool isDisconnected() const;
    // Decides the mode at each search; true when the program is offline now.
    // `changed` (may be null) tells whether the mode changed.
    bool updateOnlineOfflineMode(bool* changed);
    void setXslRequested() { xslRequested = true; }

    // --- Offline stand-ins for web-service operations ---
    // Both answer through ServerInterface's signals before they return.

    int login(const QString& user, const QString& password, const SearchPreferences& preferences,
              const QString& campaignId);
    int getContents(int language, bool downloadCovers);

    // --- Searches: the online twins' arguments, then the two page scripts ---
    // Each returns the search's sequence number, or -1 when a search is
    // still running; the answer is searchReceived with that number.

    int searchInServicesCorporate(const QString& word, const QString& context, const QStringList& services,
                                  bool definition, bool translation, bool images, int action,
                                  const QString& interfaceLanguage, const QString& callbackScript,
                                  const QString& captureScripts);
    int searchInSelectedServices(const QString& word, const QString& context, const QStringList& services,
                                 bool definition, bool translation, bool images, int action,
                                 const QString& interfaceLanguage, const QString& callbackScript,
                                 const QString& captureScripts);
    int searchInServices(const QString& word, const QString& context, const QStringList& services, bool definition,
                         bool translation, bool images, int action, const QString& interfaceLanguage,
                         const QString& callbackScript, const QString& captureScripts);
    int searchNoDelay(const QString& word, const QString& context, bool definition, bool translation, bool images,
                      int action, const QString& interfaceLanguage, const QString& callbackScript,
                      const QString& captureScripts);
    int search(const QString& word, const QString& context, bool definition, bool translation, bool images,
               int action, const QString& interfaceLanguage, const QString& callbackScript,
               const QString& captureScripts);
    int startOfflineSearch(const QString& word, const QString& context, bool definitions, bool translations,
                           bool images, int action, const QString& interfaceLanguage, const QString& callbackScript,
                           const QString& captureScripts);

    // The engine search itself, under the engine lock; called on the search
    // thread. `page` gets the engine's page (UTF-8 decoded) on Page.
    OfflineSearchThread::Outcome searchHtml(const QByteArray& contentKey, const QByteArray& word,
                                            const QByteArray& context, bool definitions, bool translations,
                                            QString& page);

    // --- Contents installation ---

    // The most entries contents.zip may hold, far more than the real
    // archive holds: a larger one is refused before anything is unpacked.
    static constexpr int DefaultMaxContentsEntries = 20000;
    // The most the entries of contents.zip may add up to once unpacked:
    // this many times the archive's own size, but at least
    // MinContentsBytesLimit and at most DefaultMaxContentsBytes. A larger
    // archive is refused before anything is unpacked.
    static constexpr int DefaultMaxContentsRatio = 100;
    static constexpr qint64 MinContentsBytesLimit = 64LL * 1024 * 1024;
    static constexpr qint64 DefaultMaxContentsBytes = 8LL * 1024 * 1024 * 1024;

    // Unpacks contents.zip; false, with why in `reason` when given, when
    // it is missing, unreadable (also when it holds more entries than
    // allowed), too large, larger than the free space, fails to unpack or
    // holds refused entries. The entries are unpacked into a folder of
    // their own beside the contents folder and moved into it only when
    // every one came out whole: a refused or failed archive leaves the
    // contents folder as it was.
    bool installOfflineContents(QString* reason = nullptr);
    // For tests: the most entries contents.zip may hold, the ratio and the
    // ceiling of its unpacked size, and how free space is found.
    void setMaxContentsEntries(int count) { m_maxContentsEntries = count; }
    void setMaxContentsRatio(int ratio) { m_maxContentsRatio = ratio; }
    void setMaxContentsBytes(qint64 bytes) { m_maxContentsBytes = bytes; }
    void setFreeSpaceQuery(std::function<qint64(const QString& folder)> query) { m_freeSpaceQuery = std::move(query); }
    // The most contents.zip of `archiveBytes` may unpack to.
    qint64 contentsBytesLimit(qint64 archiveBytes) const;
    bool uninstallOfflineContents();
    // An install cut short between its two renames (where the file system
    // cannot exchange folders) leaves no contents folder and the old one set
    // aside beside it: this puts it back. True when it did.
    static bool restoreContentsSetAside();

signals:
    void searchReceived(const ServerInterface::ControlData& data);
    // Declared for the main window; offline log-ins answer through
    // ServerInterface::loginReceived.
    void loginReceived(const ServerInterface::ControlData& data);

public slots:
    void slotSearchReceivedThread(const ServerInterface::ControlData& data);

private:
    void initEngine(const QStringList& candidateFolders, const QString& logFolder);
    // On the set-up's own thread: binds the engine to `folder` (none when
    // the engine was not claimed) and reads its dictionaries; `gate` is the
    // tests' (TestHooks::engineSetUpGate).
    void setUpEngine(const QStringList& candidateFolders, const QString& logFolder, const QString& folder,
                     const QString& gate);
    QString workingDictionaries();

    bool xslRequested = false;
    // Written under the engine lock; read after the set-up ended.
    std::atomic<bool> engineInitialized{false};
    int nextSeqNum = 0;

    // Finalised with the application: at exit the search thread (a static
    // made after the manager) is gone before the destructor runs.
    bool m_finalized = false;
    QMutex m_engineLock;
    // Started once, by the constructor; kept until the destructor so that
    // every thread may wait for it.
    std::unique_ptr<QThread> m_setUp;
    bool m_dictionariesFound = false;
    QString m_dictionaryFolder;
    int m_maxContentsEntries = DefaultMaxContentsEntries;
    int m_maxContentsRatio = DefaultMaxContentsRatio;
    qint64 m_maxContentsBytes = DefaultMaxContentsBytes;
    std::function<qint64(const QString&)> m_freeSpaceQuery;
};
