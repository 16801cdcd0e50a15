#pragma once

#include "IDictionaryPath.h"

#include <memory>
#include <string>
#include <vector>

class DictionaryNameEncrypter;

// Finds the data file of a dictionary in a folder: the plain name or its MD5
// form, with each data-file extension, in a fixed order; and builds the store
// that reads it.
class DictionaryPath : public IDictionaryPath
{
public:
    // `folder` ends with its separator ('/').
    DictionaryPath(const std::string& name, const std::string& folder);
    ~DictionaryPath() override;

    DictionaryPath(const DictionaryPath&) = delete;
    DictionaryPath& operator=(const DictionaryPath&) = delete;

    IDictionaryPath* clone() const override;
    std::string getFullPath() const override;
    std::string getFilePath() const override;
    ISearch* constructSearcher() const override;
    void useEncryptedName() override;
    void usePlainName() override;
    bool candidateExists(const std::string& candidate) const override;
    std::string pathInFolder(const std::string& name) const override;

    bool isFound() const;
    const std::string& getFileName() const;
    // The file names tried, in order.
    const std::vector<std::string>& getCandidates() const;

    // "tcb", "zel", "epub", "wfa", in the order they are tried.
    static std::vector<std::string> extensions();

private:
    void init(const std::string& name);

    bool found = false;
    std::vector<std::string> candidates;
    std::string folder;
    std::string plainName;
    std::string encryptedName;
    std::string fileName;
    std::unique_ptr<DictionaryNameEncrypter> encrypter;
};
