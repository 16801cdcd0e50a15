/*
 * Loads dictionaries.cfg from the first folder and keeps the dictionaries it names, together with
 * the stem, stop-word and default dictionaries, in a registry by id. reload() reads the document
 * and load() fills the registry and then builds the index repositories, which point at the
 * dictionaries. Later selections run as XPath queries on the same document and are cached as plain
 * pointers, so any change to the registry must drop them. One instance serves the whole program;
 * the free functions at the end report on it.
 */
#include "DictionaryConfiguration.h"

#include "AlternativesRepository.h"
#include "DecimalText.h"
#include "Dictionary.h"
#include "DictionaryPath.h"
#include "DirectIndexesRepository.h"
#include "EngineLogger.h"
#include "LastError.h"
#include "ParserRegistry.h"
#include "RepositoryCollection.h"
#include "StemsRepository.h"
#include "StringUtils.h"
#include "XmlHelper.h"
#include "ZeltoException.h"
#include "serializeDictionaries.h"

#include <pugixml.hpp>

#include <utility>

const char* const DictionaryConfiguration::kDefaultId = "FFFFFF";
const char* const DictionaryConfiguration::kStopWordsId = "000003";
// Followed by the language code, so "en" gives the id "stems_en", which is also the name of the
// data file.
const char* const DictionaryConfiguration::kStemsPrefix = "stems_";

namespace {

// Owned here and replaced by getInstanceForPaths(). Pointers to the instance, its dictionaries or
// its repositories are dead after releaseInstance().
DictionaryConfiguration* g_instance = nullptr;

// As a language this means no choice: getDictionariesByLanguage() then selects by the two flags
// alone.
const char kAbstention[] = "abstention";

// The first text or CDATA child of the named child; "" when there is none.
std::string childText(const pugi::xml_node& node, const char* name)
{
    return node.child(name).child_value();
}

// Values go into the queries as literals between apostrophes, which cannot
// hold an apostrophe themselves: such a value matches nothing.
bool fitsInLiteral(const std::string& value)
{
    return value.find('\'') == std::string::npos;
}

// A vector of Dictionary pointers does not convert to one of IDictionary pointers, so the elements
// are converted one by one.
std::vector<IDictionary*> asInterfaces(const std::vector<Dictionary*>& list)
{
    return std::vector<IDictionary*>(list.begin(), list.end());
}

}  // namespace

DictionaryConfiguration* DictionaryConfiguration::getInstance()
{
    if (g_instance == nullptr)
        throw ZeltoException("Configuration not previously setted");
    return g_instance;
}

DictionaryConfiguration* DictionaryConfiguration::getInstanceForPaths(const std::vector<std::string>& folders)
{
    if (folders.empty())
        return getInstance();
    // The same folders in the same order keep the instance and its pointers; another order counts
    // as a different configuration, because the order decides which data file wins.
    if (g_instance != nullptr && g_instance->getFolders() == folders)
        return g_instance;
    // The old instance goes first. If the new constructor throws, there is no instance and
    // getInstance() throws until a later call succeeds.
    releaseInstance();
    g_instance = new DictionaryConfiguration(folders);
    return g_instance;
}

void DictionaryConfiguration::releaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

DictionaryConfiguration::DictionaryConfiguration(const std::vector<std::string>& folders_)
    : fileName("dictionaries.cfg")
    , folders(folders_)
{
    // getFirstPath() takes the front of the list, which must therefore exist.
    if (folders.empty())
        throw ZeltoException("No dictionary folder given");
    xmlHelper.reset(new XmlHelper(fileName, getFirstPath()));
    try {
        reload();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the teardown in the right
        // order is done here.
        clear();
        throw;
    }
}

DictionaryConfiguration::~DictionaryConfiguration()
{
    clear();
    document.reset();
}

void DictionaryConfiguration::reload()
{
    // clear() leaves the languages alone, and getLanguages() would go on answering from the old
    // document while the set is not empty.
    languages.clear();
    clear();
    // The member must be set before load(), which calls getLanguages(), and that reads the member
    // and not the argument.
    document = xmlHelper->readDocument();
    load(*document);
}

