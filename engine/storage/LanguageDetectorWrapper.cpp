#include "LanguageDetectorWrapper.h"

#include "Abstention.h"
#include "DecimalText.h"
#include "EngineLogger.h"
#include "LanguageDetector.h"
#include "StringUtils.h"

#include <string_view>
#include <vector>

namespace {

const std::size_t kMostWordsToAbstain = 5;
const double kLeastScore = 0.2;
const float kLeastLead = 0.2f;

// The first or the last stretch of `text` between `delimiter`s, as
// StringUtils::split cuts them (a text without any is its own piece).
std::string_view pieceOf(std::string_view text, char delimiter, bool last)
{
    const std::size_t end = last ? text.find_last_not_of(delimiter) : text.find_first_not_of(delimiter);
    if (end == std::string_view::npos)
        return text;
    if (last) {
        const std::size_t start = text.find_last_of(delimiter, end);
        return text.substr(start == std::string_view::npos ? 0 : start + 1, end + 1 - (start == std::string_view::npos ? 0 : start + 1));
    }
    const std::size_t stop = text.find(delimiter, end);
    return text.substr(end, (stop == std::string_view::npos ? text.size() : stop) - end);
}

// The number that ends a ranking line.
double scoreOf(std::string_view line)
{
    return line.empty() ? 0.0 : DecimalText::parse(std::string(pieceOf(line, ' ', true)));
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
    const std::string_view firstLine = pieceOf(ranking, '\n', false);
    const double first = scoreOf(firstLine);
    const double last = scoreOf(pieceOf(ranking, '\n', true));
    const bool confident = static_cast<float>(first - last) > kLeastLead && first > kLeastScore;
    if (!confident)
        return new Abstention();
    return new DetectedLanguage(std::string(pieceOf(firstLine, ' ', false)));
}
