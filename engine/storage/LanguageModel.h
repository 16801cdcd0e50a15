#pragma once

#include <string>

class IReadOnlyLDPersistence;

// The trained model of one language: its code and its opened tables.
class LanguageModel
{
public:
    // Opens the tables of `language` under the models folder.
    LanguageModel(const std::string& language, const std::string& folder);
    // Closes the tables.
    ~LanguageModel();

    LanguageModel(const LanguageModel&) = delete;
    LanguageModel& operator=(const LanguageModel&) = delete;

    std::string language;
    IReadOnlyLDPersistence* persistence;  // owned
};