void DictionaryConfiguration::clear()
{
    // The repositories point at the dictionaries: they go first.
    deleteRepositories();
    // The cached selections hold plain pointers to the dictionaries released below.
    forgetSelections();
    dictionaries.clear();
    owned.clear();
}

void DictionaryConfiguration::deleteRepositories()
{
    // The collection only refers to the three repositories, so it goes before them.
    repositoryCollection.reset();
    directRepository.reset();
    stemsRepository.reset();
    alternativesRepository.reset();
}

void DictionaryConfiguration::forgetSelections()
{
    selections.clear();
    selectionsByFlags.clear();
}

void DictionaryConfiguration::registerDictionary(const std::string& id, std::unique_ptr<Dictionary> dictionary)
{
    // A cached selection may lack the new dictionary or name the one it replaces.
    forgetSelections();
    // A repeated id makes the registry point at the newer dictionary. The older one stays alive in
    // owned, because the list of configured dictionaries built by load() still refers to it.
    dictionaries[id] = dictionary.get();
    owned.push_back(std::move(dictionary));
}

void DictionaryConfiguration::load(const pugi::xml_document& source)
{
    // A second load without clear() would leave repositories behind.
    deleteRepositories();
    forgetSelections();

    std::vector<Dictionary*> configured;
    pugi::xpath_node_set nodes = source.select_nodes("//dictionary");
    // Query results come in no guaranteed order; sorting puts them in document order, which the
    // numbering below relies on.
    nodes.sort();
    int order = 0;
    for (const pugi::xpath_node& selected : nodes) {
        ++order;
        const pugi::xml_node node = selected.node();
        const std::string id = childText(node, "id");
        const std::string name = childText(node, "name");
        const std::string copyright = StringUtils::trim(childText(node, "copyright"));
        const std::string parserName = childText(node, "parser");
        const std::string description = childText(node, "dictionaryDescription");

        // The first entry of the id in the document names the language.
        std::string language;
        // An id with an apostrophe would break the query, so its dictionary is left without a
        // language.
        if (fitsInLiteral(id)) {
            const pugi::xpath_node first =
                source.select_node(("//dictionary[id='" + id + "']/languages/language").c_str());
            language = first.node().first_child().value();
        }
        IParser* parser = ParserRegistry::getParser(parserName);

        // The last folder that holds the data file wins; without any, the
        // first folder's dictionary (with the null store) stays.
        std::unique_ptr<Dictionary> chosen;
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const DictionaryPath path(name, folders[i]);
            std::unique_ptr<Dictionary> candidate(new Dictionary(path, id, name, copyright, language, order, parser,
                                                                 false, description));
            // With folders A, B and C and the file in A and C, A is taken first, B is dropped as
            // unavailable and C replaces A. The first is taken unconditionally, so chosen is never
            // null after the loop.
            if (i == 0 || candidate->isAvailable())
                chosen = std::move(candidate);
        }
        registerDictionary(id, std::move(chosen));
        configured.push_back(dictionaries[id]);
    }

    std::vector<Dictionary*> stems;
    // The set gives each language code once, so each language gets one stems dictionary.
    for (const std::string& code : getLanguages()) {
        const std::string id = kStemsPrefix + code;
        std::unique_ptr<Dictionary> dictionary(createStemsDictionary(id, code));
        // The pointer is noted before the next line moves the ownership away.
        stems.push_back(dictionary.get());
        registerDictionary(id, std::move(dictionary));
    }

    {
        const DictionaryPath path("stop_words", getFirstPath());
        registerDictionary(kStopWordsId,
                           std::unique_ptr<Dictionary>(new Dictionary(path, kStopWordsId, "stop_words", "", "", 0,
                                                                      ParserRegistry::getParser(""), true, "")));
    }
    // getDictionary() falls back on this entry for unknown ids.
    registerDictionary(kDefaultId, std::unique_ptr<Dictionary>(createDefaultDictionary()));

    // Built last, since the repositories take the finished lists of configured and stem
    // dictionaries.
    repositoryCollection.reset(new RepositoryCollection());
    directRepository.reset(new DirectIndexesRepository());
    alternativesRepository.reset(new AlternativesRepository(asInterfaces(configured)));
    stemsRepository.reset(new StemsRepository(asInterfaces(stems), asInterfaces(configured)));
    repositoryCollection->add(directRepository.get());
    repositoryCollection->add(stemsRepository.get());
    repositoryCollection->add(alternativesRepository.get());
}

