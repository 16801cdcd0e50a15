#pragma once

#include "IndexEntry.h"

// Orders a search's index entries and thins out the ones whose look-ups
// would only repeat those of an entry kept before them.
class SortingStrategy
{
public:
    // The engine deletes its strategy through this base.
    virtual ~SortingStrategy() = default;

    virtual void sort(IndexEntryList& entries) = 0;

    // Erases every entry equal to one kept earlier in the list; the first
    // of a group of equal entries survives.
    void removeDupplicateEntries(IndexEntryList& entries);
};
