#pragma once

#include "WordAndContextSpecification.h"

#include <string>

class CompoundNounSpecification;

// Holds when the marked word opens a sentence and is not part of a compound
// noun: such a word is capitalised only because of its place.
class WordAtBeginningOfSentenceSpecification : public WordAndContextSpecification
{
public:
    // With owning set, compoundNoun is deleted with this object. A null
    // compoundNoun never finds a compound noun.
    explicit WordAtBeginningOfSentenceSpecification(CompoundNounSpecification* compoundNoun,
                                                    bool owning = true);
    WordAtBeginningOfSentenceSpecification(const WordAtBeginningOfSentenceSpecification&) = delete;
    WordAtBeginningOfSentenceSpecification& operator=(const WordAtBeginningOfSentenceSpecification&) = delete;
    ~WordAtBeginningOfSentenceSpecification() override;

    bool isSatisfiedBy(std::string word, std::string context) const override;

private:
    bool owning;
    CompoundNounSpecification* compoundNoun;
};
