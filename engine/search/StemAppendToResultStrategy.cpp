/*
 * Ties the look-up of a stem to dictionaries of the stem's language, which is fixed at
 * construction and passed on to clones.
 */
#include "StemAppendToResultStrategy.h"

#include "EngineLogger.h"
#include "IDictionary.h"

#include <utility>

// The base gets an empty string; language() answers from stemLanguage.
StemAppendToResultStrategy::StemAppendToResultStrategy(std::string language)
    : AppendToResultStrategyBase(std::string())
    , stemLanguage(std::move(language))
{
}

IAppendToResultStrategy* StemAppendToResultStrategy::clone() const
{
    return new StemAppendToResultStrategy(stemLanguage);
}

std::string StemAppendToResultStrategy::describe() const
{
    return " language [" + stemLanguage + "]";
}

const std::string& StemAppendToResultStrategy::language() const
{
    return stemLanguage;
}

bool StemAppendToResultStrategy::isDictionaryFit(IDictionary* dictionary, std::string entry) const
{
    // An empty language accepts the dictionary without asking it. The entry plays no part in the
    // decision and only appears in the log message.
    if (stemLanguage.empty() || dictionary->isLanguage(stemLanguage))
        return true;
    logMessage(getLogger(), OVX_LOG_INFO, "StemAppendToResultStrategy::isDictionaryFit",
               "dictionary [%s] is unfit for stem [%s] with language [%s]",
               dictionary->getName().c_str(), entry.c_str(), stemLanguage.c_str());
    return false;
}
