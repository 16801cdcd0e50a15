/*
 * Builds one model per code; on a failure it deletes those already built and rethrows.
 */
#include "loadLanguageModels.h"

#include "LanguageModel.h"
#include "splitAll.h"

#include <memory>

std::vector<LanguageModel*>* loadLanguageModels(const std::string& folder, const std::string& languages)
{
    std::unique_ptr<std::vector<LanguageModel*>> models(new std::vector<LanguageModel*>());
    try {
        for (const std::string& language : splitAll(languages, " ")) {
            // Owned here until the list holds it, so a push_back that throws does not leak the
            // model.
            std::unique_ptr<LanguageModel> model(new LanguageModel(language, folder));
            models->push_back(model.get());
            model.release();
        }
    } catch (...) {
        for (LanguageModel* model : *models)
            delete model;
        throw;
    }
    return models.release();
}
