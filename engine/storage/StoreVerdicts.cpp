#include "StoreVerdicts.h"

#include "AtomicSave.h"

#include "EngineLogger.h"
#include "OwnFileReader.h"
#include "StringUtils.h"
#include "TestingSettingsFile.h"

#include <pugixml.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

const char* const StoreVerdicts::FileName = "store_checks.txt";
const char* const StoreVerdicts::SettingsFileName = TestingSettingsFile::Name;
const char* const StoreVerdicts::LimitsElement = "StoreLimits";

namespace {

using Outcome = StoreChecker::Outcome;

// The first line of the kept answers; a file without it is not read.
const char kFileHead[] = "zelto store checks 1";
// The kept answers are a few hundred bytes a store.
const std::size_t kMaxFileBytes = 4 << 20;
// A file that changes while it is checked is checked again, this many times.
const int kChecksPerOpen = 3;

struct Identity
{
    unsigned long long size = 0;
    unsigned long long inode = 0;
    long long modified = 0;  // nanoseconds
    long long changed = 0;

    bool operator==(const Identity& other) const
    {
        return size == other.size && inode == other.inode && modified == other.modified
            && changed == other.changed;
    }
    bool operator!=(const Identity& other) const { return !(*this == other); }
};

struct Verdict
{
    Identity identity;
    Outcome outcome = Outcome::Sound;
    std::string why;
    // The limits it was reached under.
    int timeMsecs = 0;
    int memoryMegabytes = 0;
};

// What the work cost, for the tests.
std::atomic<unsigned long> g_stats{0};
std::atomic<unsigned long> g_saves{0};

// What the file at `path` is now; false when it is not there.
bool identityOf(const std::string& path, Identity& identity, bool& regular)
{
    ++g_stats;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    regular = S_ISREG(info.st_mode);
    identity.size = static_cast<unsigned long long>(info.st_size);
    identity.inode = static_cast<unsigned long long>(info.st_ino);
    identity.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    identity.changed = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    return true;
}

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Sound:
        return "sound";
    case Outcome::Damaged:
        return "damaged";
    case Outcome::Crashed:
        return "crashed";
    case Outcome::PastTime:
        return "time";
    case Outcome::PastMemory:
        return "memory";
    case Outcome::NotRun:
        break;
    }
    return "";
}

bool outcomeNamed(const std::string& name, Outcome& outcome)
{
    for (Outcome each : {Outcome::Sound, Outcome::Damaged, Outcome::Crashed, Outcome::PastTime, Outcome::PastMemory}) {
        if (name == outcomeName(each)) {
            outcome = each;
            return true;
        }
    }
    return false;
}

// Fields are separated by tabs and records by line feeds, which a path may
// hold.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// A whole number of decimal digits only, in the C notation whatever the
// locale.
bool wholeNumber(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

bool signedNumber(const std::string& text, long long& value)
{
    unsigned long long magnitude = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!wholeNumber(negative ? text.substr(1) : text, magnitude))
        return false;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

// The key of an answer: how the store is opened, and its path.
std::string keyOf(const std::string& kind, int offset, const std::string& path)
{
    return kind + "\t" + std::to_string(offset) + "\t" + path;
}

std::string lineOf(const std::string& key, const Verdict& verdict)
{
    std::istringstream fields(key);
    std::string kind;
    std::string offset;
    std::getline(fields, kind, '\t');
    std::getline(fields, offset, '\t');
    std::string path;
    std::getline(fields, path);
    const Identity& id = verdict.identity;
    return std::string(outcomeName(verdict.outcome)) + "\t" + kind + "\t" + offset + "\t" + std::to_string(id.size)
        + "\t" + std::to_string(id.inode) + "\t" + std::to_string(id.modified) + "\t" + std::to_string(id.changed)
        + "\t" + std::to_string(verdict.timeMsecs) + "\t" + std::to_string(verdict.memoryMegabytes) + "\t"
        + escaped(path) + "\t" + escaped(verdict.why) + "\n";
}

bool parseLine(const std::string& line, std::string& key, Verdict& verdict)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != 11 || (fields[1] != "zel" && fields[1] != "tcb"))
        return false;
    unsigned long long offset = 0;
    unsigned long long timeMsecs = 0;
    unsigned long long memory = 0;
    Identity& id = verdict.identity;
    if (!outcomeNamed(fields[0], verdict.outcome) || !wholeNumber(fields[2], offset) || offset > INT32_MAX
        || !wholeNumber(fields[3], id.size) || !wholeNumber(fields[4], id.inode)
        || !signedNumber(fields[5], id.modified) || !signedNumber(fields[6], id.changed)
        || !wholeNumber(fields[7], timeMsecs) || timeMsecs > INT32_MAX || !wholeNumber(fields[8], memory)
        || memory > INT32_MAX || fields[9].empty())
        return false;
    verdict.timeMsecs = static_cast<int>(timeMsecs);
    verdict.memoryMegabytes = static_cast<int>(memory);
    verdict.why = unescaped(fields[10]);
    key = keyOf(fields[1], static_cast<int>(offset), unescaped(fields[9]));
    return true;
}

