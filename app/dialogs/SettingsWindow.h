#pragma once

#include "dialogs/PreferencesWindow.h"

namespace Ui {
class SettingsWindowClass;
}

// The general preferences: result text size, capture combination, start
// with the desktop session, window placement, local dictionaries only and
// the interface language. "Guardar" writes them into the settings store,
// re-arms the capture hooks for a new combination, switches the language
// through the main window (the parent) and asks the web service for a new
// result style when the text size changed. The tray and speech-rate
// sections are hidden; their stored values pass through unchanged.
class SettingsWindow : public PreferencesWindow
{
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SettingsWindow() override;

protected:
    void storeSettings() override;

private:
    // The combination code of a shown item and back; the command key of
    // other systems is never offered.
    static int comboIndexForCode(int code);
    static int codeForComboIndex(int index);

    Ui::SettingsWindowClass* ui;
    int textSizeIndexAtOpening = -1;
};
