/*
 * Carries one language code; isAbstention() says false unless a derived class overrides it.
 */
#include "DetectedLanguage.h"

DetectedLanguage::DetectedLanguage(const std::string& language_)
    : language(language_)
{
}

bool DetectedLanguage::isAbstention() const
{
    return false;
}

std::string DetectedLanguage::getLanguage() const
{
    return language;
}
