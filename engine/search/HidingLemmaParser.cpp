#include "HidingLemmaParser.h"

#include "ZeltoDeployment.h"

std::string HidingLemmaParser::header(const std::string& /*entry*/, const std::string& dictionaryDescription)
{
    return "<div style=\"font-family: Verdana,Arial,Helvetica,sans-serif; font-size: 0.7em; margin: 6px 0pt; "
           "padding: 0pt; text-align: left; color: rgb(19, 94, 175);\">"
           + dictionaryDescription + "</div>";
}

std::string HidingLemmaParser::footer(const std::string& copyright, const std::string& language)
{
    // Only the exact code "es" selects the Spanish wording. The std::string in the middle makes
    // each + a string concatenation, since two character pointers cannot be added.
    const std::string poweredBy = (language == "es" ? "Tecnología Zelto" : "Powered by Zelto")
                                  + std::string(" - ") + ZeltoDeployment::kCopyrightNotice;
    return "<div style=\"font-family: Verdana,Arial,Helvetica,sans-serif; font-size: 0.7em; margin: 6px 0pt; "
           "padding: 0pt; text-align: left; color: rgb(102, 102, 102);\"><br />"
           + copyright + "<br />" + poweredBy + "</div><hr/>";
}
