#pragma once

#include <string>
#include <vector>

class LanguageModel;

// One model per blank-separated language code, in order, with its tables
// opened from the models folder. The list and its models belong to the
// caller, normally handed to a LanguageDetector that disposes of them.
std::vector<LanguageModel*>* loadLanguageModels(const std::string& folder, const std::string& languages);
