#include "mainwindow/SearchHistoryEntry.h"

SearchHistoryEntry::SearchHistoryEntry(const ServerInterface::SearchResult& result, const QString& word,
                                       const QString& displayContext, const QString& searchContext)
    : m_result(result)
    , m_word(word)
    , m_displayContext(displayContext)
    , m_searchContext(searchContext)
{
}

int SearchHistoryEntry::tabIndex(int group) const
{
    if (group == 0)
        return m_tabIndexDefinitions;
    if (group == 1)
        return m_tabIndexTranslations;
    return 0;
}

void SearchHistoryEntry::setTabIndex(int group, int index)
{
    if (group == 0)
        m_tabIndexDefinitions = index;
    else if (group == 1)
        m_tabIndexTranslations = index;
}
