#include "dialogs/UpdateOffer.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "dialogs/UpdaterAccess.h"
#include "log/AppLog.h"
#include "platform/Registry.h"

namespace {

const char kKey[] = "Software\\Orvantis\\Zelto";
// "<version> <UTC time>": one value, so a version is never read with
// another's time.
const char kToldValue[] = "ZD_UPDATE_TOLD";
// The updater's state once a run has ended; with an update ready, a new
// program folder waits for the restart.
const int kFinished = 5;

std::function<QDateTime()>& offerClock()
{
    static std::function<QDateTime()> now;
    return now;
}

QDateTime now()
{
    return offerClock() ? offerClock()() : QDateTime::currentDateTimeUtc();
}

void store(const QString& version, const QDateTime& at)
{
    const QString text = version + QLatin1Char(' ') + at.toUTC().toString(Qt::ISODate);
    if (!Registry::writeString(Registry::CurrentUser, QString::fromLatin1(kKey), QString::fromLatin1(kToldValue), text))
        AppLog::instance()->updater()->warn("Unable to keep when the update to version %1 was offered", version);
}

} // namespace

UpdateOffer::UpdateOffer(QWidget* window, int waitSecs, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_waitSecs(qMax(1, waitSecs))
    , m_timer(new QTimer(this))
{
    // Checked once a minute, and at once when the window comes up.
    connect(m_timer, &QTimer::timeout, this, &UpdateOffer::check);
    m_timer->start(qMin(m_waitSecs, 60) * 1000);
    m_window->installEventFilter(this);
}

void UpdateOffer::noteTold(const QString& version)
{
    if (version.isEmpty())
        return;
    AppLog::instance()->updater()->info("The update to version %1 is offered", version);
    store(version, now());
}

QDateTime UpdateOffer::waitingSince(const QString& version)
{
    QString text;
    if (!Registry::readString(Registry::CurrentUser, QString::fromLatin1(kKey), QString::fromLatin1(kToldValue), text))
        return QDateTime();
    const int space = text.indexOf(QLatin1Char(' '));
    if (space <= 0 || text.left(space) != version)
        return QDateTime();
    QDateTime since = QDateTime::fromString(text.mid(space + 1), Qt::ISODate);
    return since.isValid() ? since.toUTC() : QDateTime();
}

void UpdateOffer::setClock(std::function<QDateTime()> clockFunction)
{
    offerClock() = std::move(clockFunction);
}

void UpdateOffer::check()
{
    UpdaterAccess* updater = UpdaterAccess::instance();
    if (!updater->exists() || updater->isOff() || updater->state() != kFinished || !updater->isUpdateReady())
        return;
    const QString version = updater->newVersion();
    if (version.isEmpty())
        return;
    const QDateTime current = now();
    const QDateTime since = waitingSince(version);
    // Found now, or a clock set back past the time kept: the day counts
    // from now.
    if (!since.isValid() || since > current) {
        store(version, current);
        return;
    }
    if (since.secsTo(current) < m_waitSecs)
        return;
    // Offered to someone at the window, never over a dialog the user has
    // open.
    if (!m_window->isVisible() || m_window->isMinimized() || QApplication::activeModalWidget())
        return;
    AppLog::instance()->updater()->info("The update to version %1 has waited since %2; offering it again", version,
                                        since.toString(Qt::ISODate));
    store(version, current);
    emit offerDue();
}

bool UpdateOffer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, &UpdateOffer::check);
    return QObject::eventFilter(watched, event);
}
