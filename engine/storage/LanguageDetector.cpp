/*
 * Ranks a text's languages with either a model list handed over at construction or the engine's
 * shared one, fetched at the first detect(). Both sit in the same shared_ptr, so detect() and
 * dispose() differ only by the shared flag.
 */
#include "LanguageDetector.h"

#include "JointTransitions.h"
#include "LanguageModel.h"
#include "SharedLanguageModels.h"
#include "rankLanguages.h"

const char* const LanguageDetector::kRankedLanguages = "es en ca pt fr de it";

namespace {

void deleteModels(std::vector<LanguageModel*>* models)
{
    if (!models)
        return;
    for (LanguageModel* model : *models)
        delete model;
    delete models;
}

}  // namespace

LanguageDetector::LanguageDetector(std::vector<LanguageModel*>* models_)
    : models(models_, deleteModels)
{
}

LanguageDetector::LanguageDetector(const std::string& folder, const std::string& languages)
    : sharedFolder(folder)
    , sharedLanguages(languages)
    , shared(true)
{
}

LanguageDetector::~LanguageDetector()
{
    dispose();
}

void LanguageDetector::dispose()
{
    joint.reset();
    models.reset();
    // Without this, a later detect() would fetch the shared models again.
    shared = false;
}

std::string LanguageDetector::detect(const std::string& text)
{
    if (!models && shared)
        models = SharedLanguageModels::get(sharedFolder, sharedLanguages);
    // Asked again at each call while it is null.
    if (!joint && shared)
        joint = SharedLanguageModels::joint(models);
    return rankLanguages(models.get(), text, kRankedLanguages, joint.get());
}
