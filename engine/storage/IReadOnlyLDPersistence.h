#pragma once

#include "ILDPersistence.h"

#include <string>
#include <vector>

// The look-ups of a trained model: natural-log probabilities of trigrams.
class IReadOnlyLDPersistence : public ILDPersistence
{
public:
    // Of `next` following `trigram`.
    virtual double transition(const std::string& trigram, const std::string& next) = 0;
    // Of a text starting with `trigram`.
    virtual double init(const std::string& trigram) = 0;
    // transition() of each trigram and the one after it, in order (one
    // value fewer than trigrams); a model may answer them together.
    virtual void transitions(const std::vector<std::string>& trigrams, std::vector<double>& values)
    {
        values.clear();
        for (std::size_t i = 1; i < trigrams.size(); ++i)
            values.push_back(transition(trigrams[i - 1], trigrams[i]));
    }
};
