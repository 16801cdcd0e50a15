#pragma once

#include "ILDPersistence.h"

// The look-ups of a trained model: natural-log probabilities of trigrams.
class IReadOnlyLDPersistence : public ILDPersistence
{
public:
    // Of `next` following `trigram`.
    virtual double transition(const std::string& trigram, const std::string& next) = 0;
    // Of a text starting with `trigram`.
    virtual double init(const std::string& trigram) = 0;
};
