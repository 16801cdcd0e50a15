#pragma once

#include <memory>
#include <string>
#include <vector>

class LanguageModel;

// The language models the engine's searches share: opened at the first
// detection that needs them and kept open until the engine is finalized or
// set up anew, so that a search does not open and check the fourteen model
// tables again. A detector holding them keeps them alive past close().
namespace SharedLanguageModels {

using Models = std::vector<LanguageModel*>;

// The models of `languages` (codes separated by blanks) under the models
// folder `folder`, opened at the first call for that folder and list.
std::shared_ptr<Models> get(const std::string& folder, const std::string& languages);
// Drops the kept models; they close once no detector holds them.
void close();

}  // namespace SharedLanguageModels
