#include "services/ServerInterface.h"

#include "core/AppLog.h"

void ServerInterface::requestXsls()
{
    // English, Spanish, Catalan, Russian, Italian: one number each.
    const int first = nextSeqNum();
    for (int i = 1; i < 5; ++i)
        nextSeqNum();
    AppLog::instance()->network()->warn(
        QStringLiteral("Result style sheets (seq %1 to %2): the web-service client is not built yet")
            .arg(first)
            .arg(first + 4));
}
