/*
 * Loads the properties of a folder's settings.cfg into a map and keeps one process-wide instance.
 * The constructor reads and loads the file; getInstance replaces the instance when the folder
 * differs, so a pointer it returned is valid only until such a change or releaseInstance.
 */
#include "AppSettings.h"

#include "XmlHelper.h"

#include <pugixml.hpp>

namespace {

AppSettings* g_instance = nullptr;

}  // namespace

AppSettings* AppSettings::getInstance(const std::string& currentFolder)
{
    if (g_instance && g_instance->getFolder() == currentFolder) {
        return g_instance;
    }
    // Built before the old one is deleted, so a constructor that throws leaves the previous
    // instance in place.
    AppSettings* fresh = new AppSettings(currentFolder);
    delete g_instance;
    g_instance = fresh;
    return g_instance;
}

void AppSettings::releaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

AppSettings::AppSettings(const std::string& folder)
    : folder(folder)
    , fileName("settings.cfg")
    , helper(new XmlHelper(fileName, folder))
{
    clear();
    document = helper->readDocument();
    load(*document);
}

AppSettings::~AppSettings() = default;

void AppSettings::load(const pugi::xml_document& document)
{
    for (const pugi::xpath_node& node : document.select_nodes("//property")) {
        properties[node.node().attribute("name").value()] = node.node().attribute("value").value();
    }
}

void AppSettings::clear()
{
    properties.clear();
}

std::string AppSettings::get(const std::string& name, const std::string& defaultValue) const
{
    const auto it = properties.find(name);
    // A property that is present with an empty value counts as absent.
    if (it == properties.end() || it->second.empty()) {
        return defaultValue;
    }
    return it->second;
}

const std::string& AppSettings::getFolder() const
{
    return folder;
}
