#include "SharedLanguageModels.h"

#include "LanguageModel.h"
#include "loadLanguageModels.h"

#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace SharedLanguageModels {

const char* const kDetectedLanguages = "en es ca pt fr de it";

namespace {

std::mutex& preparingMutex()
{
    static std::mutex access;
    return access;
}

std::thread& preparing()
{
    static std::thread thread;
    return thread;
}

void waitForPreparing()
{
    const std::lock_guard<std::mutex> lock(preparingMutex());
    if (preparing().joinable())
        preparing().join();
}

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

std::string modelsFolder(const std::string& dictionaryFolder)
{
    std::string models = dictionaryFolder;
    if (!models.empty() && models.back() != '/' && models.back() != '\\')
        models += '/';
    return models + "models/";
}

void prepare(const std::string& dictionaryFolder)
{
    waitForPreparing();
    const std::string folder = modelsFolder(dictionaryFolder);
    const std::lock_guard<std::mutex> lock(preparingMutex());
    preparing() = std::thread([folder] {
        try {
            get(folder, kDetectedLanguages);
        } catch (...) {
            // The first detection tries again and reports it.
        }
    });
}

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
    waitForPreparing();
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Models>> dropped;
    {
        const std::lock_guard<std::mutex> lock(mutex());
        dropped.swap(kept());
    }
}

}  // namespace SharedLanguageModels
