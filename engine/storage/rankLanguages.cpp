#include "rankLanguages.h"

#include "DecimalText.h"
#include "IReadOnlyLDPersistence.h"
#include "JointTransitions.h"
#include "LanguageModel.h"
#include "ReadOnlyTokyoPersistence.h"
#include "StringUtils.h"
#include "TrigramReader.h"
#include "splitAll.h"

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The score of a text of `count` trigrams from its first trigram's value and
// its transitions, added in the text's order: the same sum as one look-up at
// a time.
double scoreOf(double init, const std::vector<double>& values, std::size_t trigrams)
{
    double sum = init;
    for (double value : values)
        sum += value;
    const unsigned count = static_cast<unsigned>(trigrams);
    const double score = std::exp(sum / count) / 0.2;
    // A table value that is not a number must not upset the ranking's order.
    if (std::isnan(score))
        return 0.0;
    return score > 1.0 ? 1.0 : score;
}

}  // namespace

double scoreTrigrams(const std::vector<std::string>& trigrams, IReadOnlyLDPersistence& model)
{
    if (trigrams.empty())
        return 0.0;
    const double init = model.init(trigrams.front());
    std::vector<double> values;
    model.transitions(trigrams, values);
    return scoreOf(init, values, trigrams.size());
}

std::string rankLanguages(const std::vector<LanguageModel*>* models, const std::string& text,
                          const std::string& languages, const JointTransitions* joint)
{
    if (!models)
        return std::string();

    // In valid UTF-8 no character ends in the lead byte of an accented
    // capital, and lowering keeps every character's bytes apart: the text
    // lowered once cuts into the lowered trigrams.
    std::vector<std::string> trigrams;
    if (utf8::is_valid(text.begin(), text.end())) {
        trigrams = TrigramReader::trigramsOf(StringUtils::toLowerCase(text));
    } else {
        trigrams = TrigramReader::trigramsOf(text);
        for (std::string& trigram : trigrams)
            trigram = StringUtils::toLowerCase(trigram);
    }

    const std::vector<std::string> wanted = splitAll(languages, " ");
    // The joint tables answer every model's transitions with one look-up.
    // Kept per thread: every detection needs rows of the same sizes.
    static thread_local std::vector<std::vector<double>> together;
    const bool joined = joint && joint->tableCount() == models->size() && !trigrams.empty()
                        && joint->transitions(trigrams, ReadOnlyTokyoPersistence::kMissingTransition, together);
    std::vector<std::pair<double, std::string>> scores;
    for (std::size_t m = 0; m < models->size(); ++m) {
        LanguageModel* model = (*models)[m];
        if (!model || !model->persistence)
            continue;
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), model->language) == wanted.end())
            continue;
        const double score = joined ? scoreOf(model->persistence->init(trigrams.front()), together[m], trigrams.size())
                                    : scoreTrigrams(trigrams, *model->persistence);
        scores.emplace_back(score, model->language);
    }
    // Higher score first; equal scores by descending code.
    std::sort(scores.begin(), scores.end(),
              [](const std::pair<double, std::string>& a, const std::pair<double, std::string>& b) {
                  return a.first != b.first ? a.first > b.first : a.second > b.second;
              });

    std::string ranking;
    ranking.reserve(16 * scores.size());
    for (const auto& scoreAndCode : scores)
        ranking.append(scoreAndCode.second).append(1, ' ').append(DecimalText::formatScore(scoreAndCode.first)).append(1, '\n');
    return ranking;
}
