/*
 * Answers look-ups with an empty result whatever the key, so that calling code can use a store
 * without data like one that merely lacks the key.
 */
#include "NullSearch.h"

#include <cstdlib>

NullSearch::NullSearch(const std::string& folder, const std::string& name)
    : folder(folder)
    , name(name)
{
}

char* NullSearch::getRaw(const std::string&, int& size)
{
    size = 0;
    // Taken with malloc because callers release getRaw() buffers with std::free.
    char* buffer = static_cast<char*>(std::malloc(1));
    if (buffer) {
        buffer[0] = '\0';
    }
    return buffer;
}

std::string NullSearch::get(const std::string&)
{
    return "";
}

std::string NullSearch::getPath() const
{
    return "null path";
}

ISearch* NullSearch::clone() const
{
    return new NullSearch(folder, name);
}

bool NullSearch::isNull() const
{
    return true;
}

void NullSearch::setKey(std::string)
{
}
