/*
 * Produces enciphered configuration text and stores it in a file. write() runs encipher(), then
 * lays the Base64 text out in lines, then hands the whole content to the atomic writer.
 * settingsXml() only makes plain XML, which a caller can pass to write().
 */
#include "ConfigFileWriter.h"
#include "AtomicFile.h"

#include "BuilderCrypto.h"
#include "ZeltoKeys.h"

#include <pugixml.hpp>

#include <sstream>

std::string ConfigFileWriter::configurationKey()
{
    const std::string joined = std::string(ZeltoKeys::configKeyHead) + ZeltoKeys::configKeyTail;
    const std::string mask = ZeltoKeys::configKeyMask;
    std::string key(joined.size(), '\0');
    for (size_t i = 0; i < joined.size(); ++i) {
        // The mask repeats along the text: with a 4-byte mask, byte 5 is combined with mask byte
        // 1. The mask must not be empty, because the modulo divides by its size.
        key[i] = static_cast<char>(joined[i] ^ mask[i % mask.size()]);
    }
    return key;
}

std::string ConfigFileWriter::encipher(const std::string& xml, const std::string& key)
{
    return BuilderCrypto::base64(BuilderCrypto::encryptEcb(xml, key));
}

bool ConfigFileWriter::write(const std::string& path, const std::string& xml, std::string& error,
                             const std::string& key, const ConfigFileLayout& layout)
{
    const std::string text = encipher(xml, key);
    const std::string lineEnd = layout.crlf ? "\r\n" : "\n";
    std::string content;
    if (layout.lineWidth == 0) {
        content = text + lineEnd;
    } else {
        // The last line may be shorter and still gets a line end: 10 characters at width 4 give
        // lines of 4, 4 and 2.
        for (size_t i = 0; i < text.size(); i += layout.lineWidth) {
            content += text.substr(i, layout.lineWidth) + lineEnd;
        }
    }

    return writeFileAtomically(path, content, error);
}

std::string ConfigFileWriter::settingsXml(const std::vector<std::pair<std::string, std::string>>& properties)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("settings");
    for (const auto& property : properties) {
        pugi::xml_node node = root.append_child("property");
        node.append_attribute("name") = property.first.c_str();
        node.append_attribute("value") = property.second.c_str();
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}
