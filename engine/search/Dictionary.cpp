/*
 * Answers look-ups in one data file and turns raw records into result items. Each look-up goes
 * through findByIndexRaw(), which first passes a changed content key to the store; findByIndex()
 * then parses the record and fills an item, while contains(), findAll() and getContentsVersion()
 * work on the raw text. Set the key before looking anything up. Two factories at the end build
 * dictionaries that do not come from the configuration.
 */
#include "Dictionary.h"

#include "DictionaryPath.h"
#include "EngineLogger.h"
#include "IParser.h"
#include "ISearch.h"
#include "ParserRegistry.h"
#include "SearchResultItem.h"
#include "StringUtils.h"
#include "ZeltoDeployment.h"

#include <utility>

// Also the text by which getContentsVersion() recognises a store that merely echoes the index.
const char* const Dictionary::kRevisionIndex = "ed414c48de2067f05077015d438e7e42";

namespace {

const char kEnrichedBookId[] = "12345";
const char kEnrichedBookName[] = "Orvantis Enriched Book";

}  // namespace

Dictionary::Dictionary(const IDictionaryPath& path, const std::string& id_, const std::string& name_,
                       const std::string& copyright_, const std::string& language_, int order_, IParser* parser_,
                       bool auxiliary_, const std::string& description_)
    : parser(parser_ ? parser_ : ParserRegistry::getParser(""))
    , name(name_)
    , id(id_)
    , copyright(copyright_)
    , language(language_)
    , description(description_)
    , order(order_)
    , store(path.constructSearcher())
    , auxiliary(auxiliary_)
{
}

Dictionary::~Dictionary()
{
    // The parser is not deleted here, since other dictionaries may use the same one.
    delete store;
}

// Only remembers the key; the store gets it with the next look-up.
void Dictionary::setKey(std::string key)
{
    contentKey = std::move(key);
}

bool Dictionary::isLanguage(const std::string& code)
{
    return code == language;
}

std::string Dictionary::getLanguage()
{
    return language;
}

std::string Dictionary::getName()
{
    return name;
}

bool Dictionary::hasName(const std::string& other)
{
    return StringUtils::toLowerCase(other) == StringUtils::toLowerCase(name);
}

std::string Dictionary::findByIndexRaw(const std::string& index)
{
    const bool logging = logAccepts(OVX_LOG_INFO);
    const std::string path = logging ? store->getPath() : std::string();
    if (logging)
        logMessage(getLogger(), OVX_LOG_INFO, "Dictionary::findByIndexRaw", "searching index in [%s] index [%s]\n",
                   path.c_str(), index.c_str());
    // The flag makes the first look-up pass the key on even when it is empty and so equal to the
    // initial storeKey.
    if (!storeHasKey || storeKey != contentKey) {
        store->setKey(contentKey);
        // Recorded after the store has taken the key, so that a call that throws is repeated at
        // the next look-up.
        storeKey = contentKey;
        storeHasKey = true;
    }
    const std::string value = store->get(index);
    if (logging)
        logMessage(getLogger(), OVX_LOG_INFO, "Dictionary::findByIndexRaw",
                   "searching index in [%s] index [%s] and returned: [%s]\n", path.c_str(), index.c_str(),
                   value.c_str());
    return value;
}

std::string Dictionary::parse(std::string definition, std::string entry)
{
    logMessage(getLogger(), OVX_LOG_INFO, "Dictionary::parse",
               "parsing definition in dictionary [%s] for index [%s] with parser [%s]\n", name.c_str(),
               entry.c_str(), parser->getName().c_str());
    return parser->parse(definition, entry);
}

