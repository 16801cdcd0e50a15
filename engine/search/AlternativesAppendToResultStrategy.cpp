/*
 * Ties the lookup of an alternative entry to one dictionary by name. The base class's run calls
 * isDictionaryFit before it searches a dictionary, so a refusal here skips that dictionary and the
 * loop goes on.
 */
#include "AlternativesAppendToResultStrategy.h"

#include "EngineLogger.h"
#include "IDictionary.h"

#include <utility>

AlternativesAppendToResultStrategy::AlternativesAppendToResultStrategy(std::string dictionaryName_)
    : AppendToResultStrategyBase("alternative")
    , dictionaryName(std::move(dictionaryName_))
{
}

IAppendToResultStrategy* AlternativesAppendToResultStrategy::clone() const
{
    // The name is the only state that differs between instances, so it alone makes a full copy.
    return new AlternativesAppendToResultStrategy(dictionaryName);
}

std::string AlternativesAppendToResultStrategy::describe() const
{
    return " dictionary [" + dictionaryName + "]";
}

const std::string& AlternativesAppendToResultStrategy::dictionary() const
{
    return dictionaryName;
}

// The dictionary must not be null; run filters null ones out before it asks.
bool AlternativesAppendToResultStrategy::isDictionaryFit(IDictionary* dictionary, std::string entry) const
{
    if (dictionaryName.empty() || dictionary->hasName(dictionaryName))
        return true;
    logMessage(getLogger(), OVX_LOG_INFO, "AlternativesAppendToResultStrategy::isDictionaryFit",
               "dictionary [%s] is unfit for alternative [%s] with dictionary [%s]",
               dictionary->getName().c_str(), entry.c_str(), dictionaryName.c_str());
    return false;
}
