/*
 * Cuts a text at each separator from left to right: "a,,b" with "," gives "a", "" and "b", while
 * an empty separator leaves the text whole.
 */
#include "splitAll.h"

std::vector<std::string> splitAll(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (separator.empty())
        return {text};
    std::string::size_type start = 0;
    for (std::string::size_type found; (found = text.find(separator, start)) != std::string::npos;) {
        pieces.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}
