#pragma once

#include <string>
#include <vector>

class DictionaryConfiguration;

// The engine's process-wide state between initialize() and finalize(). The
// folder list and the current folder outlive finalize(); the configuration
// does not.
namespace EngineState {

// The current folder before any initialisation.
extern const char* const kDefaultDictPath;

// The dictionary folders in the order given, each ending with '/'.
std::vector<std::string>& dictionaryFolders();
// Where the once-per-installation data lie (settings.cfg, the models, the
// stems and stop-word stores): the first dictionary folder once set up.
std::string& currentFolder();
// The configuration as last set up; throws ZeltoException when there is
// none (before initialize() and after finalize()).
DictionaryConfiguration* configuration();

}  // namespace EngineState

// The current folder text split on ";" into the dictionary folders; the
// current folder becomes the first. False, with nothing changed, when the
// text names no folder.
bool splitDictionaryFolders();
// Logs the availability of every dictionary of the configuration.
void checkAccessToDictionaries();
