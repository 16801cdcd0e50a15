#pragma once

#include <string>

// Writes bytes whole or not at all, through the program's own save routine
// (common/AtomicSave.h): a failed or interrupted write never leaves a
// half-written file.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
