#include "startup/Splash.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>

#include <cstring>

#include "platform/CompositorWatch.h"

namespace {

QSplashScreen* g_splash = nullptr;

} // namespace

// The resources sit in a static archive for the tests: named here so that
// the linker keeps them.
static void initCoreResources()
{
    Q_INIT_RESOURCE(core);
}

bool shouldShowSplash(int argc, char** argv)
{
    static const char* const forbidding[] = { "/hidden", "/restart", "/recover", "/install",
                                              "/uninstall", "/uninstall_impersonate", "/quit" };
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            continue;
        for (const char* name : forbidding) {
            if (std::strcmp(argv[i], name) == 0)
                return false;
        }
    }
    return true;
}

void showSplash(int argc, char** argv)
{
    if (g_splash || !shouldShowSplash(argc, argv))
        return;
    initCoreResources();
    const QPixmap picture(QStringLiteral(":/root/resources/splash.png"));
    if (picture.isNull())
        return;   // no picture, no splash; the start goes on
    g_splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
    g_splash->setAttribute(Qt::WA_TranslucentBackground);
    // Without a compositing manager the picture's see-through parts would
    // show black: the splash is cut to the picture instead.
    if (!CompositorWatch::instance()->isRunning())
        g_splash->setMask(picture.mask());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        g_splash->move(area.left() + (area.width() - picture.width()) / 2,
                       area.top() + (area.height() - picture.height()) / 2);
    }
    g_splash->show();
    QCoreApplication::processEvents();
}

void destroySplash()
{
    if (!g_splash)
        return;
    g_splash->close();
    delete g_splash;
    g_splash = nullptr;
}

bool isSplashShown()
{
    return g_splash != nullptr;
}
