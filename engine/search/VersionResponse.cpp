#include "VersionResponse.h"

#include "StringUtils.h"

#include <pugixml.hpp>

#include <cstddef>
#include <vector>

VersionResponse::VersionResponse(const std::string& versionText)
{
    const std::vector<std::string> lines = StringUtils::split(versionText, "\n");
    if (lines.empty())
        return;
    buildVersion = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A revision that held a line feed leaves a line without "/": it is
        // kept whole as a dictionary part rather than read past its pieces.
        const std::vector<std::string> parts = StringUtils::split(lines[i], "/");
        const std::string dictionary = StringUtils::trim(parts.front());
        const std::string version = parts.size() > 1 ? StringUtils::trim(parts[1]) : std::string();
        dictionaries[dictionary] = version;
    }
}

void VersionResponse::writeXml(pugi::xml_node parent) const
{
    if (!parent)
        return;
    pugi::xml_node response = parent.append_child("response");
    StringUtils::appendTextChild(response, "buildversion", buildVersion);
    pugi::xml_node list = response.append_child("dictionaries");
    for (const auto& entry : dictionaries) {
        pugi::xml_node dictionary = list.append_child("dictionary");
        StringUtils::appendTextChild(dictionary, "name", entry.first);
        StringUtils::appendTextChild(dictionary, "version", entry.second);
    }
}
