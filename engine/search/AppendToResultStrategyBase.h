#pragma once

#include "IAppendToResultStrategy.h"

#include <string>

class IDictionary;

// The look-up loop and the equivalence test shared by the strategies; each
// one says which dictionaries fit.
class AppendToResultStrategyBase : public IAppendToResultStrategy
{
public:
    void run(const std::string& entry, std::vector<SearchResultItem>& results, const DictionarySet& dictionaries,
             int limit) override;
    std::string describe() const override;
    const std::string& language() const override;
    const std::string& dictionary() const override;
    const std::string& name() const override;
    // Strategies of different classes are equivalent; otherwise they must
    // share the language and (ignoring case) the dictionary.
    bool equals(const IAppendToResultStrategy* other) const override;

    virtual bool isDictionaryFit(IDictionary* dictionary, std::string entry) const = 0;

protected:
    explicit AppendToResultStrategyBase(std::string name);

    // The one empty text that unbound strategies answer and compare with.
    static const std::string& emptyText();

private:
    std::string strategyName;
};
