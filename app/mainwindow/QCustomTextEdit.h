#pragma once

#include <QTextEdit>

class QMouseEvent;
class QString;

// The text box of the text translation panel. A non-empty selection is
// announced through signalDoSearch.
class QCustomTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit QCustomTextEdit(QWidget* parent = nullptr);

signals:
    void signalDoSearch(const QString& text);

public slots:
    void slotSelectionChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
