/*
 * Accepts every dictionary without looking at it or the entry, and needs no data of its own to
 * clone.
 */
#include "IndexAppendToResultStrategy.h"

IndexAppendToResultStrategy::IndexAppendToResultStrategy()
    : AppendToResultStrategyBase("direct")
{
}

IAppendToResultStrategy* IndexAppendToResultStrategy::clone() const
{
    return new IndexAppendToResultStrategy();
}

bool IndexAppendToResultStrategy::isDictionaryFit(IDictionary*, std::string) const
{
    return true;
}
