#pragma once

#include "AppendToResultStrategyBase.h"

// The strategy of the direct entries: every dictionary of the search fits.
class IndexAppendToResultStrategy : public AppendToResultStrategyBase
{
public:
    IndexAppendToResultStrategy();

    IAppendToResultStrategy* clone() const override;
    bool isDictionaryFit(IDictionary* dictionary, std::string entry) const override;
};
