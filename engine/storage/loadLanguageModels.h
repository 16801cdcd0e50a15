#pragma once

#include <string>
#include <vector>

class LanguageModel;

// One model per blank-separated language code, in order, read from the
// models folder. The caller hands the list to a LanguageDetector.
// Placeholder: no model tables are read yet, so the list is empty.
inline std::vector<LanguageModel*>* loadLanguageModels(const std::string& /*folder*/,
                                                       const std::string& /*languages*/)
{
    return new std::vector<LanguageModel*>();
}
