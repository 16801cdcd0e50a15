#pragma once

#include <memory>
#include <string>

namespace pugi { class xml_document; }

// Finds and reads an enciphered engine configuration file (dictionaries.cfg,
// settings.cfg): Base64 of AES-256-ECB ciphertext of an XML document, under
// a key assembled at run time.
class XmlHelper
{
public:
    // `folder`: the engine's dictionary folder, with its trailing separator.
    XmlHelper(const std::string& fileName, const std::string& folder);
    virtual ~XmlHelper();

    // The file name itself when it opens from the current directory, else
    // the file in the folder (whether it exists or not).
    std::string getConfigurationFile() const;

    // The parsed file; an empty document when the file is missing, does not
    // decipher or does not parse. Never null.
    std::unique_ptr<pugi::xml_document> readDocument() const;

    // The configuration key, built from its stored pieces on every call.
    static std::string configurationKey();

private:
    std::string fileName;
    std::string folder;
};