std::string pathOfKey(const std::string& key)
{
    const std::size_t first = key.find('\t');
    const std::size_t second = first == std::string::npos ? first : key.find('\t', first + 1);
    return second == std::string::npos ? std::string() : key.substr(second + 1);
}

// Reads one of the engine's own files in its log folder; a FIFO or anything
// else that is not a regular file there is taken as absent, with a line
// added to `notRead` for the caller to log.
bool readOwnFile(const std::string& file, std::string& text, std::size_t maxBytes, std::vector<std::string>& notRead)
{
    std::string why;
    const OwnFileReader::Status status = OwnFileReader::read(file, text, maxBytes, true, &why);
    if (status == OwnFileReader::Status::Read || status == OwnFileReader::Status::TooLarge)
        return true;
    if (status == OwnFileReader::Status::Missing)
        return false;
    notRead.push_back(file + " not read (" + why + "); taken as absent");
    return false;
}

// The answers kept in `file`; none when it is missing or not ours.
std::map<std::string, Verdict> readFile(const std::string& file, std::vector<std::string>& notRead)
{
    std::map<std::string, Verdict> verdicts;
    std::string text;
    if (!readOwnFile(file, text, kMaxFileBytes, notRead))
        return verdicts;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFileHead)
        return verdicts;
    while (std::getline(lines, line)) {
        std::string key;
        Verdict verdict;
        if (parseLine(line, key, verdict))
            verdicts[key] = verdict;
    }
    return verdicts;
}

struct State
{
    std::mutex mutex;
    std::condition_variable checked;
    std::map<std::string, Verdict> verdicts;
    std::set<std::string> checking;
    std::string folder;
    std::string program;
    StoreChecker::Limits limits;
    std::vector<std::string> ignoredSettings;
    // Own files found but not read, told once the log is open.
    std::vector<std::string> notRead;
    // What was logged about the folder's files since it was named: a file
    // that stays as it is fails every save the same way, and is told once.
    std::set<std::string> told;
    // Kept answers found stale when the folder was read: not written again.
    std::map<std::string, Identity> dropped;
    // Inside a batch (see beginBatch) answers are saved at its end.
    int batchDepth = 0;
    bool unsaved = false;
};

// Never destroyed: a store may still open while the process ends.
State& state()
{
    static State* const shared = new State;
    return *shared;
}

std::string fileIn(const std::string& folder)
{
    return folder + "/" + StoreVerdicts::FileName;
}

bool stillThere(const std::string& key, const Identity& identity)
{
    Identity now;
    bool regular = false;
    return identityOf(pathOfKey(key), now, regular) && now == identity;
}

// Logs `line` unless it was told already (the caller holds the lock).
void tellOnce(State& s, const std::string& line)
{
    if (s.told.insert(line).second)
        logMessage(getLogger(), OVX_LOG_WARNING, "StoreVerdicts::save", "%s", line.c_str());
}

// Writes the answers (the caller holds the lock): this process's, which are
// current, and those other processes kept in the file meanwhile, for files
// that are still as they were when checked. A failure at any step keeps the
// old file and is logged.
void save(State& s)
{
    s.unsaved = false;
    if (s.folder.empty())
        return;
    const std::string file = fileIn(s.folder);
    std::map<std::string, Verdict> all = s.verdicts;
    std::vector<std::string> notRead;
    const std::map<std::string, Verdict> keptInFile = readFile(file, notRead);
    for (const std::string& line : notRead)
        tellOnce(s, line);
    for (const auto& kept : keptInFile) {
        if (all.count(kept.first))
            continue;
        const auto stale = s.dropped.find(kept.first);
        if (stale != s.dropped.end() && stale->second == kept.second.identity)
            continue;
        if (stillThere(kept.first, kept.second.identity))
            all.insert(kept);
    }
    std::string text = std::string(kFileHead) + "\n";
    for (const auto& each : all) {
        const std::string line = lineOf(each.first, each.second);
        if (text.size() + line.size() > kMaxFileBytes)
            break;
        text += line;
    }
    AtomicSave saving(file, 0600);
    if (!(saving.open() && saving.write(text) && saving.commit())) {
        tellOnce(s, "the store checks could not be kept in " + file + " ("
                        + AtomicSave::stepName(saving.failedStep()) + ": " + std::strerror(saving.errorNumber())
                        + "); stores will be checked again at the next start");
        return;
    }
    ++g_saves;
}

