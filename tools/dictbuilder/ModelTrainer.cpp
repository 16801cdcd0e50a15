/*
 * Turns running text into trigram counts, and the counts into log-probability tables on disk.
 * addText may be called many times and only adds to the counts; the table methods are const and
 * derive their rows afresh from those counts at each call. write checks its input, picks the full
 * or compact form of the transitions, and stores the tables under hashed file names. The full and
 * compact forms rest on the same alphabet, contexts and smoothing, so a change to one must be made
 * in the other.
 */
#include "ModelTrainer.h"

#include "BuilderCrypto.h"
#include "StoreWriter.h"

#include "CompactTransitions.h"
#include "StringUtils.h"
#include "TrigramReader.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

namespace {

// Keys are looked up as C strings: one holding a NUL byte can never be found.
bool usableKey(const std::string& key)
{
    return key.find('\0') == std::string::npos;
}

// to_chars ignores the locale and gives the shortest text that reads back as the same double; 64
// bytes are ample for that.
std::string decimal(double value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool writeTable(const std::string& path, const std::map<std::string, std::string>& rows, std::string& error)
{
    StoreWriter writer(path, StoreContainer::Tcb);
    if (!writer.isOpen()) {
        error = writer.error();
        return false;
    }
    // The detector's look-ups land all over a table, each reading a whole
    // page: pages half the usual size cost half as much to read.
    writer.setLeafRecords(64);
    for (const auto& entry : rows) {
        if (!writer.putRaw(entry.first, entry.second)) {
            error = writer.error();
            return false;
        }
    }
    if (!writer.finish()) {
        error = writer.error();
        return false;
    }
    return true;
}

// Writes `bytes` to `path` through a file beside it, renamed into place: a
// reader never sees a part of it.
bool writeFile(const std::string& path, const std::string& bytes, std::string& error)
{
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check, so that a failure to flush the last buffered bytes is noticed
        // too.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            error = "cannot write " + partial;
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(partial, path, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        error = "cannot write " + path + ": " + renamed.message();
        return false;
    }
    return true;
}

// Where the last UTF-8 sequence of text starts (its last lead byte).
std::size_t lastCharacterStart(const std::string& text)
{
    // Steps back over continuation bytes (binary 10xxxxxx). For "a" followed by the bytes C3 A9,
    // A9 is passed and C3 at index 1 is the answer. An empty text gives 0.
    std::size_t i = text.size();
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return i;
        }
    }
    return 0;
}

std::string lastCharacter(const std::string& text)
{
    return text.substr(lastCharacterStart(text));
}

std::string withoutLastCharacter(const std::string& text)
{
    return text.substr(0, lastCharacterStart(text));
}

std::map<std::string, std::string> asText(const std::map<std::string, double>& table)
{
    std::map<std::string, std::string> rows;
    for (const auto& entry : table) {
        // The source map is in the same key order, so each row belongs at the end and the hint
        // spares a search.
        rows.emplace_hint(rows.end(), entry.first, decimal(entry.second));
    }
    return rows;
}

}  // namespace

const char ModelTrainer::kCompactMarker[] = "\0format";
const char ModelTrainer::kCompactFormat[] = "compact";

// The floor is not checked here; write refuses one that is positive, infinite or not a number.
ModelTrainer::ModelTrainer(double floor)
    : floor(floor)
{
}

void ModelTrainer::addText(const std::string& text)
{
    std::vector<std::string> trigrams = TrigramReader::trigramsOf(text);
    // Lower-casing follows the cutting, so the trigram borders are those of the text as given.
    for (std::string& trigram : trigrams) {
        trigram = StringUtils::toLowerCase(trigram);
    }
    for (size_t i = 0; i < trigrams.size(); ++i) {
        const std::string& trigram = trigrams[i];
        // Every line starts with two line feeds; a text's first trigram is a
        // line start like any other.
        if (trigram.compare(0, 2, "\n\n") == 0 && usableKey(trigram)) {
            ++lineStarts[trigram];
            ++lineStartCount;
        }
        // The last trigram has no follower, so a text of a single trigram can add a line start and
        // still leave hasData false.
        if (i + 1 < trigrams.size() && usableKey(trigram) && usableKey(trigrams[i + 1])) {
            ++followers[trigram][trigrams[i + 1]];
        }
    }
}

