#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTranslator>
#include <QWidget>

#include "core/Language.h"

namespace dialogtest {

inline void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons,
                      Qt::MouseButton button = Qt::NoButton)
{
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A left drag on `target` from `from` by `by`, in global coordinates.
inline void drag(QWidget* target, const QPoint& from, const QPoint& by)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, from + by, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, from + by, Qt::NoButton, Qt::LeftButton);
}

// Installs the catalog of an interface language for the life of the
// object; Spanish installs nothing (the source texts).
class ScopedLanguage
{
public:
    explicit ScopedLanguage(Language::LangEnum language)
    {
        if (language != Language::Spanish && language != Language::Default) {
            loaded = translator.load(Language::catalogPath(language));
            QCoreApplication::installTranslator(&translator);
        }
    }
    ~ScopedLanguage() { QCoreApplication::removeTranslator(&translator); }
    bool loaded = false;

private:
    QTranslator translator;
};

} // namespace dialogtest
