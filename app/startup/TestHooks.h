#pragma once

#include <QByteArray>
#include <QtGlobal>

// Test builds only (CMake option ZELTO_TEST_HOOKS): a few behaviours that
// the process tests set through environment variables, each read once and
// removed, so that processes started from this one do not inherit it.
//   ZELTO_TEST_EXIT_CODE      end the event loop with this code once the
//                             main window is up (1000 asks for a restart)
//   ZELTO_TEST_CRASH          "segv", "abort" or "throw" once the main
//                             window is up
//   ZELTO_TEST_CRASH_ANSWER   the crash dialog answers "close" or "restart"
//                             by itself
// Shipped builds have none of them.
namespace TestHooks {

inline QByteArray take(const char* name)
{
#ifdef ZELTO_TEST_HOOKS
    const QByteArray value = qgetenv(name);
    qunsetenv(name);
    return value;
#else
    Q_UNUSED(name);
    return QByteArray();
#endif
}

} // namespace TestHooks
