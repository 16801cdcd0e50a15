#pragma once

#include <string>

// Renders the header and the footer around one definition of the HTML page.
class ILemmaParser
{
public:
    virtual std::string header(const std::string& entry, const std::string& dictionaryDescription) = 0;
    virtual std::string footer(const std::string& copyright, const std::string& language) = 0;
    virtual ~ILemmaParser() = default;
};
