#pragma once

#include <string>

// A language verdict: the code of the detected language. The caller of the
// detector owns and deletes it.
class DetectedLanguage
{
public:
    explicit DetectedLanguage(const std::string& language);
    virtual ~DetectedLanguage() = default;

    virtual bool isAbstention() const;
    std::string getLanguage() const;

protected:
    std::string language;
};
