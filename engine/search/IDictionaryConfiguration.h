#pragma once

#include <vector>

namespace pugi { class xml_document; }
class Dictionary;

// The installed dictionaries as dictionaries.cfg lists them.
class IDictionaryConfiguration
{
public:
    virtual ~IDictionaryConfiguration() = default;

    // Builds the dictionaries and repositories of a parsed configuration.
    virtual void load(const pugi::xml_document& document) = 0;
    // Reads the configuration file again and loads it.
    virtual void reload() = 0;
    // Frees every dictionary (and whatever points at them).
    virtual void clear() = 0;
    // The dictionaries the flags select under the configuration's version
    // rule, in document order.
    virtual std::vector<Dictionary*> getDictionaries(int definitions, int translations) = 0;
};
