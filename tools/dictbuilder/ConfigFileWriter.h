#pragma once

#include <string>
#include <utility>
#include <vector>

// Writes the engine's enciphered configuration files (dictionaries.cfg,
// settings.cfg): Base64 text of the AES-256-ECB ciphertext of the XML.
// How the Base64 text is laid out in lines.
struct ConfigFileLayout
{
    size_t lineWidth = 0;  // characters per line; 0 writes one line
    bool crlf = false;     // CR LF line ends instead of LF
};

class ConfigFileWriter
{
public:

    // The key the engine builds at run time from the shared key pieces.
    static std::string configurationKey();

    // The enciphered text on one line.
    static std::string encipher(const std::string& xml, const std::string& key);

    // Writes the enciphered XML to `path` (through a temporary file); on
    // failure returns false with the reason in `error`.
    static bool write(const std::string& path, const std::string& xml, std::string& error,
                      const std::string& key = configurationKey(), const ConfigFileLayout& layout = ConfigFileLayout());

    // The XML of settings.cfg: one <property name=".." value=".."/> per pair.
    static std::string settingsXml(const std::vector<std::pair<std::string, std::string>>& properties);
};
