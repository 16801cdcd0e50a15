#pragma once

#include "IWordAndContextSpecification.h"

#include <cstddef>
#include <string>

// Common part of the word-and-context rules: refuses to decide for an empty
// word, a context without a marked place or a word that is not capitalised,
// and otherwise asks the rule itself.
class WordAndContextSpecification : public IWordAndContextSpecification
{
public:
    bool appliesTo(std::string word, std::string context) const override;
    // The rule; called only once the word is capitalised and the context
    // marks its place.
    virtual bool isSatisfiedBy(std::string word, std::string context) const = 0;

protected:
    static bool startsWithMarker(const std::string& context);
    // The marker opens the context and two or more white-space characters follow.
    static bool hasBlanksAfterMarker(const std::string& context);
    static bool opensQuotation(const std::string& context);
    static bool followsSentenceEnd(const std::string& text);
    static bool isAtBeginningOfSentence(const std::string& context);

    // Byte position of the first marker; 0 when there is none.
    static std::size_t markerPosition(const std::string& context);
    // Untrimmed.
    static std::string textBeforeMarker(const std::string& context);
    // Trimmed; "" when the context holds no marker.
    static std::string textAfterMarker(const std::string& context);
    // Empty, exactly the marker, or without a marker.
    static bool isNullContext(const std::string& context);

private:
    static bool cannotDecide(const std::string& word, const std::string& context);
};
