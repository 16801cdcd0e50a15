#pragma once

#include "ILanguageDetectorWrapper.h"

#include <string>

class LanguageDetector;

// Turns the detector's ranking into a verdict: a language only when the
// text has more than five words and the best language clearly leads the
// worst one; otherwise an abstention.
class LanguageDetectorWrapper : public ILanguageDetectorWrapper
{
public:
    // Takes over the detector.
    explicit LanguageDetectorWrapper(LanguageDetector* detector);
    // Disposes of the detector when dispose() was not called.
    ~LanguageDetectorWrapper() override;

    LanguageDetectorWrapper(const LanguageDetectorWrapper&) = delete;
    LanguageDetectorWrapper& operator=(const LanguageDetectorWrapper&) = delete;

    // Disposes of and deletes the detector.
    void dispose() override;
    // A new DetectedLanguage or Abstention, owned by the caller.
    DetectedLanguage* detectLanguage(const std::string& text) override;

private:
    LanguageDetector* detector;
};
