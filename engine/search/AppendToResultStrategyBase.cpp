/*
 * Holds the search loop that strategies share: run walks the dictionaries, asks the derived
 * class's isDictionaryFit about each, and appends what the fitting ones find to the caller's
 * results. The defaults for language and dictionary are empty texts, which a derived class
 * overrides when it is bound to one.
 */
#include "AppendToResultStrategyBase.h"

#include "EngineLogger.h"
#include "IDictionary.h"
#include "SearchResultItem.h"
#include "StringUtils.h"

#include <utility>

AppendToResultStrategyBase::AppendToResultStrategyBase(std::string name)
    : strategyName(std::move(name))
{
}

const std::string& AppendToResultStrategyBase::emptyText()
{
    // Static, because language and dictionary return references that must stay valid after the
    // call.
    static const std::string empty;
    return empty;
}

void AppendToResultStrategyBase::run(const std::string& entry, std::vector<SearchResultItem>& results,
                                     const DictionarySet& dictionaries, int limit)
{
    // Results already in the list count towards the limit: with 8 present and a limit of 10, at
    // most two are added. A limit of zero or less adds nothing.
    long count = static_cast<long>(results.size());
    if (count >= limit)
        return;

    for (const auto& numbered : dictionaries) {
        IDictionary* dict = numbered.second;
        if (dict == nullptr || !isDictionaryFit(dict, entry))
            continue;
        logMessage(getLogger(), OVX_LOG_INFO, "IndexAppendToResultStrategy::run",
                   "searching index[%s] in dictionary[%s]", entry.c_str(), dict->getName().c_str());
        auto items = dict->findByIndex(entry);
        for (SearchResultItem& item : items) {
            // Logged before the move below, after which the item's content can no longer be relied
            // on.
            logMessage(getLogger(), OVX_LOG_INFO, "IndexAppendToResultStrategy::run",
                       "returning definition [%s]", item.getDefinition().c_str());
            ++count;
            results.push_back(std::move(item));
            // Leaves both loops at once; the remaining items of this dictionary are dropped and
            // later dictionaries are not searched.
            if (count >= limit)
                return;
        }
    }
}

std::string AppendToResultStrategyBase::describe() const
{
    return std::string();
}

const std::string& AppendToResultStrategyBase::language() const
{
    return emptyText();
}

const std::string& AppendToResultStrategyBase::dictionary() const
{
    return emptyText();
}

const std::string& AppendToResultStrategyBase::name() const
{
    return strategyName;
}

bool AppendToResultStrategyBase::equals(const IAppendToResultStrategy* other) const
{
    if (other == nullptr)
        return false;
    if (strategyName != other->name())
        return true;
    if (language() != other->language())
        return false;
    // Both names are lowered first, so names that differ only in capitals count as the same
    // dictionary.
    return StringUtils::toLowerCase(dictionary()) == StringUtils::toLowerCase(other->dictionary());
}
