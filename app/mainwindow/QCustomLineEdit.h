#pragma once

#include <QLineEdit>

class QContextMenuEvent;

// A line edit whose context menu offers only Copy and Paste.
class QCustomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QCustomLineEdit(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
