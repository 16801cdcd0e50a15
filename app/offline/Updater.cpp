#include "offline/Updater.h"

#include "core/AppLog.h"

#include <QMutexLocker>

Updater* Updater::instance()
{
    static Updater* updater = new Updater;
    return updater;
}

Updater::Updater() = default;

void Updater::configure(const QString& installFolder, const QString& programFolder, int delaySecs,
                        const QString& updateUrl)
{
    QMutexLocker lock(&m_mutex);
    m_installFolder = installFolder;
    m_programFolder = programFolder;
    m_delaySecs = delaySecs;
    m_updateUrl = updateUrl;
}

Updater::State Updater::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

QString Updater::installFolder() const { QMutexLocker lock(&m_mutex); return m_installFolder; }
QString Updater::programFolder() const { QMutexLocker lock(&m_mutex); return m_programFolder; }
int Updater::delaySecs() const { QMutexLocker lock(&m_mutex); return m_delaySecs; }
QString Updater::updateUrl() const { QMutexLocker lock(&m_mutex); return m_updateUrl; }

QString Updater::newVersion() const { QMutexLocker lock(&m_mutex); return m_newVersion; }
int Updater::filesDone() const { QMutexLocker lock(&m_mutex); return m_filesDone; }
int Updater::filesTotal() const { QMutexLocker lock(&m_mutex); return m_filesTotal; }
bool Updater::isUpdateReady() const { QMutexLocker lock(&m_mutex); return m_updateReady; }
bool Updater::wakeUpRequested() const { QMutexLocker lock(&m_mutex); return m_wakeUp; }

void Updater::wakeUp()
{
    QMutexLocker lock(&m_mutex);
    m_wakeUp = true;
}

void Updater::run()
{
    AppLog::instance()->updater()->info("Updater: configured for %1 (%2); checking for updates is not built yet",
                                        updateUrl(), installFolder());
    QMutexLocker lock(&m_mutex);
    m_state = Finished;
}
