#pragma once

#include <QComboBox>

class QEvent;

// The search box: an editable combo box whose tool tip tells the text field
// from the history arrow under the mouse.
class QLineEditTerm : public QComboBox
{
    Q_OBJECT

public:
    explicit QLineEditTerm(QWidget* parent = nullptr);

    // The last pixels of the box that count as the drop-down arrow.
    static constexpr int ArrowZoneWidth = 20;

protected:
    bool event(QEvent* event) override;
};
