#pragma once

class QDialog;


#include "services/ServerInterface.h"

// The content-list answers that the settings and result-sections dialogs
// handle while they are open, also for requests other windows made: a
// failure is told (message type 2 for a connection error, 3 otherwise) and
// closes the dialog.
namespace ContentsReplies {

// The message type that tells the user about a failed request.
int messageTypeForError(int errCode);
// Shows the failure's message modal over `dialog`, then closes it.
void reportFailure(QDialog* dialog, int errCode);

void contentImagesReceived(QDialog* dialog, int errCode);
void endUpdateContents(QDialog* dialog, const ServerInterface::ControlData& data);
void endGetContents(QDialog* dialog, const ServerInterface::ControlData& data);

// On opening: a corporate installation whose stored list is in the
// interface language asks for the covers of that list.
void requestStoredCovers();

} // namespace ContentsReplies
