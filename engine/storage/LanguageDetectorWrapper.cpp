#include "LanguageDetectorWrapper.h"

#include "Abstention.h"
#include "DecimalText.h"
#include "EngineLogger.h"
#include "LanguageDetector.h"
#include "StringUtils.h"

#include <vector>

namespace {

const std::size_t kMostWordsToAbstain = 5;
const double kLeastScore = 0.2;
const float kLeastLead = 0.2f;

// The number that ends a ranking line.
double scoreOf(const std::string& line)
{
    const std::vector<std::string> pieces = StringUtils::split(line, " ");
    return pieces.empty() ? 0.0 : DecimalText::parse(pieces.back());
}

// Whether the text holds more than `most` words (stretches between blanks,
// as StringUtils::split cuts them), counting no further.
bool moreWordsThan(const std::string& text, std::size_t most)
{
    std::size_t words = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ') && ++words > most)
            return true;
    }
    return false;
}

}  // namespace

LanguageDetectorWrapper::LanguageDetectorWrapper(LanguageDetector* detector_)
    : detector(detector_)
{
}

LanguageDetectorWrapper::~LanguageDetectorWrapper()
{
    dispose();
}

void LanguageDetectorWrapper::dispose()
{
    if (!detector)
        return;
    detector->dispose();
    delete detector;
    detector = nullptr;
}

DetectedLanguage* LanguageDetectorWrapper::detectLanguage(const std::string& text)
{
    if (!moreWordsThan(text, kMostWordsToAbstain) || !detector)
        return new Abstention();

    const std::string ranking = detector->detect(text);
    logMessage(getLogger(), OVX_LOG_INFO, "LanguageDetectorWrapper::detectLanguage",
               "result from language detector for text [%s]: [%s]", text.c_str(), ranking.c_str());
    if (ranking.empty())
        return new Abstention();

    // The best language must lead the worst one, not merely the second best.
    const std::vector<std::string> lines = StringUtils::split(ranking, "\n");
    const double first = scoreOf(lines.front());
    const double last = scoreOf(lines.back());
    const bool confident = static_cast<float>(first - last) > kLeastLead && first > kLeastScore;
    if (!confident)
        return new Abstention();
    return new DetectedLanguage(StringUtils::split(lines.front(), " ").front());
}
