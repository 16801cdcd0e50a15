#pragma once

#include <QPushButton>

class QLabel;

// One entry of the main menu. The four top-level entries carry a
// transparent overlay label with their visible text, which turns red while
// the mouse is over an enabled entry.
class QCustomMainMenuItem : public QPushButton
{
    Q_OBJECT

public:
    explicit QCustomMainMenuItem(QWidget* parent = nullptr);

    void setEntryInfo(int index, int kind, QLabel* label);
    void clearLabel() { overlayLabel = nullptr; }
    bool isHovered() const { return hovered; }
    QLabel* label() const { return overlayLabel; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void restyleLabel();

    bool hovered = false;
    QLabel* overlayLabel = nullptr;  // not owned
    int kind = 0;
    int entryIndex = -1;
};
