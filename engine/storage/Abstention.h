#pragma once

#include "DetectedLanguage.h"

// The verdict when no language stands out or the text is too short; its
// language is "abstention".
class Abstention : public DetectedLanguage
{
public:
    Abstention();
    bool isAbstention() const override;
};
