// The installed program's test hooks: none (see TestHooks.h).
#include "platform/TestHooks.h"

#include <QByteArray>
#include <QString>

namespace TestHooks {

// The environment stays untouched, so variables set for the tests pass on to processes started
// from here.
void armAfterStart(QCoreApplication&) {}

QByteArray crashDialogAnswer()
{
    return QByteArray();
}

QByteArray updateReadyAnswer()
{
    return QByteArray();
}

QString developerCaFile()
{
    return QString();
}

QString sysfsRoot()
{
    return QString();
}

QString routeTableFile()
{
    return QString();
}

QString engineSetUpGate()
{
    return QString();
}

int instanceAnswerMsecs()
{
    // Not 0, which would be a real wait of no length.
    return -1;
}

QString buildTreeDictionaryFolder()
{
    return QString();
}

} // namespace TestHooks