Dictionary* DictionaryConfiguration::createStemsDictionary(const std::string& id, const std::string& language)
{
    const DictionaryPath path(id, getFirstPath());
    return new Dictionary(path, id, id, "", language, 0, ParserRegistry::getParser(""), true, "");
}

const std::string& DictionaryConfiguration::getFirstPath() const
{
    return folders.front();
}

const std::vector<std::string>& DictionaryConfiguration::getFolders() const
{
    return folders;
}

Dictionary* DictionaryConfiguration::getDictionary(const std::string& id) const
{
    // An unknown id yields the default dictionary, so a result that is not null does not prove
    // that the id exists. Null comes back only while the default is not registered, as after
    // clear().
    auto found = dictionaries.find(id);
    if (found == dictionaries.end())
        found = dictionaries.find(kDefaultId);
    return found == dictionaries.end() ? nullptr : found->second;
}

// Includes the stem, stop-word and default dictionaries. Each one only stores the key, so the call
// opens no file.
void DictionaryConfiguration::setKeyForAllDictionaries(const std::string& key)
{
    for (auto& idAndDictionary : dictionaries)
        idAndDictionary.second->setKey(key);
}

float DictionaryConfiguration::getConfigurationVersion() const
{
    if (!document)
        return 0.0f;
    const pugi::xpath_node root = document->select_node("//dictionaries");
    return static_cast<float>(DecimalText::parse(root.node().attribute("version").value()));
}

std::vector<Dictionary*> DictionaryConfiguration::selectByVersion(const std::string& unfiltered,
                                                                  const std::string& filtered, int definitions,
                                                                  int translations)
{
    // A version below 1 ignores the flags. From 1 on, at least one flag must be 1: version 1.2
    // with flags 1 and 0 uses the filtered query, while 0 and 0 leave the query empty, which
    // selects nothing.
    std::string xpath;
    if (getConfigurationVersion() < 1.0f)
        xpath = unfiltered;
    else if (definitions == 1 || translations == 1)
        xpath = filtered;
    return getDictionariesByXPath(xpath);
}

std::vector<Dictionary*> DictionaryConfiguration::getDictionaries(int definitions, int translations)
{
    const std::pair<int, int> flags(definitions, translations);
    // A hit here saves reading the version and building the query text; the cache by query text
    // lies behind it.
    const auto known = selectionsByFlags.find(flags);
    if (known != selectionsByFlags.end())
        return known->second;
    const std::string filtered = "/dictionaries/dictionary[definitions=" + std::to_string(definitions)
        + " or translations=" + std::to_string(translations) + "]";
    std::vector<Dictionary*> selected = selectByVersion("//dictionary", filtered, definitions, translations);
    // Without a document the empty answer says nothing about the flags and is not kept.
    if (document)
        selectionsByFlags[flags] = selected;
    return selected;
}

std::vector<Dictionary*> DictionaryConfiguration::getDictionariesByLanguage(const std::string& language,
                                                                            int definitions, int translations)
{
    logMessage(getLogger(), OVX_LOG_INFO, "DictionaryConfiguration::getDictionariesByLanguage", "language[%s]",
               language.c_str());
    if (language == kAbstention)
        return getDictionaries(definitions, translations);
    if (!fitsInLiteral(language))
        return std::vector<Dictionary*>();
    const std::string unfiltered = "//dictionary[languages/language='" + language + "']";
    const std::string filtered = "//dictionary[languages/language='" + language
        + "' and ( definitions=" + std::to_string(definitions) + " or translations=" + std::to_string(translations)
        + ")]";
    return selectByVersion(unfiltered, filtered, definitions, translations);
}

