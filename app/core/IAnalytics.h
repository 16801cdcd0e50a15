#pragma once

class QString;

// What the settings store reports to the usage analytics: a device value by
// name, each time the user changes one that analytics follows. Analytics
// (services/) is one; the entry point hands it to the settings store before
// the settings load.
class IAnalytics
{
public:
    virtual ~IAnalytics() = default;
    virtual void deviceData(const QString& key, const QString& value) = 0;
};
