/*
 * Joins two tests on one quote-normalised context: whether it marks a sentence start and whether
 * the word belongs to a compound noun. Both results are logged on each call, and only a start
 * without a compound satisfies the specification.
 */
#include "WordAtBeginningOfSentenceSpecification.h"

#include "CompoundNounSpecification.h"
#include "EngineLogger.h"
#include "StringUtils.h"

namespace
{
const char kFunction[] = "WordAtBeginningOfSentenceSpecification";
} // namespace

WordAtBeginningOfSentenceSpecification::WordAtBeginningOfSentenceSpecification(
    CompoundNounSpecification* compoundNoun_, bool owning_)
    : owning(owning_), compoundNoun(compoundNoun_)
{
}

WordAtBeginningOfSentenceSpecification::~WordAtBeginningOfSentenceSpecification()
{
    // The class cannot be copied, so no second object deletes the same pointer.
    if (owning)
        delete compoundNoun;
}

bool WordAtBeginningOfSentenceSpecification::isSatisfiedBy(std::string word, std::string context) const
{
    // Done first, so that both tests and the log see the same quotes.
    context = StringUtils::normalizeQuotes(context);
    const bool atStart = isAtBeginningOfSentence(context);
    // Asked whatever atStart says, so that its lines are always in the log.
    const bool compound = compoundNoun != nullptr && compoundNoun->appliesTo(word, context);
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "Word[%s] is at begining of Context[%s]?[%s]",
               word.c_str(), context.c_str(), yesNo(atStart));
    logMessage(getLogger(), OVX_LOG_INFO, kFunction,
               "Word[%s] is part of a compound noun in Context[%s]?[%s]", word.c_str(),
               context.c_str(), yesNo(compound));
    return atStart && !compound;
}
