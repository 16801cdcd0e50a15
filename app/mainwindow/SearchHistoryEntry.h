#pragma once

#include <QByteArray>
#include <QString>

#include "services/ServerInterface.h"

// One search of the history: what is drawn again when it becomes current,
// and the view state kept with it.
class SearchHistoryEntry
{
public:
    SearchHistoryEntry() = default;
    SearchHistoryEntry(const ServerInterface::SearchResult& result, const QString& word,
                       const QString& displayContext, const QString& searchContext);

    // Empty while packed.
    const ServerInterface::SearchResult& result() const { return m_result; }
    void setResult(const ServerInterface::SearchResult& result)
    {
        m_result = result;
        m_packed.clear();
    }

    // An entry not shown keeps its result compressed (pages are large and
    // a long session makes many); unpack() gives it back as it was.
    void pack();
    void unpack();
    bool isPacked() const { return !m_packed.isEmpty(); }
    // Bytes the packed result holds; 0 while unpacked.
    int packedBytes() const { return m_packed.capacity(); }

    // The tab kept for the definitions (0) and translations (1) groups; any
    // other group answers 0 and ignores a setting.
    int tabIndex(int group) const;
    void setTabIndex(int group, int index);

    int resultListKind() const { return m_resultListKind; }
    void setResultListKind(int kind) { m_resultListKind = kind; }

    const QString& word() const { return m_word; }
    void setWord(const QString& word) { m_word = word; }

    const QString& displayContext() const { return m_displayContext; }
    void setDisplayContext(const QString& context) { m_displayContext = context; }

    const QString& searchContext() const { return m_searchContext; }
    void setSearchContext(const QString& context) { m_searchContext = context; }

    int scrollPosition() const { return m_scrollPosition; }
    void setScrollPosition(int position) { m_scrollPosition = position; }

private:
    ServerInterface::SearchResult m_result;
    QByteArray m_packed;
    int m_tabIndexDefinitions = 0;
    int m_tabIndexTranslations = 0;
    int m_resultListKind = 0;
    QString m_word;
    QString m_displayContext;
    QString m_searchContext;
    int m_scrollPosition = 0;
};
