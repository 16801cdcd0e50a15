/*
 * Moves a cursor over a list of groups: m_current names the group, and that group's own position
 * names the entry. Changes of the current entry run between packCurrent() and unpackCurrent(), so
 * the entry being left is compressed before the cursor moves and the one reached is restored
 * afterwards.
 */
#include "mainwindow/SearchHistory.h"

void SearchHistory::clear()
{
    m_groups.clear();
    m_current = 0;
}

SearchHistoryEntry& SearchHistory::current()
{
    return m_groups[m_current].current();
}

const SearchHistoryEntry& SearchHistory::current() const
{
    return m_groups.at(m_current).current();
}

void SearchHistory::packCurrent()
{
    if (!m_groups.isEmpty())
        current().pack();
}

void SearchHistory::unpackCurrent()
{
    if (!m_groups.isEmpty())
        current().unpack();
}

void SearchHistory::addGroup(const SearchHistoryEntry& entry)
{
    // Must run while m_current still names the entry being left; after the append it would name
    // the new one.
    packCurrent();
    while (!m_groups.isEmpty() && m_groups.size() - 1 > m_current)
        m_groups.removeLast();
    m_groups.append(SearchHistoryGroup(entry));
    m_current = m_groups.size() - 1;
    unpackCurrent();
}

void SearchHistory::appendToCurrentGroup(const SearchHistoryEntry& entry)
{
    if (m_groups.isEmpty()) {
        addGroup(entry);
        return;
    }
    packCurrent();
    m_groups[m_current].append(entry);
    unpackCurrent();
}

bool SearchHistory::forward()
{
    if (m_groups.isEmpty())
        return false;
    packCurrent();
    // A step that fails leaves the cursor alone, and the unpack below then restores the entry just
    // packed.
    const bool moved = stepForward();
    unpackCurrent();
    return moved;
}

bool SearchHistory::stepForward()
{
    SearchHistoryGroup& group = m_groups[m_current];
    if (group.position() < group.entryCount() - 1) {
        group.setPosition(group.position() + 1);
        return true;
    }
    if (m_current < m_groups.size() - 1) {
        ++m_current;
        // The position this group kept from an earlier visit is overwritten: forward from the last
        // entry of group 0 lands on entry 0 of group 1.
        m_groups[m_current].setPosition(0);
        return true;
    }
    return false;
}

bool SearchHistory::back()
{
    if (m_groups.isEmpty())
        return false;
    packCurrent();
    const bool moved = stepBack();
    unpackCurrent();
    return moved;
}

bool SearchHistory::stepBack()
{
    SearchHistoryGroup& group = m_groups[m_current];
    if (group.position() > 0) {
        group.setPosition(group.position() - 1);
        return true;
    }
    if (m_current > 0) {
        --m_current;
        // A group left above its first entry is entered at its last entry.
        SearchHistoryGroup& previous = m_groups[m_current];
        if (previous.position() > 0)
            previous.setPosition(previous.entryCount() - 1);
        return true;
    }
    return false;
}

bool SearchHistory::canGoForward() const
{
    if (m_groups.isEmpty())
        return true;
    const SearchHistoryGroup& group = m_groups.at(m_current);
    // False only at the last entry of the last group, the one place where stepForward() finds
    // nowhere to go.
    return !(m_current == m_groups.size() - 1 && group.position() == group.entryCount() - 1);
}

bool SearchHistory::canGoBack() const
{
    if (m_groups.isEmpty())
        return true;
    return !(m_current == 0 && m_groups.at(0).position() == 0);
}
