#include "SharedLanguageModels.h"

#include "JointTransitions.h"
#include "LanguageModel.h"
#include "ReadOnlyTokyoPersistence.h"
#include "loadLanguageModels.h"

#include "ZeltoThreads.h"

#include <atomic>
#include <condition_variable>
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

// Set while close() stops the preparing thread.
std::atomic<bool>& abandonPreparing()
{
    static std::atomic<bool> abandon{false};
    return abandon;
}

// Set while the preparing thread opens the models.
struct Opening
{
    std::mutex access;
    std::condition_variable done;
    bool underway = false;
};

Opening& opening()
{
    static Opening state;
    return state;
}

void setOpening(bool underway)
{
    Opening& state = opening();
    {
        const std::lock_guard<std::mutex> lock(state.access);
        state.underway = underway;
    }
    state.done.notify_all();
}

void waitForPreparing()
{
    const std::lock_guard<std::mutex> lock(preparingMutex());
    if (preparing().joinable())
        preparing().join();
}

void stopPreparing()
{
    abandonPreparing() = true;
    waitForPreparing();
    abandonPreparing() = false;
}

std::mutex& mutex()
{
    static std::mutex access;
    return access;
}

struct Kept
{
    std::shared_ptr<Models> models;
    std::shared_ptr<const JointTransitions> joint;
};

std::map<std::pair<std::string, std::string>, Kept>& kept()
{
    static std::map<std::pair<std::string, std::string>, Kept> models;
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

// Reads each model's transition table once, at the searching threads'
// priority: the first searches then find the pages of the mapped files set
// up rather than each set up those it reads.
void warm(const std::shared_ptr<Models>& models)
{
    for (LanguageModel* model : *models) {
        if (auto* persistence = dynamic_cast<ReadOnlyTokyoPersistence*>(model ? model->persistence : nullptr))
            persistence->warmTransitions(abandonPreparing());
    }
}

// Joins the transition tables of `models` once all are read, and keeps the
// joint beside them in their place: each model's own table is given back,
// its file answering what the joint does not (a text holding a NUL byte).
void join(const std::shared_ptr<Models>& models)
{
    const std::atomic<bool>& abandon = abandonPreparing();
    std::vector<const CompactTransitions::Rows*> tables;
    std::vector<ReadOnlyTokyoPersistence*> persistences;
    for (LanguageModel* model : *models) {
        auto* persistence = dynamic_cast<ReadOnlyTokyoPersistence*>(model ? model->persistence : nullptr);
        const CompactTransitions::Rows* table = persistence ? persistence->transitionsWhenRead(abandon) : nullptr;
        if (!table)
            return;
        tables.push_back(table);
        persistences.push_back(persistence);
    }
    if (tables.empty() || tables.size() > JointTransitions::kMostTables)
        return;
    std::shared_ptr<const JointTransitions> joint(new JointTransitions(tables, abandon));
    if (!joint->complete())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex());
        for (auto& entry : kept()) {
            if (entry.second.models == models)
                entry.second.joint = joint;
        }
    }
    for (ReadOnlyTokyoPersistence* persistence : persistences)
        persistence->dropTransitions();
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
    stopPreparing();
    const std::string folder = modelsFolder(dictionaryFolder);
    const std::lock_guard<std::mutex> lock(preparingMutex());
    setOpening(true);
    try {
        preparing() = std::thread([folder] {
            std::shared_ptr<Models> models;
            try {
                // Opened at the searching threads' priority: initialize()
                // waits for it.
                models = get(folder, kDetectedLanguages);
            } catch (...) {
                // The first detection tries again and reports it.
            }
            setOpening(false);
            if (!models)
                return;
            try {
                warm(models);
                // Background work: no search waits for it.
                lowerThisThreadPriority();
                join(models);
            } catch (...) {
                // Without the joint tables each table answers on its own,
                // alike.
            }
        });
    } catch (...) {
        setOpening(false);
        throw;
    }
}

void waitUntilOpened()
{
    Opening& state = opening();
    std::unique_lock<std::mutex> lock(state.access);
    state.done.wait(lock, [&state] { return !state.underway; });
}

std::shared_ptr<const JointTransitions> joint(const std::shared_ptr<Models>& models)
{
    const std::lock_guard<std::mutex> lock(mutex());
    for (const auto& entry : kept()) {
        if (entry.second.models == models)
            return entry.second.joint;
    }
    return nullptr;
}

std::shared_ptr<Models> get(const std::string& folder, const std::string& languages)
{
    const std::lock_guard<std::mutex> lock(mutex());
    // Every detection asks: the few kept are compared in place rather than
    // copied into a key.
    for (const auto& entry : kept()) {
        if (entry.second.models && entry.first.first == folder && entry.first.second == languages)
            return entry.second.models;
    }
    std::shared_ptr<Models>& models = kept()[std::make_pair(folder, languages)].models;
    if (!models)
        models = std::shared_ptr<Models>(loadLanguageModels(folder, languages), deleteModels);
    return models;
}

void close()
{
    stopPreparing();
    std::map<std::pair<std::string, std::string>, Kept> dropped;
    {
        const std::lock_guard<std::mutex> lock(mutex());
        dropped.swap(kept());
    }
}

}  // namespace SharedLanguageModels
