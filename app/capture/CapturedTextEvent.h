#pragma once

#include <QEvent>
#include <QString>

// The end of one capture, posted to the main window: success 1 with the
// word and its context ("<w>" in the word's place), or success 0 with
// neither when the capture failed or timed out.
class CapturedTextEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 1);   // 1001

    CapturedTextEvent(int success, const QString& word, const QString& context)
        : QEvent(EventType), m_success(success), m_word(word), m_context(context)
    {
    }

    int success() const { return m_success; }
    QString word() const { return m_word; }
    QString context() const { return m_context; }

private:
    int m_success;
    QString m_word;
    QString m_context;
};
