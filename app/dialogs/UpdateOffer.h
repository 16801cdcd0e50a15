#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

// An installed update waits for a restart that a user who only lets Zelto
// start with the session, and brings its window up from the menu or the
// tray, never makes: that user never opens the about box. Once an update
// has waited a day since the user was last told of it (the update-ready
// message, whatever the answer) or, never told, since it was found, it is
// offered again through the about box as soon as the window is up. What
// was told and when is kept in the registry, so the day counts across
// sessions.
class UpdateOffer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultWaitSecs = 24 * 3600;

    // Watches `window` (shown, not minimised, no dialog over the program)
    // and offers an update once it has waited `waitSecs`.
    UpdateOffer(QWidget* window, int waitSecs, QObject* parent = nullptr);

    // The update-ready message has told the user of `version` now.
    static void noteTold(const QString& version);
    // The time the wait of `version` counts from; invalid when none is kept.
    static QDateTime waitingSince(const QString& version);
    // The clock (UTC); tests set another, null restores the system's.
    static void setClock(std::function<QDateTime()> clock);

public slots:
    // Emits offerDue when a ready update has waited long enough and the
    // window is up.
    void check();

signals:
    void offerDue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    int m_waitSecs;
    QTimer* m_timer;
};
