#include "Orvantis.h"

#include "AppSettings.h"
#include "DictionaryConfiguration.h"
#include "EngineLogger.h"
#include "EngineState.h"
#include "ParserRegistry.h"
#include "SharedLanguageModels.h"
#include "StoreVerdicts.h"
#include "StringUtils.h"
#include "ZeltoException.h"

namespace {

// Without a folder there is no place for the stores, the models or the
// settings: the call is refused and the engine keeps its state.
[[noreturn]] void refuseWithoutFolder()
{
    logMessage(getLogger(), OVX_LOG_ERROR, "initialize", "no dictionary folder given");
    throw ZeltoException("No dictionary folder given");
}

// Keeps the answers of the store checks of one set-up in one save.
struct StoreCheckBatch
{
    StoreCheckBatch() { StoreVerdicts::beginBatch(); }
    ~StoreCheckBatch() { StoreVerdicts::endBatch(); }
    StoreCheckBatch(const StoreCheckBatch&) = delete;
    StoreCheckBatch& operator=(const StoreCheckBatch&) = delete;
};

// The dictionaries of the folders held set up, the models left as they are.
void configureDictionaries()
{
    const StoreCheckBatch batch;
    for (const std::string& folder : EngineState::dictionaryFolders())
        logMessage(getLogger(), OVX_LOG_INFO, "setupDictionaryConfiguration", "path set to [%s]", folder.c_str());
    DictionaryConfiguration* configuration =
        DictionaryConfiguration::getInstanceForPaths(EngineState::dictionaryFolders());
    EngineState::currentFolder() = configuration->getFirstPath();
    checkAccessToDictionaries();
}

}  // namespace

void Orvantis::initialize(std::string logFolder, std::string dictionaryFolders)
{
    if (StringUtils::split(dictionaryFolders, ";").empty())
        refuseWithoutFolder();
    EngineState::currentFolder() = dictionaryFolders;
    initialize(logFolder);
}

void Orvantis::initialize(std::string logFolder)
{
    if (!splitDictionaryFolders())
        refuseWithoutFolder();
    // The models (read anew) open on a thread of their own while the rest is
    // set up, in the first folder, and are open when this returns: the first
    // searches need not wait for them.
    SharedLanguageModels::close();
    // Before any store opens: the answers of the store checks are kept
    // beside the log.
    StoreVerdicts::useFolder(logFolder);
    SharedLanguageModels::prepare(EngineState::currentFolder());
    initLogger(logFolder);
    StoreVerdicts::reportSettings();
    try {
        configureDictionaries();
    } catch (...) {
        // No models are kept without a set-up.
        SharedLanguageModels::close();
        throw;
    }
    AppSettings::getInstance(EngineState::currentFolder());
    SharedLanguageModels::waitUntilOpened();
}

void Orvantis::setupDictionaryConfiguration(std::string)
{
    // Models are read anew for the new set-up.
    SharedLanguageModels::close();
    configureDictionaries();
    SharedLanguageModels::prepare(EngineState::currentFolder());
}

void Orvantis::resetDictionariesPath()
{
    setupDictionaryConfiguration(EngineState::kDefaultDictPath);
}

void Orvantis::finalize()
{
    finalizeLogger();
    DictionaryConfiguration::releaseInstance();
    SharedLanguageModels::close();
    ParserRegistry::release();
    AppSettings::releaseInstance();
}
