#pragma once

#include "DetectedLanguage.h"

// The verdict when no language stands out (or the text is too short).
class Abstention : public DetectedLanguage
{
public:
    Abstention() : DetectedLanguage("abstention") {}
    bool isAbstention() const override { return true; }
};
