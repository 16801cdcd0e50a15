#include "ProcessingLemmaParser.h"

std::string ProcessingLemmaParser::header(const std::string& entry, const std::string& /*dictionaryDescription*/)
{
    return "<p style=\"margin-left:0em; margin-bottom:-0.5em\"><span class=\"eLema\"><B>" + entry + "</B></p>";
}

std::string ProcessingLemmaParser::footer(const std::string& copyright, const std::string& /*language*/)
{
    return "<br/><div id=\"copyright\">" + copyright + "</div>";
}
