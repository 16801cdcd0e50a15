#pragma once

#include <QList>

#include "mainwindow/SearchHistoryEntry.h"

// The searches made from one results page: the search that opened the
// group, then one entry per search started inside its pages.
class SearchHistoryGroup
{
public:
    SearchHistoryGroup() = default;
    explicit SearchHistoryGroup(const SearchHistoryEntry& first);

    // Drops the entries after the current one, appends the entry and makes
    // it current.
    void append(const SearchHistoryEntry& entry);

    // Defined only for a group with entries (every group in a history has).
    SearchHistoryEntry& current();
    const SearchHistoryEntry& current() const;

    int position() const { return m_position; }
    // Out-of-range positions are kept within the entries.
    void setPosition(int position);
    int entryCount() const { return m_entries.size(); }
    const SearchHistoryEntry& entryAt(int index) const { return m_entries.at(index); }

private:
    QList<SearchHistoryEntry> m_entries;
    int m_position = 0;
};
