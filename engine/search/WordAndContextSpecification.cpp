/*
 * Decides whether a rule about a word applies, given a context in which "<w>" marks the word's
 * place. appliesTo is the entry point: it first turns away input that cannot be judged, then
 * leaves the answer to the subclass's isSatisfiedBy. The static helpers are building blocks for
 * those rules, testing or cutting out the text on either side of the marker. They keep no state.
 */
#include "WordAndContextSpecification.h"

#include "EngineLogger.h"
#include "StringUtils.h"

namespace
{
const char kFunction[] = "WordAndContextSpecification";

const std::string kMarker = "<w>";
const std::string kStartPattern = "^[[:space:]]*<w>";
// Unlike the start pattern, this allows nothing before the marker: "<w>" with two blanks behind it
// matches, but not if a blank also precedes it.
const std::string kTwoBlanksPattern = "^<w>[[:space:]]{2,}";
// The third alternative excludes "«", not "»", from the quoted text.
const std::string kQuotationPattern = "'[[:space:]]*<w>[^']*'"
                                      "|\"[[:space:]]*<w>[^\"]*\""
                                      "|\u00AB[[:space:]]*<w>[^\u00AB]*\u00BB";
// A full stop with a quotation mark anywhere, or at the very end one of
// . \u00C2 \u00BF \u00A1 ? ! line feed and em dash (\u00C2 is a remnant of
// "\u00BF" and "\u00A1" decoded as Windows-1252).
const std::string kSentenceEndPattern = "\\.\""
                                        "|[\\.\u00C2\u00BF\u00C2\u00A1?!\n\u2014][[:space:]]*$";
} // namespace

bool WordAndContextSpecification::appliesTo(std::string word, std::string context) const
{
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "Word[%s] Context[%s] applies to specification?",
               word.c_str(), context.c_str());
    // This guard gives isSatisfiedBy its precondition: rules may rely on a capitalised word and a
    // marker in the context.
    if (cannotDecide(word, context)) {
        logMessage(getLogger(), OVX_LOG_INFO, kFunction,
                   "Cannot make decision. Does not apply for the specification");
        return false;
    }
    return isSatisfiedBy(word, context);
}

bool WordAndContextSpecification::cannotDecide(const std::string& word, const std::string& context)
{
    // All three conditions are worked out and logged before they are combined, so the log shows
    // each reason for a refusal and not just the first.
    const bool wordIsNull = word.empty();
    const bool contextIsNull = isNullContext(context);
    const bool capitalized = StringUtils::isCapitalized(word);
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "Word is null[%s]", yesNo(wordIsNull));
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "Context is null[%s]", yesNo(contextIsNull));
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "Word is capitalized[%s]", yesNo(capitalized));
    return wordIsNull || contextIsNull || !capitalized;
}

bool WordAndContextSpecification::startsWithMarker(const std::string& context)
{
    return StringUtils::regexMatches(context, kStartPattern);
}

bool WordAndContextSpecification::hasBlanksAfterMarker(const std::string& context)
{
    return StringUtils::regexMatches(context, kTwoBlanksPattern);
}

bool WordAndContextSpecification::opensQuotation(const std::string& context)
{
    // The closing quotation mark is required too: a marker behind an opening mark that is never
    // closed does not count.
    return StringUtils::regexMatches(context, kQuotationPattern);
}

bool WordAndContextSpecification::followsSentenceEnd(const std::string& text)
{
    // Blanks after the stop are allowed, so text cut off at the marker can be passed untrimmed:
    // "Vino. " matches, "Vino, " does not.
    return StringUtils::regexMatches(text, kSentenceEndPattern);
}

bool WordAndContextSpecification::isAtBeginningOfSentence(const std::string& context)
{
    // The first test is needed for a marker at the very front: the text before it is then empty,
    // and the sentence-end pattern needs at least one character.
    return startsWithMarker(context) || followsSentenceEnd(textBeforeMarker(context))
        || opensQuotation(context);
}

std::size_t WordAndContextSpecification::markerPosition(const std::string& context)
{
    const std::size_t at = context.find(kMarker);
    // Position 0 stands both for a marker at the front and for no marker, so textBeforeMarker
    // returns an empty string in either case. Callers that must tell them apart need
    // isNullContext.
    return at == std::string::npos ? 0 : at;
}

std::string WordAndContextSpecification::textBeforeMarker(const std::string& context)
{
    return context.substr(0, markerPosition(context));
}

std::string WordAndContextSpecification::textAfterMarker(const std::string& context)
{
    // Without a marker there is nothing behind it; skipping three bytes of
    // an unmarked text could also cut a character in two.
    const std::size_t at = context.find(kMarker);
    if (at == std::string::npos)
        return std::string();
    // For "uno <w> dos" the marker is at 4, the cut starts at 7, and trimming leaves "dos".
    return StringUtils::trim(context.substr(at + kMarker.size()));
}

bool WordAndContextSpecification::isNullContext(const std::string& context)
{
    // The comparison with the bare marker is exact: "<w>" alone is null, while a marker with a
    // blank behind it passes as a context.
    return context.empty() || context == kMarker || !StringUtils::contains(context, kMarker);
}
