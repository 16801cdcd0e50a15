#pragma once

// The developer settings file of the data folder, read by the application
// and by the engine (which takes its store limits from it): one name, one
// cap, one reader. Qt-free.

#include "OwnFileReader.h"

#include <cstddef>
#include <string>

namespace TestingSettingsFile {

constexpr const char* Name = "testing_settings.xml";
// Far above any developer settings file, fake answers included. A larger
// one is not read at all.
constexpr std::size_t MaxBytes = std::size_t(64) << 20;

// Reads `folder`'s file into `bytes`; `why` (when given) says what was found
// when the status is not Read.
inline OwnFileReader::Status read(const std::string& folder, std::string& bytes, std::string* why = nullptr)
{
    return OwnFileReader::read(folder + "/" + Name, bytes, MaxBytes, true, why);
}

} // namespace TestingSettingsFile
