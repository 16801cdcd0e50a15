/*
 * Marks a verdict as an abstention, testable without comparing the language name.
 */
#include "Abstention.h"

Abstention::Abstention()
    : DetectedLanguage("abstention")
{
}

bool Abstention::isAbstention() const
{
    return true;
}
