// libFuzzer target for the preprocessing of word and context, the rules it
// asks and the combinations built from its result. Checks the shape of
// every answer besides the sanitizers' findings.
#include "CombinationGenerator.h"
#include "EngineLogger.h"
#include "IDictionary.h"
#include "SearchResultItem.h"
#include "preProcess.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// A small in-memory dictionary for the code under test. Only findByIndexRaw and contains depend on
// the word asked for; the other lookups answer empty, so no input needs a dictionary file.
class StopWords : public IDictionary
{
public:
    void setKey(std::string) override {}
    bool isLanguage(const std::string&) override { return false; }
    std::string getLanguage() override { return ""; }
    std::list<SearchResultItem> findByIndex(const std::string&) override { return {}; }
    // Any non-empty text means a hit, which contains relies on. The match is exact, so "The" is
    // not found.
    std::string findByIndexRaw(const std::string& index) override { return words.count(index) ? "1" : ""; }
    std::string getName() override { return "stop_words"; }
    bool hasName(const std::string&) override { return false; }
    bool contains(const std::string& index) override { return !findByIndexRaw(index).empty(); }
    std::vector<std::string> findAll(const std::string&) override { return {}; }
    bool isAvailable() override { return true; }
    std::string getPath() override { return ""; }
    std::string toString() override { return ""; }

private:
    const std::set<std::string> words{"de", "la", "of", "the", "l'", "a"};
};

// Aborts rather than using assert, so the check also works in builds with NDEBUG, and libFuzzer
// reports the input as a crash.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Must be a writable array: mkdtemp replaces the X characters in place, so configPath is right
// only after that call.
char g_logFolder[] = "/tmp/zelto-fuzz-preprocess-XXXXXX";

std::string configPath()
{
    return std::string(g_logFolder) + "/logger.conf.xml";
}

void removeLogFolder()
{
    // The file goes first because rmdir removes only an empty folder.
    std::remove(configPath().c_str());
    rmdir(g_logFolder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Keep the engine log quiet: a level of OVX_LOG_NONE in a private folder.
    if (mkdtemp(g_logFolder) == nullptr)
        return 0;
    if (std::FILE* file = std::fopen(configPath().c_str(), "w")) {
        std::fputs("<logger><level>OVX_LOG_NONE</level></logger>", file);
        std::fclose(file);
    }
    // The configuration is written before the logger is given its folder, and the cleanup is
    // registered only once that folder exists.
    initLogger(g_logFolder);
    std::atexit(removeLogFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The order of these reads decides what each byte means; changing it gives saved inputs
    // another meaning.
    const bool withStopWords = input.ConsumeBool();
    const bool markPlace = input.ConsumeBool();
    const std::string word = input.ConsumeRandomLengthString(256);
    // A non-empty context implies at least one input byte, so data[0] can be read below. The
    // modulo allows each place including the end: 4 characters and a first byte of 9 give 9 % 5 =
    // 4, an append.
    std::string context = input.ConsumeRemainingBytesAsString();
    // Most random texts lack the marker; put one in at a chosen place.
    if (markPlace && !context.empty())
        context.insert(static_cast<std::size_t>(data[0]) % (context.size() + 1), "<w>");

    StopWords stopWords;
    IDictionary* dictionary = withStopWords ? &stopWords : nullptr;

    preProcess preprocessor(dictionary);
    const std::string joined = preprocessor.process(context, word);
    const auto parts = preprocessor.processParts(context, word);
    check(joined == parts.first + "||" + parts.second, "process and processParts agree");
    check(!has(parts.first, "||") && !has(parts.second, "||"), "no \"||\" inside word or context");
    // The marker may be missing only when the word came out as a single "/" or "-" and no context
    // was given.
    const bool lone = parts.first == "/" || parts.first == "-";
    check(has(parts.second, "<w>") || (lone && context.empty()), "context keeps the word's place");

    // Takes the raw word and context, not the parts from above, with the same dictionary or null.
    const std::vector<std::string> combinations = CombinationGenerator(word, context).generate(dictionary);
    check(combinations.size() <= 10, "at most ten combinations");
    check(word.empty() == combinations.empty(), "combinations exactly for a non-empty word");
    for (const std::string& combination : combinations) {
        check(!combination.empty(), "no empty combination");
        // Four tokens are joined by three blanks, so counting blanks bounds the tokens.
        std::size_t blanks = 0;
        for (char c : combination)
            blanks += c == ' ';
        // Only a word that preprocessing emptied leaves the context whole.
        check(combinations.size() == 1 || blanks <= 3, "at most four tokens");
    }
    return 0;
}
