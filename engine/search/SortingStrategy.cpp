#include "SortingStrategy.h"

#include "EngineLogger.h"

#include <map>
#include <string>
#include <vector>

void SortingStrategy::removeDupplicateEntries(IndexEntryList& entries)
{
    // Positions of the kept entries by entry text. Kept entries are packed
    // to the front in order, so a recorded position never changes.
    std::map<std::string, std::vector<std::size_t>> kept;
    std::size_t out = 0;
    for (std::size_t in = 0; in < entries.size(); ++in) {
        IndexEntry& candidate = entries[in];
        auto found = kept.find(candidate.getEntry());
        bool duplicate = false;
        if (found != kept.end()) {
            for (std::size_t k : found->second) {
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
        kept[entries[out].getEntry()].push_back(out);
        ++out;
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(out), entries.end());
}
