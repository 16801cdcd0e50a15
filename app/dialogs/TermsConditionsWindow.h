#pragma once

#include "dialogs/ResizablePopUpShapedwindow.h"

class QZeltoWebPage;

namespace Ui {
class TermsConditionsWindowClass;
}

// The product's terms and conditions, the page of the interface language
// from the program's resources, in a resizable frameless dialog. Links
// open outside the dialog, which keeps showing the terms.
class TermsConditionsWindow : public ResizablePopUpShapedwindow
{
    Q_OBJECT

public:
    explicit TermsConditionsWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TermsConditionsWindow() override;

    // The resource page of an interface language (a Language::LangEnum).
    static QString pagePath(int language);

private:
    Ui::TermsConditionsWindowClass* ui;
    QZeltoWebPage* page = nullptr;
};