// Whether an answer still holds under today's limits: one reached at a
// limit is asked again under a larger one.
bool stillHolds(const Verdict& verdict, const StoreChecker::Limits& limits)
{
    if (verdict.outcome == Outcome::PastTime)
        return limits.timeMsecs <= verdict.timeMsecs;
    if (verdict.outcome == Outcome::PastMemory)
        return limits.memoryMegabytes <= verdict.memoryMegabytes;
    return true;
}

void readLimits(State& s)
{
    s.limits = StoreChecker::Limits();
    s.ignoredSettings.clear();
    pugi::xml_document document;
    std::string text;
    std::string why;
    const OwnFileReader::Status status = TestingSettingsFile::read(s.folder, text, &why);
    if (status != OwnFileReader::Status::Read && status != OwnFileReader::Status::Missing)
        s.notRead.push_back(s.folder + "/" + TestingSettingsFile::Name + " not read (" + why + "); taken as absent");
    if (status != OwnFileReader::Status::Read || !document.load_buffer(text.data(), text.size()))
        return;
    const pugi::xml_node root = document.document_element();
    if (StringUtils::toLowerCase(root.name()) != "testingsettings")
        return;
    const std::string element = StringUtils::toLowerCase(StoreVerdicts::LimitsElement);
    for (const pugi::xml_node& child : root.children()) {
        if (StringUtils::toLowerCase(child.name()) != element)
            continue;
        for (const pugi::xml_attribute& attribute : child.attributes()) {
            const std::string name = StringUtils::toLowerCase(attribute.name());
            int* target = name == "msecs" ? &s.limits.timeMsecs : name == "memorymb" ? &s.limits.memoryMegabytes
                                                                                    : nullptr;
            if (!target)
                continue;
            unsigned long long value = 0;
            if (wholeNumber(StringUtils::trim(attribute.value()), value) && value > 0 && value <= INT32_MAX)
                *target = static_cast<int>(value);
            else
                s.ignoredSettings.push_back(std::string(attribute.name()) + "=\"" + attribute.value() + "\"");
        }
    }
}

// Runs the checker until the file stays as it was while it was walked.
// The caller does not hold the lock.
StoreChecker::Result check(const std::string& program, const std::string& name, const std::string& path,
                           const std::string& kind, int offset, const StoreChecker::Limits& limits,
                           Identity& identity)
{
    StoreChecker::Result result;
    for (int attempt = 0; attempt < kChecksPerOpen; ++attempt) {
        result = StoreChecker::run(program, name, kind, offset, limits);
        Identity after;
        bool regular = false;
        if (!identityOf(path, after, regular))
            break;
        if (after == identity)
            return result;
        identity = after;
    }
    // Changing under every walk: nothing is known of it.
    result.outcome = Outcome::NotRun;
    result.why = "the file changed while it was checked";
    return result;
}

void logLeftOut(const std::string& path, const std::string& why)
{
    std::cerr << "damaged store left out: " << path << " (" << why << ")\n";
    logMessage(getLogger(), OVX_LOG_ERROR, "StoreVerdicts::mayOpen", "damaged store left out: %s (%s)", path.c_str(),
               why.c_str());
}

}  // namespace

void StoreVerdicts::useFolder(const std::string& folderIn)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // As the log: an empty folder is the working directory.
    s.folder = folderIn.empty() ? std::string(".") : folderIn;
    while (s.folder.size() > 1 && s.folder.back() == '/')
        s.folder.pop_back();
    s.notRead.clear();
    s.told.clear();
    s.dropped.clear();
    readLimits(s);
    // Answers of this process were reached later than those kept. Each kept
    // one is looked at once, here: those of files changed or gone since are
    // dropped, so that saves need not look again.
    for (auto& kept : readFile(fileIn(s.folder), s.notRead)) {
        if (s.verdicts.count(kept.first))
            continue;
        if (stillThere(kept.first, kept.second.identity))
            s.verdicts.insert(kept);
        else
            s.dropped[kept.first] = kept.second.identity;
    }
}

