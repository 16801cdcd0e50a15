#include "mainwindow/XslSheetCache.h"

#include <algorithm>
#include <chrono>

#include "mainwindow/XslTransform.h"

struct XslSheetCache::Entry {
    QString xsl;
    int elements;
    int attributeChars;
    int totalAttributeChars;
    bool done = false;
    Sheet sheet;
    QString why;
};

namespace {

// How often a waiting thread asks whether its page still waits.
constexpr std::chrono::milliseconds pollInterval(20);

} // namespace

XslSheetCache::XslSheetCache(int kept) : kept(kept)
{
}

XslSheetCache::~XslSheetCache() = default;

XslSheetCache& XslSheetCache::shared()
{
    // Never destroyed: a sheet freed after the libraries' own clean-up at
    // exit would reach their torn-down state.
    static auto* cache = new XslSheetCache;
    return *cache;
}

int XslSheetCache::compiles() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return compileCount;
}

std::shared_ptr<XslSheetCache::Entry> XslSheetCache::find(const QString& xsl, const XslLimits& limits) const
{
    for (const auto& entry : entries) {
        if (entry->elements == limits.sheetElements && entry->attributeChars == limits.sheetAttributeChars
            && entry->totalAttributeChars == limits.sheetTotalAttributeChars && entry->xsl == xsl)
            return entry;
    }
    return nullptr;
}

XslSheetCache::Sheet XslSheetCache::sheet(const QString& xsl, const XslLimits& limits, const Compile& compile,
                                          const Waiting& waiting, QString& why)
{
    why.clear();
    std::unique_lock<std::mutex> lock(mutex);
    std::shared_ptr<Entry> entry = find(xsl, limits);
    if (!entry) {
        entry = std::make_shared<Entry>();
        entry->xsl = xsl;
        entry->elements = limits.sheetElements;
        entry->attributeChars = limits.sheetAttributeChars;
        entry->totalAttributeChars = limits.sheetTotalAttributeChars;
        entries.insert(entries.begin(), entry);
        ++compileCount;
        lock.unlock();
        Sheet compiled;
        try {
            compiled = compile(why);
        } catch (...) {
            // Those waiting for it are told, not left waiting.
            finish(entry, nullptr, QStringLiteral("style sheet compile failed"));
            throw;
        }
        finish(entry, compiled, why);
        return compiled;
    }
    // Asked for last, kept longest.
    entries.erase(std::find(entries.begin(), entries.end(), entry));
    entries.insert(entries.begin(), entry);
    while (!entry->done) {
        // The question may take long at the program's end: it is asked
        // without the lock.
        lock.unlock();
        const bool goOn = waiting();
        lock.lock();
        if (!goOn)
            return nullptr;
        if (!entry->done)
            changed.wait_for(lock, pollInterval);
    }
    why = entry->why;
    return entry->sheet;
}

void XslSheetCache::finish(const std::shared_ptr<Entry>& entry, Sheet sheet, const QString& why)
{
    std::lock_guard<std::mutex> lock(mutex);
    entry->sheet = std::move(sheet);
    entry->why = why;
    entry->done = true;
    // The oldest sheets go; those being compiled stay for their waiters.
    int done = 0;
    for (auto at = entries.begin(); at != entries.end();) {
        if ((*at)->done && ++done > kept)
            at = entries.erase(at);
        else
            ++at;
    }
    changed.notify_all();
}
