/*
 * Keeps the folder list and the current folder as function-local statics, created at first use,
 * and forwards configuration requests to the DictionaryConfiguration singleton.
 * splitDictionaryFolders() takes its input from the current folder and overwrites it.
 */
#include "EngineState.h"

#include "DictionaryConfiguration.h"
#include "EngineLogger.h"
#include "StringUtils.h"

const char* const EngineState::kDefaultDictPath = "DEFAULT_DICT_PATH2";

std::vector<std::string>& EngineState::dictionaryFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

std::string& EngineState::currentFolder()
{
    static std::string folder = kDefaultDictPath;
    return folder;
}

DictionaryConfiguration* EngineState::configuration()
{
    return DictionaryConfiguration::getInstance();
}

bool splitDictionaryFolders()
{
    std::vector<std::string> pieces = StringUtils::split(EngineState::currentFolder(), ";");
    if (pieces.empty())
        return false;
    // Appended also when a piece already ends with a separator.
    for (std::string& piece : pieces)
        piece += '/';
    // "a;b" becomes the folders "a/" and "b/" with "a/" current. The full text must be set again
    // before another split, which would otherwise see only "a/".
    EngineState::dictionaryFolders() = pieces;
    EngineState::currentFolder() = pieces.front();
    return true;
}

void checkAccessToDictionaries()
{
    logMessage(getLogger(), OVX_LOG_INFO, "checkAccessToDictionaries", "checking dictionaries availability");
    checkStatus();
}
