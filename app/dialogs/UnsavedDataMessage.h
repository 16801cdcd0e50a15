#pragma once

#include <QObject>

class QWidget;

// Tells the user, in the message dialog, each folder where their settings
// could not be kept (core/UnsavedDataNotice.h): once per folder and run,
// in the interface language.
class UnsavedDataMessage : public QObject
{
    Q_OBJECT

public:
    // The dialogs open over `parent`; folders reported before this object
    // was made are told as soon as the event loop runs.
    explicit UnsavedDataMessage(QWidget* parent);

    static QString title();
    static QString text(const QString& folder);

private:
    void tellUntold();

    QWidget* m_parent;
    bool m_telling = false;
};
