#include "SortingStrategy.h"

#include "EngineLogger.h"

#include <string>
#include <vector>

void SortingStrategy::removeDupplicateEntries(IndexEntryList& entries)
{
    // Kept entries are packed to the front in order; a search holds a few
    // dozen entries, so the kept ones are simply walked.
    std::size_t out = 0;
    for (std::size_t in = 0; in < entries.size(); ++in) {
        IndexEntry& candidate = entries[in];
        bool duplicate = false;
        for (std::size_t k = 0; k < out; ++k) {
            if (entries[k].getEntry() == candidate.getEntry()) {
                if (candidate.equals(entries[k])) {
                    if (logAccepts(OVX_LOG_INFO))
                        logMessage(getLogger(), OVX_LOG_INFO, "SortingStrategy::removeDupplicateEntries",
                                   "removing entry, because found as equivalent: [%s]",
                                   candidate.toString().c_str());
                    duplicate = true;
                }
            }
        }
        if (duplicate)
            continue;
        if (out != in)
            entries[out] = std::move(candidate);
        ++out;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(out), entries.end());
}
