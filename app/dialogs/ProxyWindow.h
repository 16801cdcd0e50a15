#pragma once

#include "dialogs/PopUpShapedwindow.h"

class QLineEdit;

namespace Ui {
class ProxyWindowClass;
}

// The connection options: no proxy, automatic detection, a manual HTTP
// proxy or a PAC script. It only edits and saves the proxy values of the
// settings store; the main window applies them once the dialog has closed.
class ProxyWindow : public PopUpShapedwindow
{
    Q_OBJECT

public:
    explicit ProxyWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ProxyWindow() override;

public slots:
    void slotSaveSettings();
    void slotCancelSettings();
    // Check states: 2 (Qt::Checked) switches the group on, anything else off.
    void slotUseProxyManual(int state);
    void slotUseProxyScript(int state);
    void slotRadioButtonUseOther(bool checked);
    void slotRadioButtonUseManual(bool checked);
    void slotRadioButtonUseScript(bool checked);
    void slotOpenFilePAC();

protected:
    // Asks for a PAC file; empty when the user cancelled. Tests replace it.
    virtual QString choosePacFile();

private:
    void loadSettings();
    static void setFieldEditable(QLineEdit* field, bool editable);

    Ui::ProxyWindowClass* ui;
};
