#pragma once

#include "IDictionary.h"

#include <string>

class IDictionaryPath;
class IParser;
class ISearch;

// A dictionary of the configuration, one of its special dictionaries, or a
// book opened from a file. Owns its store; the parser is shared.
class Dictionary : public IDictionary
{
public:
    // The index of the record that holds the contents version.
    static const char* const kRevisionIndex;

    // The store is what `path` builds: the data file's store, or the null
    // store when there is no such file. A null parser means the shared
    // NullParser.
    Dictionary(const IDictionaryPath& path, const std::string& id, const std::string& name,
               const std::string& copyright, const std::string& language, int order, IParser* parser,
               bool auxiliary, const std::string& description);
    ~Dictionary() override;

    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void setKey(std::string key) override;
    bool isLanguage(const std::string& code) override;
    std::string getLanguage() override;
    std::list<SearchResultItem> findByIndex(const std::string& index) override;
    std::string findByIndexRaw(const std::string& index) override;
    std::string getName() override;
    bool hasName(const std::string& name) override;
    bool contains(const std::string& index) override;
    std::vector<std::string> findAll(const std::string& index) override;
    bool mayHold(const std::string& index) override;
    bool isAvailable() override;
    // "null path" for a missing data file.
    std::string getPath() override;
    // getIdAndName(), "*", getPath().
    std::string toString() override;
    // The definition rendered by the dictionary's parser.
    virtual std::string parse(std::string definition, std::string entry);

    std::string getId() const;
    std::string getDescription() const;
    // The id, "*" and the name.
    std::string getIdAndName() const;
    // 1-based position in dictionaries.cfg; 0 for stem and stop-word
    // dictionaries, -1 for the default one.
    int getOrder() const;
    bool isAuxiliary() const;
    // The id, " / " and the revision read from the store's revision record
    // (cached once found). Makes `key` the content key.
    std::string getContentsVersion(std::string key);

    // A new dictionary over an arbitrary data file: the path's folder (up to
    // its last '/' or '\') and its file name without the extension, looked up
    // again with each data-file extension. The caller owns it.
    static Dictionary* openEnrichedBook(const std::string& filePath);

    // Replaced by the text searches for their rendering; never owned.
    IParser* parser;

private:
    std::string name;
    std::string id;
    std::string copyright;
    std::string contentKey;
    std::string contentsVersion;
    std::string language;
    std::string description;
    int order;
    ISearch* store;
    bool auxiliary;
    // The key last handed to the store: a look-up passes it on only when
    // it changed.
    std::string storeKey;
    bool storeHasKey = false;
};

// A new default dictionary "FFFFFF": no name, no language, the null store
// unless a data file "null" lies in the current directory.
Dictionary* createDefaultDictionary();
