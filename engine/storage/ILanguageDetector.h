#pragma once

#include "IDisposable.h"

#include <string>

class ILanguageDetector : public IDisposable
{
public:
    // One line per language, best first: the code, a blank and the score.
    virtual std::string detect(const std::string& text) = 0;
};
