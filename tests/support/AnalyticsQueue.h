#pragma once

#include <QFile>
#include <QString>

#include "services/Analytics.h"

// Tests read the events queued from the analytics queue of the process.

inline int countEvents(const QString& name)
{
    int count = 0;
    for (const Analytics::Item& item : Analytics::instance()->pending())
        count += item.name == name ? 1 : 0;
    return count;
}

// The queue is bounded: each test starts with an empty one.
inline void clearAnalytics()
{
    QFile file(Analytics::instance()->pendingFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("{\"pending\":[]}");
    file.close();
    Analytics::instance()->loadPending();
}
