#include "LanguageDetector.h"

#include "LanguageModel.h"
#include "rankLanguages.h"

const char* const LanguageDetector::kRankedLanguages = "es en ca pt fr de it";

LanguageDetector::LanguageDetector(std::vector<LanguageModel*>* models_)
    : models(models_)
{
}

LanguageDetector::~LanguageDetector()
{
    dispose();
}

void LanguageDetector::dispose()
{
    if (!models)
        return;
    for (LanguageModel* model : *models)
        delete model;
    delete models;
    models = nullptr;
}

std::string LanguageDetector::detect(const std::string& text)
{
    return rankLanguages(models, text, kRankedLanguages);
}
