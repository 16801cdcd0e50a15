/*
 * Gathers the index entries for one combination from several borrowed repositories into a single
 * list, without sorting it or dropping repeats.
 */
#include "RepositoryCollection.h"

#include "IIndexRepository.h"

#include <iterator>

RepositoryCollection::~RepositoryCollection()
{
    repositories.clear();
}

void RepositoryCollection::add(IIndexRepository* repository)
{
    if (repository != nullptr)
        repositories.push_back(repository);
}

IndexEntryList RepositoryCollection::getEntries(const std::string& combination) const
{
    // The null test steers the overload below to each repository's plain getEntries.
    return getEntries(combination, nullptr);
}

IndexEntryList RepositoryCollection::getEntries(const std::string& combination,
                                                const IIndexRepository::FindableTest& findable) const
{
    IndexEntryList entries;
    for (IIndexRepository* repository : repositories) {
        IndexEntryList found = findable ? repository->getEntriesFor(combination, findable)
                                        : repository->getEntries(combination);
        // Moves instead of copying: lists of 0, 3 and 2 entries end as 5, the 3 first. An empty
        // result so far is simply replaced.
        if (entries.empty())
            entries = std::move(found);
        else
            entries.insert(entries.end(), std::make_move_iterator(found.begin()),
                           std::make_move_iterator(found.end()));
    }
    return entries;
}
