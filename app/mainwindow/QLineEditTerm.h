#pragma once

#include <QComboBox>

class QEvent;
class QFocusEvent;

// The search box: an editable combo box whose tool tip tells the text field
// from the history arrow under the mouse. Whenever the keyboard comes back
// to it other than by a click, its word is selected, so that the next word
// typed replaces it.
class QLineEditTerm : public QComboBox
{
    Q_OBJECT

public:
    explicit QLineEditTerm(QWidget* parent = nullptr);

    // Once editable: lines pasted or set become one line, each break a blank.
    void keepOneLine();

    // The last pixels of the box that count as the drop-down arrow.
    static constexpr int ArrowZoneWidth = 20;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};