std::list<SearchResultItem> Dictionary::findByIndex(const std::string& index)
{
    const std::string raw = findByIndexRaw(index);
    // Nothing found gives no item: the parsing is only for the log.
    if (raw.empty() && !logAccepts(OVX_LOG_INFO) && !logAccepts(OVX_LOG_DEFINITIONS))
        return std::list<SearchResultItem>();
    const std::string path = logAccepts(OVX_LOG_DEFINITIONS) ? store->getPath() : std::string();
    logMessage(getLogger(), OVX_LOG_INFO, "DefinitionTableSearch::findByIndex", "definition before parsing[%s]",
               raw.c_str());
    logMessage(getLogger(), OVX_LOG_DEFINITIONS, "DefinitionTableSearch::findByIndex",
               "<br/><b>before parsing - index [%s] - dictionary [%s]</b><br/>%s", index.c_str(), path.c_str(),
               raw.c_str());
    const std::string parsed = parse(raw, index);
    logMessage(getLogger(), OVX_LOG_DEFINITIONS, "DefinitionTableSearch::findByIndex", "<br/><b>parsed</b><br/>%s",
               parsed.c_str());

    std::list<SearchResultItem> items;
    // An empty record gets this far only when logging is on; the result is the same empty list as
    // without logging.
    if (raw.empty())
        return items;
    SearchResultItem item;
    item.fill(copyright, index, parsed, name, language, description);
    item.setLemmaParser(parser->getLemmaParser());
    items.push_back(item);
    return items;
}

bool Dictionary::contains(const std::string& index)
{
    // Reads the whole record through the store; mayHold() asks the store without fetching it or
    // passing on the key.
    return !findByIndexRaw(index).empty();
}

bool Dictionary::mayHold(const std::string& index)
{
    return store->mayHold(index);
}

std::vector<std::string> Dictionary::findAll(const std::string& index)
{
    // One record may hold several values separated by "||".
    return StringUtils::split(findByIndexRaw(index), "||");
}

bool Dictionary::isAvailable()
{
    return !store->isNull();
}

std::string Dictionary::getPath()
{
    return store->getPath();
}

std::string Dictionary::toString()
{
    return getIdAndName() + "*" + getPath();
}

std::string Dictionary::getId() const
{
    return id;
}

std::string Dictionary::getDescription() const
{
    return description;
}

std::string Dictionary::getIdAndName() const
{
    return id + "*" + name;
}

int Dictionary::getOrder() const
{
    return order;
}

bool Dictionary::isAuxiliary() const
{
    return auxiliary;
}

std::string Dictionary::getContentsVersion(std::string key)
{
    setKey(std::move(key));
    // Only a revision that was found is kept; an empty one is looked up again on the next call,
    // for instance with another key.
    if (contentsVersion.empty()) {
        std::string revision = findByIndexRaw(kRevisionIndex);
        // Keeps the text from "Rev:" up to the first "||": "Contents Rev: 7||more" becomes
        // "Contents Rev: 7" and then "Rev: 7". Without "Rev:" the whole first part stays.
        const std::string::size_type bars = revision.find("||");
        if (bars != std::string::npos)
            revision.erase(bars);
        const std::string::size_type marker = revision.find("Rev:");
        if (marker != std::string::npos)
            revision.erase(0, marker);
        // A store that echoes the key has no revision.
        if (revision.find(kRevisionIndex) != std::string::npos)
            revision.clear();
        contentsVersion = revision;
    }
    // Without a revision the text still has its separator, as in "12 / ".
    return id + " / " + contentsVersion;
}

Dictionary* Dictionary::openEnrichedBook(const std::string& filePath)
{
    // Either separator: the caller may name the file in Windows form.
    const std::string::size_type separator = filePath.find_last_of("/\\");
    // The folder keeps its trailing separator: "/books/atlas.v2.dat" gives "/books/" and, cut at
    // the last dot only, "atlas.v2". A bare file name gives an empty folder.
    const std::string folder = separator == std::string::npos ? std::string() : filePath.substr(0, separator + 1);
    std::string fileName = separator == std::string::npos ? filePath : filePath.substr(separator + 1);
    const std::string::size_type dot = fileName.rfind('.');
    if (dot != std::string::npos)
        fileName.erase(dot);

    const DictionaryPath path(fileName, folder);
    return new Dictionary(path, kEnrichedBookId, kEnrichedBookName, ZeltoDeployment::kCopyrightNotice, "", 0,
                          ParserRegistry::getParser(""), false, "");
}

Dictionary* createDefaultDictionary()
{
    // The order -1 sets this dictionary apart from the configured ones, which count from 1, and
    // from the auxiliary ones with 0.
    const DictionaryPath path("null", "");
    return new Dictionary(path, "FFFFFF", "", "", "", -1, ParserRegistry::getParser(""), false, "");
}
