#pragma once

#include "IndexEntry.h"

class SortingStrategy;

// Sorts a search's entries with the strategy it owns.
class SortingEngine
{
public:
    // Takes ownership of the strategy.
    explicit SortingEngine(SortingStrategy* strategy);
    ~SortingEngine();

    SortingEngine(const SortingEngine&) = delete;
    SortingEngine& operator=(const SortingEngine&) = delete;

    void sort(IndexEntryList& entries);

private:
    SortingStrategy* strategy;
};
