/*
 * Hands the definition back as it came; the entry is ignored.
 */
#include "NullParser.h"

std::string NullParser::parse(const std::string& definition, const std::string& /*entry*/)
{
    return definition;
}

std::string NullParser::getName()
{
    return "NullParser";
}
