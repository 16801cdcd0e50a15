#include "SharedLanguageModels.h"

#include "LanguageModel.h"
#include "loadLanguageModels.h"

#include <map>
#include <mutex>
#include <utility>

namespace SharedLanguageModels {
namespace {

std::mutex& mutex()
{
    static std::mutex access;
    return access;
}

std::map<std::pair<std::string, std::string>, std::shared_ptr<Models>>& kept()
{
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<Models>> models;
    return models;
}

void deleteModels(Models* models)
{
    if (!models)
        return;
    for (LanguageModel* model : *models)
        delete model;
    delete models;
}

}  // namespace

std::shared_ptr<Models> get(const std::string& folder, const std::string& languages)
{
    const std::lock_guard<std::mutex> lock(mutex());
    std::shared_ptr<Models>& models = kept()[std::make_pair(folder, languages)];
    if (!models)
        models = std::shared_ptr<Models>(loadLanguageModels(folder, languages), deleteModels);
    return models;
}

void close()
{
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Models>> dropped;
    {
        const std::lock_guard<std::mutex> lock(mutex());
        dropped.swap(kept());
    }
}

}  // namespace SharedLanguageModels
