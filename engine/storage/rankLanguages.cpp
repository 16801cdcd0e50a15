#include "rankLanguages.h"

#include "DecimalText.h"
#include "IReadOnlyLDPersistence.h"
#include "LanguageModel.h"
#include "StringUtils.h"
#include "TrigramReader.h"
#include "splitAll.h"

#include <algorithm>
#include <cmath>
#include <utility>

double scoreTrigrams(const std::vector<std::string>& trigrams, IReadOnlyLDPersistence& model)
{
    if (trigrams.empty())
        return 0.0;
    double sum = model.init(trigrams.front());
    // Added in the text's order: the same sum as one look-up at a time.
    std::vector<double> values;
    model.transitions(trigrams, values);
    for (double value : values)
        sum += value;
    const unsigned count = static_cast<unsigned>(trigrams.size());
    const double score = std::exp(sum / count) / 0.2;
    // A table value that is not a number must not upset the ranking's order.
    if (std::isnan(score))
        return 0.0;
    return score > 1.0 ? 1.0 : score;
}

std::string rankLanguages(const std::vector<LanguageModel*>* models, const std::string& text,
                          const std::string& languages)
{
    if (!models)
        return std::string();

    std::vector<std::string> trigrams = TrigramReader::trigramsOf(text);
    for (std::string& trigram : trigrams)
        trigram = StringUtils::toLowerCase(trigram);

    const std::vector<std::string> wanted = splitAll(languages, " ");
    std::vector<std::pair<double, std::string>> scores;
    for (LanguageModel* model : *models) {
        if (!model || !model->persistence)
            continue;
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), model->language) == wanted.end())
            continue;
        scores.emplace_back(scoreTrigrams(trigrams, *model->persistence), model->language);
    }
    // Higher score first; equal scores by descending code.
    std::sort(scores.begin(), scores.end(),
              [](const std::pair<double, std::string>& a, const std::pair<double, std::string>& b) {
                  return a.first != b.first ? a.first > b.first : a.second > b.second;
              });

    std::string ranking;
    for (const auto& scoreAndCode : scores)
        ranking += scoreAndCode.second + " " + DecimalText::formatScore(scoreAndCode.first) + "\n";
    return ranking;
}
