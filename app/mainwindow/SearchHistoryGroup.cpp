/*
 * Holds the entries of one group in order, with a position that names the current one.
 */
#include "mainwindow/SearchHistoryGroup.h"

#include <QtGlobal>

SearchHistoryGroup::SearchHistoryGroup(const SearchHistoryEntry& first)
{
    m_entries.append(first);
}

void SearchHistoryGroup::append(const SearchHistoryEntry& entry)
{
    while (m_position < m_entries.size() - 1)
        m_entries.removeLast();
    m_entries.append(entry);
    m_position = m_entries.size() - 1;
}

SearchHistoryEntry& SearchHistoryGroup::current()
{
    return m_entries[m_position];
}

const SearchHistoryEntry& SearchHistoryGroup::current() const
{
    return m_entries.at(m_position);
}

void SearchHistoryGroup::setPosition(int position)
{
    // The inner qMax keeps the upper bound at 0 for an empty group. With three entries, 7 becomes
    // 2 and -1 becomes 0.
    m_position = qBound(0, position, qMax(0, m_entries.size() - 1));
}
