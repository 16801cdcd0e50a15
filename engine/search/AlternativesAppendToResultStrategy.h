#pragma once

#include "AppendToResultStrategyBase.h"

#include <string>

// The strategy of the alternative entries: only the dictionary that stored
// the alternative fits (compared ignoring case; all when the name is empty).
class AlternativesAppendToResultStrategy : public AppendToResultStrategyBase
{
public:
    explicit AlternativesAppendToResultStrategy(std::string dictionaryName);

    IAppendToResultStrategy* clone() const override;
    // " dictionary [<name>]"
    std::string describe() const override;
    const std::string& dictionary() const override;
    bool isDictionaryFit(IDictionary* dictionary, std::string entry) const override;

private:
    std::string dictionaryName;
};
