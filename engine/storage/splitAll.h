#pragma once

#include <string>
#include <vector>

// Every piece between two separators, empty ones included, and the piece
// after the last separator (empty when the text ends with one). An empty
// text gives no piece.
std::vector<std::string> splitAll(const std::string& text, const std::string& separator);
