#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "core/Settings.h"
#include "services/Analytics.h"

// The window tests' home: this process's home, XDG folders (the media
// framework's cache among them) and registry point into `home`, the
// dictionaries are the sample's, offline, the settings are kept in
// home/data, which it answers, and the analytics queue in home/analytics. A suite calls it from SetUpTestSuite with a static
// folder of its own, so that nothing a suite stores reaches the next one,
// the user's own folders or the folder the tests run in.
inline QString enterPrivateHome(const QTemporaryDir& home)
{
    const QString data = home.path() + "/data";
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("ZELTO_REGISTRY_DIR", (home.path() + "/registry").toUtf8());
    qputenv("ZELTO_FORCE_ONLINE", "0");
    qputenv("ZELTO_DICTIONARY_FOLDER", ZELTO_SAMPLE_FOLDER);
    QDir().mkpath(data);
    Settings::instance()->setDataDir(data);
    QDir().mkpath(home.path() + "/analytics");
    Analytics::instance()->setDataDir(home.path() + "/analytics");
    return data;
}
