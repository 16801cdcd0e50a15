#pragma once

#include "IDisposable.h"

#include <string>

class DetectedLanguage;

class ILanguageDetectorWrapper : public IDisposable
{
public:
    // A new verdict owned by the caller.
    virtual DetectedLanguage* detectLanguage(const std::string& text) = 0;
};
