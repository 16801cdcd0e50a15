#include "capture/OrvantisHooks.h"

#include "core/AppLog.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

namespace {

struct HookState {
    QPointer<QObject> application;
    quintptr handle = 0;
    QPointer<QWidget> mainWindow;
    int combo = 0;
    QThread* thread = nullptr;
};

HookState& state()
{
    static HookState s;
    return s;
}

} // namespace

void OrvantisHooks::init(QObject* application, quintptr mainWindowHandle, QWidget* mainWindow, int captureCombo)
{
    HookState& s = state();
    if (s.thread)
        deinit();
    s.application = application;
    s.handle = mainWindowHandle;
    s.mainWindow = mainWindow;
    s.combo = captureCombo;
    s.thread = new QThread;
    s.thread->setObjectName(QStringLiteral("OrvantisHooks"));
    s.thread->start();
    AppLog::instance()->system()->info("OrvantisHooks: host thread started (combination %1)", captureCombo);
}

void OrvantisHooks::deinit()
{
    HookState& s = state();
    if (!s.thread) {
        AppLog::instance()->system()->info("OrvantisHooks::deinit called while not initialized");
        return;
    }
    s.thread->quit();
    s.thread->wait();
    delete s.thread;
    s.thread = nullptr;
}

bool OrvantisHooks::isInitialized()
{
    return state().thread != nullptr;
}
