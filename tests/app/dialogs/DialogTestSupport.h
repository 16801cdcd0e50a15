#pragma once

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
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

// Pixels that a person tells apart at a glance (a channel moved by at least
// a quarter of its range): a focus mark must change some, not a faint line.
inline int clearlyChangedPixels(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return before.width() * before.height();
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q)) });
            if (most >= 64)
                ++changed;
        }
    }
    return changed;
}

// A local picture far wider than any text of a dialog, saved in `folder`: a
// label that drew markup naming it would ask for its width.
inline QString saveWidePicture(const QTemporaryDir& folder)
{
    const QString picture = folder.filePath(QStringLiteral("wide.png"));
    QImage wide(4000, 4, QImage::Format_RGB32);
    wide.fill(Qt::red);
    return wide.save(picture, "PNG") ? picture : QString();
}

} // namespace dialogtest
