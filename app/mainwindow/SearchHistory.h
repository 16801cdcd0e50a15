#pragma once

#include <QList>

#include "mainwindow/SearchHistoryGroup.h"

// The back-and-forward record of the main window's searches. A search the
// user starts opens a group; a search started from a results page extends
// the current group. Back and forward walk the entries of the current group
// first, then step into the neighbouring group. Only the current entry keeps
// its result at hand; the others keep it packed. GUI thread only.
class SearchHistory
{
public:
    SearchHistory() = default;

    void clear();
    bool isEmpty() const { return m_groups.isEmpty(); }
    int groupCount() const { return m_groups.size(); }
    int currentGroupIndex() const { return m_current; }
    const SearchHistoryGroup& groupAt(int index) const { return m_groups.at(index); }

    // The current entry; callers check isEmpty() first.
    SearchHistoryEntry& current();
    const SearchHistoryEntry& current() const;

    // Drops the groups after the current one and opens a new group.
    void addGroup(const SearchHistoryEntry& entry);
    // Extends the current group; opens the first group of an empty history.
    void appendToCurrentGroup(const SearchHistoryEntry& entry);

    bool back();
    bool forward();
    bool canGoBack() const;
    bool canGoForward() const;

private:
    // Around every change of the current entry.
    void packCurrent();
    void unpackCurrent();
    bool stepBack();
    bool stepForward();

    QList<SearchHistoryGroup> m_groups;
    int m_current = 0;
};
