/*
 * Hands the entries to its strategy for sorting in place; with a null strategy they keep their
 * order.
 */
#include "SortingEngine.h"

#include "SortingStrategy.h"

SortingEngine::SortingEngine(SortingStrategy* strategy_)
    : strategy(strategy_)
{
}

SortingEngine::~SortingEngine()
{
    delete strategy;
    strategy = nullptr;
}

void SortingEngine::sort(IndexEntryList& entries)
{
    if (strategy != nullptr)
        strategy->sort(entries);
}
