#pragma once

#include "IDictionaryConfiguration.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pugi { class xml_document; }
class AlternativesRepository;
class DirectIndexesRepository;
class RepositoryCollection;
class StemsRepository;
class XmlHelper;

// The process-wide registry of the dictionaries that dictionaries.cfg lists,
// each resolved over several dictionary folders (a later folder holding the
// data file wins), plus the special dictionaries: one stems dictionary per
// language, the stop words "000003" and the default "FFFFFF". It also owns
// the index repositories that a search asks.
//
// Every dictionary a load creates stays alive until the next clear(), also
// when the registry no longer names it (a repeated id, a special id): lists
// handed out before then never hold a freed dictionary.
class DictionaryConfiguration : public IDictionaryConfiguration
{
public:
    static const char* const kDefaultId;
    static const char* const kStopWordsId;
    static const char* const kStemsPrefix;

    // The instance; throws ZeltoException "Configuration not previously
    // setted" when there is none.
    static DictionaryConfiguration* getInstance();
    // The instance for these folders: the existing one when its folders are
    // the same list, else a new one that replaces it. An empty list means
    // getInstance().
    static DictionaryConfiguration* getInstanceForPaths(const std::vector<std::string>& folders);
    // Deletes the instance (engine finalisation).
    static void releaseInstance();

    // `folders`: at least one, each ending with its separator. Reads
    // dictionaries.cfg from the current directory or the first folder.
    explicit DictionaryConfiguration(const std::vector<std::string>& folders);
    ~DictionaryConfiguration() override;

    DictionaryConfiguration(const DictionaryConfiguration&) = delete;
    DictionaryConfiguration& operator=(const DictionaryConfiguration&) = delete;

    void load(const pugi::xml_document& document) override;
    void reload() override;
    void clear() override;
    std::vector<Dictionary*> getDictionaries(int definitions, int translations) override;

    const std::string& getFirstPath() const;
    const std::vector<std::string>& getFolders() const;

    // The dictionary of the id; the default dictionary "FFFFFF" for an id
    // that the registry lacks (null only between clear() and load()).
    Dictionary* getDictionary(const std::string& id) const;
    void setKeyForAllDictionaries(const std::string& key);

    // A language (any of a dictionary's languages) under the version rule;
    // "abstention" selects as getDictionaries(). A language holding an
    // apostrophe selects nothing.
    std::vector<Dictionary*> getDictionariesByLanguage(const std::string& language, int definitions,
                                                       int translations);
    // The registered dictionaries of the "id" children of the nodes the
    // query selects, in document order; an empty or invalid query selects
    // nothing.
    std::vector<Dictionary*> getDictionariesByXPath(const std::string& xpath);
    // Every language code the configuration names, sorted.
    std::set<std::string> getLanguages();
    // Registry dictionaries in id order whose data file is there, without
    // the auxiliary ones.
    std::vector<Dictionary*> getWorkingDictionaries() const;
    // Every registry entry in id order (the availability check).
    const std::map<std::string, Dictionary*>& getRegistry() const;

    // The repositories a search asks, in the order direct, stems,
    // alternatives; null only between clear() and load().
    RepositoryCollection* getRepositoryCollection() const;

    // The "version" attribute of the root as a number; 0 when absent.
    float getConfigurationVersion() const;

protected:
    Dictionary* createStemsDictionary(const std::string& id, const std::string& language);

    // Below version 1 the unfiltered query; from version 1 on the filtered
    // one when a flag is 1, else nothing.
    std::vector<Dictionary*> selectByVersion(const std::string& unfiltered, const std::string& filtered,
                                             int definitions, int translations);

private:
    // Registers a dictionary under the id; the configuration keeps owning
    // whatever entry it replaces.
    void registerDictionary(const std::string& id, std::unique_ptr<Dictionary> dictionary);
    void deleteRepositories();
    // Whenever the registry or the document changes.
    void forgetSelections();

    std::set<std::string> languages;
    // What each query selected: every search asks one again. Emptied
    // whenever the registry or the document changes.
    std::map<std::string, std::vector<Dictionary*>> selections;
    std::map<std::pair<int, int>, std::vector<Dictionary*>> selectionsByFlags;
    // The collection holds the three repositories without owning them.
    std::unique_ptr<RepositoryCollection> repositoryCollection;
    std::unique_ptr<DirectIndexesRepository> directRepository;
    std::unique_ptr<StemsRepository> stemsRepository;
    std::unique_ptr<AlternativesRepository> alternativesRepository;
    std::unique_ptr<pugi::xml_document> document;
    std::map<std::string, Dictionary*> dictionaries;
    // Owns every dictionary the registry holds or once held.
    std::vector<std::unique_ptr<Dictionary>> owned;
    std::string fileName;
    std::vector<std::string> folders;
    std::unique_ptr<XmlHelper> xmlHelper;
};

// Logs every registered dictionary whose data file is missing, then a
// pending last error once.
void checkStatus();
// The working dictionaries as "id*name" texts joined with "||".
std::string getWorkingDictionaryList();
// The working dictionaries as the JSON list.
std::string getWorkingDictionaryJson();
// The dictionaries the flags select as "id*name" texts joined with "||".
std::string getSerializedDictionaryList(int definitions, int translations);
