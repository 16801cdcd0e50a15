#pragma once

#include <QPushButton>

class QEvent;
class QString;

// One page button of the photo panel's navigation strip. The selected one
// reads as plain grey text; the others look like links.
class QButtonFlickr : public QPushButton
{
    Q_OBJECT

public:
    QButtonFlickr(const QString& text, int index);

    int index() const { return m_index; }
    bool isSelected() const { return m_selected; }

    virtual void setSelected(bool selected);

protected:
    bool event(QEvent* event) override;

private:
    int m_index;
    bool m_selected = false;
};
