#pragma once

#include "dialogs/PreferencesWindow.h"

class QCheckBox;

namespace Ui {
class ResultsWindowClass;
}

// Which sections of an entry the results page shows: twelve flags of the
// stored search preferences. A change is stored and sent at once as a
// ComputeStyle request, from which the web service builds the result style.
class ResultsWindow : public PreferencesWindow
{
    Q_OBJECT

public:
    explicit ResultsWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ResultsWindow() override;

protected:
    void storeSettings() override;

private:
    static constexpr int FlagCount = 12;
    // Each box with the flag of the preferences it shows.
    struct Box {
        QCheckBox* box;
        bool SearchPreferences::*flag;
    };
    Box boxes[FlagCount];
    bool statesAtOpening[FlagCount];

    Ui::ResultsWindowClass* ui;
};
