#pragma once

#include <string>
#include <vector>

// The XML of dictionaries.cfg, the list of installed dictionaries.
class DictionaryListXml
{
public:
    struct Entry
    {
        std::string id;
        std::string name;           // also the data file's name
        std::string copyright;
        std::string parser = "text2html";
        std::string description;    // element dictionaryDescription
        std::vector<std::string> languages;
        int definitions = 1;
        int translations = 0;
    };

    // `version` "" leaves the attribute out.
    static std::string build(const std::vector<Entry>& entries, const std::string& version = "1.0");
};
