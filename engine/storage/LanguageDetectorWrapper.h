#pragma once

#include "Abstention.h"
#include "ILanguageDetectorWrapper.h"
#include "LanguageDetector.h"

// Turns the detector's ranking into a verdict.
// Placeholder: an empty ranking, so every text gets an abstention.
class LanguageDetectorWrapper : public ILanguageDetectorWrapper
{
public:
    explicit LanguageDetectorWrapper(LanguageDetector* detector_) : detector(detector_) {}

    void dispose() override
    {
        if (!detector)
            return;
        detector->dispose();
        delete detector;
        detector = nullptr;
    }

    DetectedLanguage* detectLanguage(const std::string& /*text*/) override
    {
        return new Abstention();
    }

private:
    LanguageDetector* detector;
};
