#pragma once

#include <string>

// Edit distance over bytes (a multi-byte UTF-8 letter counts as several
// characters) with insertions, deletions, substitutions and swaps of two
// neighbouring characters; a swap of the first two characters is not
// recognised as one.
int levenshteinDistance(std::string a, std::string b);
