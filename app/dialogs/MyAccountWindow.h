#pragma once

#include "dialogs/PopUpShapedwindow.h"
#include "services/ServerInterface.h"

namespace Ui {
class MyAccountWindowClass;
}

// The logged-in account's data: the name, the birth year and the newsletter
// choice can be changed, the e-mail address only seen. The dialog asks for
// the data when it opens and stays disabled until it arrives; "Guardar"
// checks the birth year and sends the edited record back; the dialog closes
// once the service has taken it.
class MyAccountWindow : public PopUpShapedwindow
{
    Q_OBJECT

public:
    explicit MyAccountWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MyAccountWindow() override;

    bool isYearErrorShown() const { return yearErrorShown; }
    const ServerInterface::AccountInfo& accountRecord() const { return account; }

public slots:
    void slotSave();
    void slotDiscard();
    void slotGetAccountInfoReceived(const ServerInterface::ControlData& data);
    void slotSaveAccountInfoReceived(const ServerInterface::ControlData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui::MyAccountWindowClass* ui;
    bool yearErrorShown = false;
    ServerInterface::AccountInfo account;
};
