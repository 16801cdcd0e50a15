/*
 * Picks the one file in a folder that serves a dictionary and builds the store that reads it.
 * Construction does the search: init() lists the candidate names, keeps the first that exists and
 * records in `found` whether there was one. The path getters and constructSearcher() work from
 * that stored result without searching again, so a file added later is picked up only by a new
 * object, such as one from clone().
 */
#include "DictionaryPath.h"

#include "DictionaryNameEncrypter.h"
#include "EngineLogger.h"
#include "NullSearch.h"
#include "StringUtils.h"
#include "bin2_delaf_manager.h"
#include "zelManager.h"

std::vector<std::string> DictionaryPath::extensions()
{
    static const std::vector<std::string> list = StringUtils::split("tcb zel epub wfa", " ");
    return list;
}

DictionaryPath::DictionaryPath(const std::string& name, const std::string& folder)
    : folder(folder)
    , fileName(name)
    , encrypter(new DictionaryNameEncrypter)
{
    init(name);
}

// Defined here, where DictionaryNameEncrypter is a complete type, as the unique_ptr needs to
// delete it.
DictionaryPath::~DictionaryPath() = default;

void DictionaryPath::init(const std::string& name)
{
    plainName = name;
    encryptedName = encrypter->encryptName(plainName);
    candidates.clear();
    for (const std::string& extension : extensions()) {
        // Extension outranks name form: both forms with "tcb" are tried before either form with
        // "zel", eight names in all.
        candidates.push_back(plainName + "." + extension);
        candidates.push_back(encryptedName + "." + extension);
    }
    found = false;
    for (const std::string& candidate : candidates) {
        // Not through the virtual functions: this runs in the constructor.
        if (StringUtils::fileExists(folder + candidate)) {
            fileName = candidate;
            found = true;
            break;
        }
    }
    if (!found) {
        fileName = "_" + plainName + "_not_found";
    }
    logMessage(getLogger(), OVX_LOG_INFO, "DictionaryFileSystem::init", "using file [%s] for dictionary[%s]\n",
               (folder + fileName + "#mode=r").c_str(), plainName.c_str());
}

IDictionaryPath* DictionaryPath::clone() const
{
    // Resolved again from the dictionary's name, so the copy finds the same
    // file (or the same absence).
    return new DictionaryPath(plainName, folder);
}

std::string DictionaryPath::getFullPath() const
{
    return folder + fileName + "#mode=r";
}

std::string DictionaryPath::getFilePath() const
{
    return folder + fileName;
}

ISearch* DictionaryPath::constructSearcher() const
{
    const std::string filePath = getFilePath();
    const std::string wfa = ".wfa";
    // The length check comes first because the subtraction is unsigned; for "d/x.wfa", 7 - 4 = 3
    // and the last four characters are compared.
    if (found && filePath.size() >= wfa.size()
        && filePath.compare(filePath.size() - wfa.size(), wfa.size(), wfa) == 0) {
        return new bin2_delaf_manager(filePath);
    }
    if (found) {
        // This store takes the path with its "#mode=r" option, the one above the bare path.
        return new zelManager(getFullPath());
    }
    logMessage(getLogger(), OVX_LOG_INFO, "DictionaryPath::constructSearcher",
               "Dictionary[%s] is missing. Constructing NullSearch", plainName.c_str());
    return new NullSearch(folder, plainName);
}

void DictionaryPath::useEncryptedName()
{
    fileName = encrypter->encryptName(fileName);
}

void DictionaryPath::usePlainName()
{
    fileName = plainName;
}

bool DictionaryPath::candidateExists(const std::string& candidate) const
{
    return StringUtils::fileExists(folder + candidate);
}

std::string DictionaryPath::pathInFolder(const std::string& name) const
{
    return folder + name;
}

bool DictionaryPath::isFound() const
{
    return found;
}

const std::string& DictionaryPath::getFileName() const
{
    return fileName;
}

const std::vector<std::string>& DictionaryPath::getCandidates() const
{
    return candidates;
}
