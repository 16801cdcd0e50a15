#pragma once

namespace pugi { class xml_node; }

// An object that writes itself as XML under a parent element.
class IXmlSerializable
{
public:
    virtual ~IXmlSerializable() = default;
    // Writes nothing when parent is null.
    virtual void writeXml(pugi::xml_node parent) const = 0;
};
