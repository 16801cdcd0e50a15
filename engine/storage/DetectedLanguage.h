#pragma once

#include <string>

// A language verdict: the code of the detected language. The caller of the
// detector owns and deletes it.
class DetectedLanguage
{
public:
    explicit DetectedLanguage(const std::string& language_) : language(language_) {}
    virtual ~DetectedLanguage() = default;
    virtual bool isAbstention() const { return false; }
    std::string getLanguage() const { return language; }

protected:
    std::string language;
};
