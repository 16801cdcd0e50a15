#pragma once

#include "BaseXmlSerializable.h"
#include "ISearchResponse.h"

// The three renderings and the XML of every response, written once and
// reading the response only through getResults, getWord and getOutputCode,
// so that decorated responses render their own narrowed results.
class SearchResponseBase : public ISearchResponse, public BaseXmlSerializable
{
public:
    std::string toText() const override;
    std::string toXml() const override;
    std::string toHtml() const override;
    void writeXml(pugi::xml_node parent) const override;

    // Everything of the HTML page before the first result item.
    static const std::string& pageHead();
};
