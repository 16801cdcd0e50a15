#pragma once

#include "SortingStrategy.h"

// Five stable sorts, the last one deciding first: not lowered before
// lowered, more words, smaller edit distance, longer entry, non-alternative;
// then the order the repositories made them in. Every step is logged.
class DefaultSortingStrategy : public SortingStrategy
{
public:
    void sort(IndexEntryList& entries) override;
};