std::vector<Dictionary*> DictionaryConfiguration::getDictionariesByXPath(const std::string& xpath)
{
    std::vector<Dictionary*> selected;
    // An empty query is how selectByVersion() asks for no dictionaries.
    if (xpath.empty() || !document)
        return selected;
    const auto known = selections.find(xpath);
    if (known != selections.end())
        return known->second;

    pugi::xpath_node_set nodes;
    try {
        nodes = document->select_nodes(xpath.c_str());
    } catch (const pugi::xpath_exception& e) {
        // A query that does not compile gives an empty list and a log message instead of an
        // exception, and is not cached.
        logMessage(getLogger(), OVX_LOG_ERROR, "DictionaryConfiguration::getDictionariesByXPath",
                   "invalid xpath query[%s]: %s", xpath.c_str(), e.what());
        return selected;
    }
    // Document order again, so callers get the dictionaries as the configuration lists them.
    nodes.sort();
    std::vector<std::string> names;
    for (const pugi::xpath_node& node : nodes) {
        Dictionary* dictionary = getDictionary(childText(node.node(), "id"));
        if (dictionary == nullptr)
            continue;
        selected.push_back(dictionary);
        names.push_back(dictionary->getName());
    }
    if (logAccepts(OVX_LOG_INFO))
        logMessage(getLogger(), OVX_LOG_INFO, "DictionaryConfiguration::getDictionariesByXPath",
                   " xpath query[%s] dictionaryList is [%s]", xpath.c_str(), StringUtils::join(names, ",").c_str());
    // Empty results are kept too; forgetSelections() drops them when the registry changes.
    selections[xpath] = selected;
    return selected;
}

std::set<std::string> DictionaryConfiguration::getLanguages()
{
    // An empty set is not taken as cached, so a document without languages is queried on each
    // call.
    if (languages.empty() && document) {
        for (const pugi::xpath_node& node : document->select_nodes("//dictionary/languages/language"))
            languages.insert(node.node().first_child().value());
    }
    return languages;
}

std::vector<Dictionary*> DictionaryConfiguration::getWorkingDictionaries() const
{
    std::vector<Dictionary*> working;
    for (const auto& idAndDictionary : dictionaries) {
        Dictionary* dictionary = idAndDictionary.second;
        // Stem and stop-word dictionaries are left out as auxiliary. The default one is not
        // auxiliary and drops out only because it normally has no data file.
        if (dictionary->isAvailable() && !dictionary->isAuxiliary())
            working.push_back(dictionary);
    }
    // In the order of the ids, not of the document, because the registry is a sorted map.
    return working;
}

const std::map<std::string, Dictionary*>& DictionaryConfiguration::getRegistry() const
{
    return dictionaries;
}

RepositoryCollection* DictionaryConfiguration::getRepositoryCollection() const
{
    return repositoryCollection.get();
}

// Logs an error for each registered dictionary without a data file, auxiliary ones included. Needs
// an existing instance, as getInstance() throws otherwise.
void checkStatus()
{
    LastError& last = LastError::instance();
    for (const auto& idAndDictionary : DictionaryConfiguration::getInstance()->getRegistry()) {
        // The default dictionary stands for unknown ids and never has a file:
        // reporting it would be a false error on every start.
        if (idAndDictionary.first == DictionaryConfiguration::kDefaultId)
            continue;
        // Caught for each dictionary separately, so one failure does not keep the rest from being
        // checked.
        try {
            Dictionary* dictionary = idAndDictionary.second;
            if (!dictionary->isAvailable())
                logMessage(getLogger(), OVX_LOG_ERROR, "checkStatus", "Cannot open file[%s]",
                           dictionary->getPath().c_str());
        } catch (const std::exception& e) {
            setLastException(e);
        }
        if (last.pending) {
            // Reset before logging, so that one pending error is not reported again for the next
            // dictionary.
            last.pending = false;
            logMessage(getLogger(), OVX_LOG_ERROR, "checkStatus", "%s", getLastException().what());
        }
    }
}

std::string getWorkingDictionaryList()
{
    return serializeDictionaryList(DictionaryConfiguration::getInstance()->getWorkingDictionaries());
}

std::string getWorkingDictionaryJson()
{
    return serializeDictionaryJson(DictionaryConfiguration::getInstance()->getWorkingDictionaries());
}

std::string getSerializedDictionaryList(int definitions, int translations)
{
    logMessage(getLogger(), OVX_LOG_INFO, "getSerializedDictionaryList", "enter function");
    // Unlike the working list, this follows document order and includes dictionaries whose data
    // file is missing.
    return serializeDictionaryList(DictionaryConfiguration::getInstance()->getDictionaries(definitions, translations));
}
