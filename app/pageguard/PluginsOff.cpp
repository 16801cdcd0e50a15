#include "pageguard/PluginsOff.h"

#include <QByteArray>
#include <QStringList>
#include <QWebSettings>

#include <vector>

namespace {

// Where the engine looks for the user's own plugins: the home folder's
// .mozilla/plugins and .netscape/plugins, and the folders these name.
const char* const kUserPluginFolders[] = { "HOME", "MOZ_PLUGIN_PATH", "MOZILLA_HOME", "QTWEBKIT_PLUGIN_PATH" };

// No folder can lie below it.
const char kNoFolder[] = "/dev/null";

} // namespace

void PluginsOff::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, false);
    // The engine's first look at the plugins reads the folders it knows
    // (the system's among them) before it takes the empty list; the user's
    // are hidden from it meanwhile. Programs started later see them again.
    std::vector<std::pair<const char*, QByteArray>> kept;
    for (const char* name : kUserPluginFolders) {
        if (qEnvironmentVariableIsSet(name)) {
            kept.emplace_back(name, qgetenv(name));
            qputenv(name, kNoFolder);
        }
    }
    QWebSettings::setPluginSearchPaths(QStringList());
    for (const auto& [name, value] : kept)
        qputenv(name, value);
}
