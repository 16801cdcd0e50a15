#include "mainwindow/SearchHistoryEntry.h"

#include <QDataStream>

namespace {

using Item = ServerInterface::SearchResultItem;

// Every text field of an item, in one order for writing and reading.
QList<QString*> textFields(Item& item)
{
    return { &item.typeDict, &item.type, &item.entry, &item.dictionaryId, &item.dictionaryDescription,
             &item.definition, &item.copyright, &item.entryType, &item.entryLang, &item.definitionLang,
             &item.servId, &item.defId, &item.voteCount, &item.voteAvg, &item.prodId, &item.wordIndex,
             &item.primitive, &item.shortDesc };
}

}  // namespace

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

void SearchHistoryEntry::pack()
{
    if (isPacked())
        return;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << static_cast<qint32>(m_result.hasType1) << m_result.isAlternativeSearch << m_result.text
            << static_cast<qint32>(m_result.resultCount) << m_result.dictionaryShortDescs
            << m_result.dictionaryResultCounts << static_cast<qint32>(m_result.alternativeServices.size());
        for (const ServerInterface::ServiceInfo& service : m_result.alternativeServices)
            out << service.serviceId << service.serviceName;
        out << static_cast<qint32>(m_result.results.size());
        for (Item& item : m_result.results) {
            out << item.isTypeDict10;
            for (const QString* field : textFields(item))
                out << *field;
        }
    }
    // The fastest level: pages shrink to a tenth all the same.
    m_packed = qCompress(bytes, 1);
    // qCompress leaves its buffer at the uncompressed size.
    m_packed.squeeze();
    m_result = ServerInterface::SearchResult();
}

void SearchHistoryEntry::unpack()
{
    if (!isPacked())
        return;
    const QByteArray bytes = qUncompress(m_packed);
    m_packed.clear();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    qint32 hasType1 = 0, resultCount = 0, services = 0, items = 0;
    in >> hasType1 >> m_result.isAlternativeSearch >> m_result.text >> resultCount >> m_result.dictionaryShortDescs
        >> m_result.dictionaryResultCounts >> services;
    m_result.hasType1 = hasType1;
    m_result.resultCount = resultCount;
    for (qint32 i = 0; i < services; ++i) {
        ServerInterface::ServiceInfo service;
        in >> service.serviceId >> service.serviceName;
        m_result.alternativeServices.append(service);
    }
    in >> items;
    for (qint32 i = 0; i < items; ++i) {
        Item item;
        in >> item.isTypeDict10;
        for (QString* field : textFields(item))
            in >> *field;
        m_result.results.append(item);
    }
}
