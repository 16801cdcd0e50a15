#pragma once

#include <string>

// Writes bytes to a temporary file beside path and renames it into place, so
// that a failed or interrupted write never leaves a half-written file.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