bool ModelTrainer::hasData() const
{
    return !followers.empty();
}

// Both arguments must be above zero, which the callers ensure. 3 of 4 gives about -0.29; 1 of
// 10,000 gives about -9.21, which a floor of -8 lifts to -8.
double ModelTrainer::logProbability(double count, double total) const
{
    const double value = std::log(count / total);
    return value < floor ? floor : value;
}

std::map<std::string, double> ModelTrainer::initTable() const
{
    // Plain shares of all counted line starts, without smoothing: a start never met gets no row.
    std::map<std::string, double> table;
    for (const auto& start : lineStarts) {
        table[start.first] = logProbability(static_cast<double>(start.second), static_cast<double>(lineStartCount));
    }
    return table;
}

std::set<std::string> ModelTrainer::alphabet() const
{
    // Every character that ends a trigram: what may follow any context.
    std::set<std::string> characters;
    // Only followers are looked at, so a text's first trigram adds no character by being first.
    for (const auto& from : followers) {
        for (const auto& to : from.second) {
            characters.insert(lastCharacter(to.first));
        }
    }
    return characters;
}

ModelTrainer::Context ModelTrainer::contextOf(const std::map<std::string, std::size_t>& seen) const
{
    // Witten-Bell: of a context seen n times with d different followers,
    // the mass d / (n + d) goes to the followers not seen, shared equally.
    Context context;
    // With one follower seen 3 times and another once, total is 4 and distinct is 2: the seen ones
    // get 3/6 and 1/6, and 2/6 is left for the unseen. Followers that differ only in their last
    // character share one prefix.
    for (const auto& to : seen) {
        context.total += to.second;
        context.prefixes.insert(withoutLastCharacter(to.first));
    }
    context.distinct = seen.size();
    return context;
}

std::map<std::string, double> ModelTrainer::transitionTable() const
{
    const std::set<std::string> characters = alphabet();
    std::map<std::string, double> table;
    for (const auto& from : followers) {
        const std::map<std::string, std::size_t>& seen = from.second;
        const Context context = contextOf(seen);
        for (const auto& to : seen) {
            table[from.first + to.first] = logProbability(static_cast<double>(to.second),
                                                          static_cast<double>(context.total + context.distinct));
        }
        std::vector<std::string> unseen;
        for (const std::string& prefix : context.prefixes) {
            for (const std::string& character : characters) {
                const std::string next = prefix + character;
                // Skipping the followers seen keeps their own rows from being overwritten by the
                // shared value.
                if (!seen.count(next) && usableKey(next)) {
                    unseen.push_back(next);
                }
            }
        }
        // The left-over mass divided by the number of unseen followers, as one fraction. With
        // total 4, distinct 2 and 20 unseen it is 2 / (20 * 6), or 1/60, whose logarithm is about
        // -4.09. With none unseen this is zero, but then the loop below does not run and nothing
        // is divided by it.
        const double share = static_cast<double>(unseen.size()) * static_cast<double>(context.total + context.distinct);
        for (const std::string& next : unseen) {
            table[from.first + next] = logProbability(static_cast<double>(context.distinct), share);
        }
    }
    return table;
}

