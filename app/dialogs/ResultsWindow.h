#pragma once

#include "dialogs/PopUpShapedwindow.h"
#include "services/ServerInterface.h"

class QCheckBox;

namespace Ui {
class ResultsWindowClass;
}

// Which sections of an entry the results page shows: twelve flags of the
// stored search preferences. A change is stored and sent at once as a
// ComputeStyle request, from which the web service builds the result style.
class ResultsWindow : public PopUpShapedwindow
{
    Q_OBJECT

public:
    explicit ResultsWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ResultsWindow() override;

public slots:
    void slotSaveSettings();
    void slotCancelSettings();
    void slotEndUpdateContents(const ServerInterface::ControlData& data);
    void slotEndGetContents(const ServerInterface::ControlData& data);
    void slotContentImagesReceived(int errCode);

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
