#include "XmlHelper.h"

#include "Ciphers.h"
#include "EngineLogger.h"
#include "OwnFileReader.h"
#include "StringUtils.h"
#include "ZeltoKeys.h"

#include <pugixml.hpp>

#include <sstream>

namespace {

// Configuration files are a few kilobytes.
const std::size_t kMaxConfigurationBytes = 16 << 20;

} // namespace

XmlHelper::XmlHelper(const std::string& fileName, const std::string& folder)
    : fileName(fileName)
    , folder(folder)
{
}

XmlHelper::~XmlHelper() = default;

std::string XmlHelper::configurationKey()
{
    return StringUtils::xorWithKey(std::string(ZeltoKeys::configKeyHead) + ZeltoKeys::configKeyTail,
                                   ZeltoKeys::configKeyMask);
}

std::string XmlHelper::getConfigurationFile() const
{
    if (StringUtils::fileExists(fileName)) {
        logMessage(getLogger(), OVX_LOG_INFO, "ConfigurationBase::getConfigurationFile",
                   "configuration file found at[%s]", fileName.c_str());
        return fileName;
    }
    // Always joined with '/', also after the folder's trailing separator: the
    // doubled separator is harmless and the logged path keeps its known form.
    const std::string path = folder + "/" + fileName;
    // The usual way: a copy in the current directory only overrides.
    logMessage(getLogger(), OVX_LOG_INFO, "getConfigurationFile", "file [%s] does not exist; redirecting to [%s]",
               fileName.c_str(), path.c_str());
    return path;
}

std::unique_ptr<pugi::xml_document> XmlHelper::readDocument() const
{
    std::unique_ptr<pugi::xml_document> document(new pugi::xml_document);
    const std::string path = getConfigurationFile();

    // Read without blocking, and only a regular file: a FIFO in its place
    // reads as absent.
    std::string bytes;
    std::string why;
    const OwnFileReader::Status status = OwnFileReader::read(path, bytes, kMaxConfigurationBytes, true, &why);
    if (status == OwnFileReader::Status::NotRegular || status == OwnFileReader::Status::Failed
        || status == OwnFileReader::Status::TooLarge) {
        logMessage(getLogger(), OVX_LOG_WARNING, "ConfigurationBase::readDocument", "file [%s] not read (%s)",
                   path.c_str(), why.c_str());
        bytes.clear();
    }
    // Line ends carry no meaning: LF and CR LF files read alike.
    std::string text;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        text += line;
    }

    std::string plain;
    decryptEcb(text, configurationKey(), plain);

    const pugi::xml_parse_result result =
        document->load_buffer(plain.data(), plain.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        // A file that is not there leaves the defaults, as a folder without
        // settings.cfg is meant to; one that is there and unreadable is a fault.
        const char* description = result.description();
        logMessage(getLogger(), status == OwnFileReader::Status::Missing ? OVX_LOG_INFO : OVX_LOG_WARNING,
                   "ConfigurationBase::readDocument",
                   "Invalid file in path [%s]. Result: [%s] Arrived: [%s]", path.c_str(),
                   description ? description : "Unknown error", plain.c_str());
        document->reset();
    }
    return document;
}
