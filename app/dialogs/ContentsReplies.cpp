/*
 * Handles the answers to content-list requests on behalf of an open dialog. Failures go through
 * reportFailure, which may show a message and closes the dialog, while a received list is merged
 * into the settings and saved together with the language it was asked in. That stored language and
 * the corporate flag set here later decide whether requestStoredCovers asks for the covers of the
 * stored list.
 */
#include "dialogs/ContentsReplies.h"

#include <QDialog>

#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "dialogs/ContentWidget.h"
#include "dialogs/MessageWindow.h"

namespace ContentsReplies {

int messageTypeForError(int errCode)
{
    return errCode == ServerInterface::ConnectionError ? MessageWindow::ErrorConnexion : MessageWindow::ErrorPlatform;
}

void reportFailure(QDialog* dialog, int errCode)
{
    // A refused stored password is told by the main window, which returns
    // to the log-in page: the dialog only goes.
    if (errCode == ServerInterface::LoginRefused) {
        dialog->close();
        return;
    }
    MessageWindow message(static_cast<MessageWindow::MessageType>(messageTypeForError(errCode)), dialog);
    // Blocks until the user dismisses the message, so the dialog stays visible behind it and
    // closes only afterwards.
    message.exec();
    dialog->close();
}

void contentImagesReceived(QDialog* dialog, int errCode)
{
    if (errCode != ServerInterface::NoError)
        reportFailure(dialog, errCode);
}

void endUpdateContents(QDialog* dialog, const ServerInterface::ControlData& data)
{
    if (data.errCode != ServerInterface::NoError)
        reportFailure(dialog, data.errCode);
    Settings* settings = Settings::instance();
    settings->setLanguageContents(settings->language());
    settings->save();
    dialog->close();
}

void endGetContents(QDialog* dialog, const ServerInterface::ControlData& data)
{
    if (data.errCode != ServerInterface::NoError) {
        reportFailure(dialog, data.errCode);
        return;
    }
    // Other installations keep nothing from this answer: neither list, language nor flag changes.
    Settings* settings = Settings::instance();
    if (!settings->isCorporate())
        return;
    settings->setLanguageContents(settings->language());
    // Without this flag requestStoredCovers would ask for nothing, even with a list in the right
    // language.
    setHasRequestedSettingsCorporate(true);
    settings->mergeContents(data.contents);
    settings->save();
}

void requestStoredCovers()
{
    Settings* settings = Settings::instance();
    if (settings->isCorporate() && hasRequestedSettingsCorporate()
        && settings->languageContents() == settings->language()) {
        // A cover size set earlier is kept. Otherwise the form's size at a ratio of 1 is used,
        // since there is no window here to take a ratio from.
        ServerInterface* client = ServerInterface::instance();
        if (!client->coverSize().isValid())
            client->setCoverSize(ContentWidget::shownCoverSize(nullptr));
        client->requestContentImages(settings->contents());
    }
}

} // namespace ContentsReplies
