#pragma once

#include <map>
#include <memory>
#include <string>

namespace pugi { class xml_document; }
class XmlHelper;

// The engine properties of settings.cfg, read once per dictionary folder.
class AppSettings
{
public:
    // The process-wide settings of the engine's current dictionary folder;
    // rebuilt when that folder has changed since the last call.
    static AppSettings* getInstance(const std::string& currentFolder);
    // Deletes the process-wide settings (engine finalisation).
    static void releaseInstance();

    explicit AppSettings(const std::string& folder);
    virtual ~AppSettings();

    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Every "//property" element: its `value` under its `name`; a later
    // property of the same name wins.
    virtual void load(const pugi::xml_document& document);
    virtual void clear();

    // The property's value, or the default when it is absent or empty.
    std::string get(const std::string& name, const std::string& defaultValue) const;

    const std::string& getFolder() const;

private:
    std::map<std::string, std::string> properties;
    std::string folder;
    std::string fileName;
    std::unique_ptr<XmlHelper> helper;
    std::unique_ptr<pugi::xml_document> document;
};
