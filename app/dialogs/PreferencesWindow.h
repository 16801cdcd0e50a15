#pragma once

#include "dialogs/PopUpShapedwindow.h"
#include "services/ServerInterface.h"

class QPushButton;

// The base of the preference dialogs. "Guardar" stores what the dialog
// shows (storeSettings), saves a corporate installation's settings also when
// nothing changed, and closes; "Cancelar" closes. The content-list answers
// that come while it is open are handled as ContentsReplies says.
class PreferencesWindow : public PopUpShapedwindow
{
    Q_OBJECT

public:
    explicit PreferencesWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void slotSaveSettings();
    void slotCancelSettings();
    void slotEndUpdateContents(const ServerInterface::ControlData& data);
    void slotEndGetContents(const ServerInterface::ControlData& data);
    void slotContentImagesReceived(int errCode);

protected:
    // Connects the two buttons and the web service's content-list answers.
    void connectControls(QPushButton* save, QPushButton* cancel);
    // Stores the dialog's values in the settings.
    virtual void storeSettings() = 0;
    // Stores changed result preferences and asks the web service for the
    // result style they make.
    static void storeSearchPreferences(const SearchPreferences& preferences);
};
