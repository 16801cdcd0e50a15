#include "pageguard/ScriptTimeLimit.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWebPage>

#include <cstring>

#include "core/TestingSettings.h"
#include "log/AppLog.h"

namespace {

bool g_installed = false;
int g_msecs = ScriptTimeLimit::DefaultMsecs;

const char kWatchdogVariable[] = "JSC_watchdog";
const char kSeenProperty[] = "zeltoWatchdogSeen";

// The watchdog's timer is a coarse Qt timer on a thread of the engine. A
// coarse timer may fire up to 5% early, and the engine then takes it for
// a stale one and never arms it again: an endless script runs on. So the
// first firing of each of the engine's delayed work items is held back; the
// timer repeats, and its second firing is never early. The engine's limit
// is half the bound for that.
// The engine is built without type information, so the sanitizer's check
// of the receiver's dynamic type cannot tell its objects from stray ones.
__attribute__((no_sanitize("vptr"))) bool holdBackEarlyFirings(void** data)
{
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (!event || event->type() != QEvent::Timer || !receiver)
        return false;
    if (std::strcmp(receiver->metaObject()->className(), "WTF::WorkQueue::WorkItemQt") != 0)
        return false;
    if (receiver->property(kSeenProperty).toBool())
        return false;
    receiver->setProperty(kSeenProperty, true);
    *static_cast<bool*>(data[2]) = true;
    return true;
}

}  // namespace

int ScriptTimeLimit::msecs()
{
    return g_msecs;
}

bool ScriptTimeLimit::installed()
{
    return g_installed;
}

void ScriptTimeLimit::install()
{
    if (g_installed)
        return;
    g_installed = true;
    const int overridden = TestingSettings::instance()->webScriptMsecs();
    g_msecs = overridden > 0 ? overridden : DefaultMsecs;
    const bool ownVariable = !qEnvironmentVariableIsSet(kWatchdogVariable);
    if (ownVariable)
        qputenv(kWatchdogVariable, QByteArray::number(qMax(1, g_msecs / 2)));
    QInternal::registerCallback(QInternal::EventNotifyCallback, holdBackEarlyFirings);
    // The engine reads the limit when its first page is made; programs the
    // window starts (a browser among them) must not inherit it.
    { QWebPage first; }
    if (ownVariable)
        qunsetenv(kWatchdogVariable);
    AppLog::instance()->system()->info("Web page scripts are stopped after %1 ms", QString::number(g_msecs));
}
