#pragma once

#include <QString>

#include "dialogs/PopUpShapedwindow.h"
#include "dialogs/UpdateOwner.h"

class QTimer;
class UpdaterAccess;

namespace Ui {
class AboutWindowClass;
}

// The program's version and the automatic updater's progress, refreshed
// every second: searching, up to date, downloading with a progress bar,
// installed and waiting for a restart, a failed check or download, or no
// check made for want of a connection. Opening it wakes
// the updater from its start-up wait or starts a new check after one has
// ended; an installed update offers a restart through the update-ready
// message, once per opening of the dialog.
class AboutWindow : public PopUpShapedwindow, public UpdateOwner
{
    Q_OBJECT

public:
    // The exit code of the event loop on which the program restarts.
    static constexpr int RestartExitCode = 1000;
    static constexpr int RefreshIntervalMsecs = 1000;

    explicit AboutWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AboutWindow() override;

    // Shows the updater group of `panel` (0 none, 1 searching, 2 up to
    // date, 3 downloading, 4 restart needed, 5 no answer: failed, offline or
    // off) and hides the others.
    void showUpdaterPanel(int panel);
    int updaterPanel() const { return panel; }
    // Reads the updater and shows its state; `startIfIdle` when the dialog
    // opens, so that an ended check starts again.
    void refreshUpdaterState(bool startIfIdle);

    // Answers of the update-ready message.
    void restartForUpdate() override;
    void acceptUpdateLater() override;

public slots:
    void updateState();

protected:
    // Runs the update-ready message modal over this dialog.
    virtual void showUpdateReadyMessage();

private:
    void showOfflinePanel();
    // Searching, or the offline text when a check now would ask nothing.
    void showCheckingPanel(UpdaterAccess* updater);

    Ui::AboutWindowClass* ui;
    QString downloadingText;
    QString upToDateText;
    QString restartText;
    QTimer* refreshTimer = nullptr;
    int panel = 0;
    bool updateMessageOpen = false;
    bool updateMessageAsked = false;
};