std::map<std::string, std::string> ModelTrainer::compactTransitionRows() const
{
    const std::set<std::string> characters = alphabet();
    std::map<std::string, std::string> rows;
    // The marker starts with a NUL, so its length has to be given: built from the pointer alone,
    // the key would be empty. sizeof counts the closing NUL as well, hence the minus one.
    rows[std::string(kCompactMarker, sizeof kCompactMarker - 1)] = kCompactFormat;
    for (const std::string& character : characters) {
        if (usableKey(character)) {
            // The leading NUL keeps these rows apart from the trigram rows, since addText counts
            // no transition whose trigrams hold one.
            rows[std::string("\0a", 2) + character] = "0";
        }
    }
    for (const auto& from : followers) {
        const std::map<std::string, std::size_t>& seen = from.second;
        const Context context = contextOf(seen);
        for (const auto& to : seen) {
            rows[from.first + to.first] = decimal(logProbability(
                static_cast<double>(to.second), static_cast<double>(context.total + context.distinct)));
        }
        // What every unseen follower of the context shares, once per prefix.
        std::size_t unseen = 0;
        // Must count just what transitionTable collects, or the two forms would give different
        // values. The count runs over all prefixes of the context together, so one value fits them
        // all.
        for (const std::string& prefix : context.prefixes) {
            for (const std::string& character : characters) {
                const std::string next = prefix + character;
                if (!seen.count(next) && usableKey(next)) {
                    ++unseen;
                }
            }
        }
        // Every candidate was seen, so there is nothing to share, and going on would divide by
        // zero.
        if (unseen == 0) {
            continue;
        }
        const double share = static_cast<double>(unseen) * static_cast<double>(context.total + context.distinct);
        const std::string value = decimal(logProbability(static_cast<double>(context.distinct), share));
        for (const std::string& prefix : context.prefixes) {
            // The inner NUL marks where the context ends: context "the" with prefix "he" gives
            // NUL, "uthe", NUL, "he".
            rows[std::string("\0u", 2) + from.first + std::string(1, '\0') + prefix] = value;
        }
    }
    return rows;
}

std::string ModelTrainer::tablePath(const std::string& folder, const std::string& language, const std::string& table)
{
    std::string base = folder;
    // "models//" and "models" name the same table path. A folder of "/" shrinks to nothing, and
    // the slash added below makes it the root again.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/tcb/" + BuilderCrypto::md5Hex(language + "." + table) + ".tcb";
}

bool ModelTrainer::write(const std::string& folder, const std::string& language, std::string& error) const
{
    if (language.empty()) {
        error = "no language code given";
        return false;
    }
    if (!hasData()) {
        error = "nothing to train on: the text is empty";
        return false;
    }
    // Written as a negation so that NaN, for which every comparison is false, is refused as well.
    if (!(floor <= 0.0) || !std::isfinite(floor)) {
        error = "the floor must be a finite number not above 0";
        return false;
    }
    // An empty folder means the current one; left empty, the paths would start with "/tcb" at the
    // root of the file system.
    const std::string base = folder.empty() ? std::string(".") : folder;
    const std::string tables = base + "/tcb";
    std::error_code created;
    std::filesystem::create_directories(tables, created);
    if (created) {
        error = "cannot create " + tables + ": " + created.message();
        return false;
    }
    std::map<std::string, std::string> transitions = compact ? compactTransitionRows() : asText(transitionTable());
    const std::string transitionPath = tablePath(base, language, "transition");
    const std::string packedPath = CompactTransitions::packedRowsPath(transitionPath);
    std::string packed;
    if (compact) {
        // Beside the rows, all of them packed in one value that the engine
        // reads at once (the rows still answer a reader without it).
        const std::vector<std::pair<std::string, std::string>> rows(transitions.begin(), transitions.end());
        // The file lists where its rows start: the engine then needs not
        // walk them before the first look-up.
        packed = packedFile ? CompactTransitions::packRowsListed(rows) : CompactTransitions::packRows(rows);
        // Either row is added only after packing, so the packed bytes hold neither their own tie
        // nor themselves.
        if (packedFile) {
            transitions[CompactTransitions::packedFileKey()] =
                CompactTransitions::packedFileTie(packed.data(), packed.size());
        } else {
            transitions[CompactTransitions::packedRowsKey()] = packed;
        }
    }
    // Written before both tables, so a failure here leaves the tables of an earlier training
    // untouched.
    if (compact && packedFile) {
        if (!writeFile(packedPath, packed, error)) {
            return false;
        }
    } else {
        // A file of an earlier training would not match the table.
        std::error_code ignored;
        std::filesystem::remove(packedPath, ignored);
    }
    // The transition table is not begun when the init table fails.
    return writeTable(tablePath(base, language, "init"), asText(initTable()), error)
        && writeTable(transitionPath, transitions, error);
}
