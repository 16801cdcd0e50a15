#pragma once

#include "AppendToResultStrategyBase.h"

#include <string>

// The strategy of the stem entries: only dictionaries of the stem's language
// fit (all of them when the language is empty).
class StemAppendToResultStrategy : public AppendToResultStrategyBase
{
public:
    explicit StemAppendToResultStrategy(std::string language);

    IAppendToResultStrategy* clone() const override;
    // " language [<code>]"
    std::string describe() const override;
    const std::string& language() const override;
    bool isDictionaryFit(IDictionary* dictionary, std::string entry) const override;

private:
    std::string stemLanguage;
};
