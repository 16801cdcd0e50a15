#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

// The updater thread: after a start delay it checks the update address for
// a newer program version and installs it into a new numbered program
// folder. For now the thread keeps its configuration and state only; the
// check and the download follow with the update subsystem.
class Updater : public QThread
{
    Q_OBJECT

public:
    enum State { Sleeping = 0, Checking = 1, Downloading = 2, UpToDate = 3, WaitingForLogin = 4, Finished = 5 };

    static Updater* instance();

    void configure(const QString& installFolder, const QString& programFolder, int delaySecs,
                   const QString& updateUrl);

    State state() const;
    // The version being downloaded or installed; empty before a check
    // found one.
    QString newVersion() const;
    // Files of the update downloaded so far and in all.
    int filesDone() const;
    int filesTotal() const;
    // An update is installed and waits for the program to restart.
    bool isUpdateReady() const;
    // Ends the random wait after start-up at once.
    void wakeUp();
    bool wakeUpRequested() const;
    QString installFolder() const;
    QString programFolder() const;
    int delaySecs() const;
    QString updateUrl() const;

protected:
    void run() override;

private:
    Updater();

    mutable QMutex m_mutex;
    State m_state = Sleeping;
    QString m_installFolder;
    QString m_programFolder;
    int m_delaySecs = 0;
    QString m_updateUrl;
    QString m_newVersion;
    int m_filesDone = 0;
    int m_filesTotal = 0;
    bool m_updateReady = false;
    bool m_wakeUp = false;
};
