#pragma once

#include "BaseXmlSerializable.h"

#include <map>
#include <string>

// The about text: the engine's build version and the contents version of
// each dictionary.
class VersionResponse : public BaseXmlSerializable
{
public:
    // From the text of the contents-version query: the build version on the
    // first line, then one "<dictionary> / <version>" line per dictionary.
    // A line without "/" names a dictionary with an empty version.
    explicit VersionResponse(const std::string& versionText);

    // <response><buildversion/><dictionaries><dictionary><name/><version/>
    // </dictionary>...</dictionaries></response>, dictionaries in byte order.
    void writeXml(pugi::xml_node parent) const override;

    const std::string& getBuildVersion() const { return buildVersion; }
    const std::map<std::string, std::string>& getDictionaries() const { return dictionaries; }

private:
    std::string buildVersion;
    std::map<std::string, std::string> dictionaries;
};
