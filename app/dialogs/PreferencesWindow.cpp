/*
 * Gives preference dialogs their common save, cancel and reply handling. A subclass hands its two
 * buttons to connectControls and supplies storeSettings, which slotSaveSettings calls before
 * closing. Replies about the content list are passed on to ContentsReplies together with this
 * dialog.
 */
#include "dialogs/PreferencesWindow.h"

#include <QPushButton>

#include "core/Settings.h"
#include "dialogs/ContentsReplies.h"
#include "platform/ConnectedState.h"

PreferencesWindow::PreferencesWindow(QWidget* parent, Qt::WindowFlags flags)
    : PopUpShapedwindow(parent, flags)
{
}

void PreferencesWindow::connectControls(QPushButton* save, QPushButton* cancel)
{
    ServerInterface* client = ServerInterface::instance();
    connect(save, &QPushButton::clicked, this, &PreferencesWindow::slotSaveSettings);
    connect(cancel, &QPushButton::clicked, this, &PreferencesWindow::slotCancelSettings);
    connect(client, &ServerInterface::updateContentsReceived, this, &PreferencesWindow::slotEndUpdateContents);
    connect(client, &ServerInterface::getContentsReceived, this, &PreferencesWindow::slotEndGetContents);
    connect(client, &ServerInterface::contentImagesReceived, this, &PreferencesWindow::slotContentImagesReceived);
}

void PreferencesWindow::storeSearchPreferences(const SearchPreferences& preferences)
{
    Settings* settings = Settings::instance();
    // The service computes the result pages' style; offline nothing is
    // sent (the request would log in again over the network).
    if (isOnline())
        ServerInterface::instance()->computeStyle(preferences);
    // Stored and saved offline too; only the style request depends on the connection.
    settings->setSearchPreferences(preferences);
    settings->save();
}

void PreferencesWindow::slotSaveSettings()
{
    // Comes before the save below, so that a corporate installation writes the new values.
    storeSettings();
    Settings* settings = Settings::instance();
    if (settings->isCorporate())
        settings->save();
    close();
}

void PreferencesWindow::slotCancelSettings()
{
    // Skips storeSettings, so what was changed in the controls is dropped.
    close();
}

void PreferencesWindow::slotEndUpdateContents(const ServerInterface::ControlData& data)
{
    ContentsReplies::endUpdateContents(this, data);
}

void PreferencesWindow::slotEndGetContents(const ServerInterface::ControlData& data)
{
    ContentsReplies::endGetContents(this, data);
}

void PreferencesWindow::slotContentImagesReceived(int errCode)
{
    ContentsReplies::contentImagesReceived(this, errCode);
}
