/*
 * Turns a search result into compressed bytes while its entry is not current, and rebuilds it from
 * them. pack() and unpack() stream the same fields in the same order, so a change to one needs the
 * matching change in the other. Lists are stored as a count followed by their elements. The word,
 * the contexts and the view state stay outside the packed bytes and can be read at any time.
 */
#include "mainwindow/SearchHistoryEntry.h"

#include <QDataStream>

namespace {

using Item = ServerInterface::SearchResultItem;

// Every text field of an item, in one order for writing and reading.
QList<QString*> textFields(Item& item)
{
    // The pointers lead into the caller's item, which must outlive the list. Writer and reader
    // both take their order from here, so a text field added here is stored and restored without
    // further changes.
    return { &item.typeDict, &item.type, &item.entry, &item.dictionaryId, &item.dictionaryDescription,
             &item.definition, &item.copyright, &item.entryType, &item.entryLang, &item.definitionLang,
             &item.servId, &item.defId, &item.voteCount, &item.voteAvg, &item.prodId, &item.wordIndex,
             &item.primitive, &item.shortDesc };
}

// Texts go as UTF-8, about half the bytes of UTF-16 for these pages, unless
// that would not give them back whole (a lone surrogate).
void writeText(QDataStream& out, const QString& text)
{
    const bool utf8 = text.isValidUtf16();
    // The flag goes ahead of the text, since readText() must know which of the two forms follows.
    out << utf8;
    if (utf8)
        out << text.toUtf8();
    else
        out << text;
}

void readText(QDataStream& in, QString& text)
{
    bool utf8 = false;
    in >> utf8;
    if (!utf8) {
        in >> text;
        return;
    }
    QByteArray bytes;
    in >> bytes;
    // The length given: a text may hold a NUL, and a null text stays null.
    text = bytes.isNull() ? QString() : QString::fromUtf8(bytes.constData(), bytes.size());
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
    // A second pass would stream the already emptied m_result over the good packed copy.
    if (isPacked())
        return;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Must equal the version set in unpack(), because the encoding of Qt types depends on it.
        out.setVersion(QDataStream::Qt_5_15);
        // Cast to the fixed width that unpack() reads; a different width would shift every value
        // after it.
        out << static_cast<qint32>(m_result.hasType1) << m_result.isAlternativeSearch;
        writeText(out, m_result.text);
        out << static_cast<qint32>(m_result.resultCount) << static_cast<qint32>(m_result.dictionaryShortDescs.size());
        for (const QString& description : m_result.dictionaryShortDescs)
            writeText(out, description);
        out << m_result.dictionaryResultCounts << static_cast<qint32>(m_result.alternativeServices.size());
        for (const ServerInterface::ServiceInfo& service : m_result.alternativeServices) {
            writeText(out, service.serviceId);
            writeText(out, service.serviceName);
        }
        out << static_cast<qint32>(m_result.results.size());
        // Non-const only because textFields() asks for it; writing leaves the item unchanged.
        for (Item& item : m_result.results) {
            out << item.isTypeDict10;
            for (const QString* field : textFields(item))
                writeText(out, *field);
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
    // The bytes are already decompressed into their own array, so the packed copy can go; from
    // here isPacked() answers false.
    m_packed.clear();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    qint32 hasType1 = 0, resultCount = 0, descriptions = 0, services = 0, items = 0;
    in >> hasType1 >> m_result.isAlternativeSearch;
    readText(in, m_result.text);
    in >> resultCount >> descriptions;
    // The appends here and below rely on the lists being empty, as pack() left them.
    for (qint32 i = 0; i < descriptions; ++i) {
        QString description;
        readText(in, description);
        m_result.dictionaryShortDescs.append(description);
    }
    in >> m_result.dictionaryResultCounts >> services;
    m_result.hasType1 = hasType1;
    m_result.resultCount = resultCount;
    for (qint32 i = 0; i < services; ++i) {
        ServerInterface::ServiceInfo service;
        readText(in, service.serviceId);
        readText(in, service.serviceName);
        m_result.alternativeServices.append(service);
    }
    in >> items;
    for (qint32 i = 0; i < items; ++i) {
        Item item;
        in >> item.isTypeDict10;
        for (QString* field : textFields(item))
            readText(in, *field);
        m_result.results.append(item);
    }
}