void StoreVerdicts::reportSettings()
{
    State& s = state();
    std::vector<std::string> ignored;
    std::vector<std::string> notRead;
    StoreChecker::Limits limits;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ignored = s.ignoredSettings;
        for (const std::string& line : s.notRead) {
            if (s.told.insert(line).second)
                notRead.push_back(line);
        }
        s.notRead.clear();
        limits = s.limits;
        folder = s.folder;
    }
    for (const std::string& line : notRead)
        logMessage(getLogger(), OVX_LOG_WARNING, "StoreVerdicts::reportSettings", "%s", line.c_str());
    for (const std::string& setting : ignored)
        logMessage(getLogger(), OVX_LOG_WARNING, "StoreVerdicts::reportSettings",
                   "%s: %s ignored: not a positive whole number", LimitsElement, setting.c_str());
    logMessage(getLogger(), OVX_LOG_INFO, "StoreVerdicts::reportSettings",
               "stores are checked within %d ms and %d MB; answers kept in %s", limits.timeMsecs,
               limits.memoryMegabytes, fileIn(folder).c_str());
}

StoreChecker::Limits StoreVerdicts::limits()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.limits;
}

void StoreVerdicts::setLimits(const StoreChecker::Limits& limits)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.limits = limits;
}

void StoreVerdicts::setProgram(const std::string& program)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.program = program;
}

void StoreVerdicts::forgetAnswers()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.verdicts.clear();
    s.dropped.clear();
    s.folder.clear();
    s.batchDepth = 0;
    s.unsaved = false;
}

void StoreVerdicts::beginBatch()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.batchDepth;
}

void StoreVerdicts::endBatch()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.batchDepth > 0 && --s.batchDepth == 0 && s.unsaved)
        save(s);
}

StoreVerdicts::Costs StoreVerdicts::costs()
{
    return {g_stats.load(), g_saves.load()};
}

bool StoreVerdicts::mayOpen(const std::string& name, const std::string& kind, int offset)
{
    // Opens the module refuses without reading the file.
    if (offset < 0 || (kind == "tcb" && offset != 0))
        return true;
    const std::string path = name.substr(0, name.find('#'));
    Identity identity;
    bool regular = false;
    if (!identityOf(path, identity, regular))
        return true;
    if (!regular) {
        // Tokyo Cabinet reads regular files only, and opening a pipe would
        // wait for a writer.
        logLeftOut(path, "not a regular file");
        return false;
    }
    if (identity.size == 0)
        return true;

    State& s = state();
    const std::string key = keyOf(kind, offset, path);
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        const auto known = s.verdicts.find(key);
        if (known != s.verdicts.end() && known->second.identity == identity
            && stillHolds(known->second, s.limits)) {
            const Verdict verdict = known->second;
            lock.unlock();
            if (verdict.outcome == Outcome::Sound)
                return true;
            logLeftOut(path, verdict.why);
            return false;
        }
        if (!s.checking.count(key))
            break;
        s.checked.wait(lock);
    }
    s.checking.insert(key);
    const StoreChecker::Limits limits = s.limits;
    const std::string program = s.program.empty() ? StoreChecker::programPath() : s.program;
    lock.unlock();

    const StoreChecker::Result result = check(program, name, path, kind, offset, limits, identity);

    lock.lock();
    s.checking.erase(key);
    if (result.outcome != Outcome::NotRun) {
        Verdict& verdict = s.verdicts[key];
        verdict.identity = identity;
        verdict.outcome = result.outcome;
        verdict.why = result.why;
        verdict.timeMsecs = limits.timeMsecs;
        verdict.memoryMegabytes = limits.memoryMegabytes;
        s.dropped.erase(key);
        if (s.batchDepth > 0)
            s.unsaved = true;
        else
            save(s);
    }
    s.checked.notify_all();
    lock.unlock();

    if (result.outcome == Outcome::Sound) {
        logMessage(getLogger(), OVX_LOG_INFO, "StoreVerdicts::mayOpen", "checked store %s: sound (%lld ms)",
                   path.c_str(), result.elapsedMsecs);
        return true;
    }
    if (result.outcome == Outcome::NotRun) {
        logMessage(getLogger(), OVX_LOG_ERROR, "StoreVerdicts::mayOpen",
                   "store %s not checked (%s); it is left out", path.c_str(), result.why.c_str());
        std::cerr << "store not checked, left out: " << path << " (" << result.why << ")\n";
        return false;
    }
    logMessage(getLogger(), OVX_LOG_ERROR, "StoreVerdicts::mayOpen", "checked store %s: %s (%lld ms)", path.c_str(),
               outcomeName(result.outcome), result.elapsedMsecs);
    logLeftOut(path, result.why);
    return false;
}
