#pragma once

#include <memory>
#include <string>
#include <vector>

class JointTransitions;
class LanguageModel;

// The language models the engine's searches share: opened at the first
// detection that needs them and kept open until the engine is finalized or
// set up anew, so that a search does not open and check the fourteen model
// tables again. A detector holding them keeps them alive past close().
namespace SharedLanguageModels {

using Models = std::vector<LanguageModel*>;

// The languages whose models a search or a detection opens.
extern const char* const kDetectedLanguages;

// The models folder below a dictionary folder: the folder with a separator
// when it lacks one (either separator counts), then "models/"; for no folder
// "models/".
std::string modelsFolder(const std::string& dictionaryFolder);

// The models of `languages` (codes separated by blanks) under the models
// folder `folder`, opened at the first call for that folder and list.
std::shared_ptr<Models> get(const std::string& folder, const std::string& languages);
// The compact transition tables of `models` (as get() gave them) joined,
// once prepare() has made them; null before, or when some model has no
// compact table.
std::shared_ptr<const JointTransitions> joint(const std::shared_ptr<Models>& models);
// Opens the detected languages' models under `dictionaryFolder` on a thread
// of its own, so that the first search with a context finds them ready,
// then joins their transition tables (see JointTransitions) below the
// searching threads' priority.
void prepare(const std::string& dictionaryFolder);
// Waits until prepare()'s thread has opened the models or failed to (not
// for the joining); returns at once when none is preparing.
void waitUntilOpened();
// Drops the kept models (after stopping prepare()); they close once no
// detector holds them.
void close();

}  // namespace SharedLanguageModels
