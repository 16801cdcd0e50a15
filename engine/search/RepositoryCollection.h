#pragma once

#include "IIndexRepository.h"
#include "IndexEntry.h"

#include <string>
#include <vector>

// The index repositories a search asks, in the order they were added. The
// repositories are not owned: whoever adds them deletes them.
class RepositoryCollection
{
public:
    RepositoryCollection() = default;
    virtual ~RepositoryCollection();

    RepositoryCollection(const RepositoryCollection&) = delete;
    RepositoryCollection& operator=(const RepositoryCollection&) = delete;

    void add(IIndexRepository* repository);
    // The entries of every repository for the combination, repository by
    // repository.
    IndexEntryList getEntries(const std::string& combination) const;
    // The same, where repositories may leave out entries whose text fails
    // the test.
    IndexEntryList getEntries(const std::string& combination, const IIndexRepository::FindableTest& findable) const;

    const std::vector<IIndexRepository*>& getRepositories() const { return repositories; }

private:
    std::vector<IIndexRepository*> repositories;
};
