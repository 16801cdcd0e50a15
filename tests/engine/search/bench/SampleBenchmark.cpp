// Times the engine over a real dictionary folder, by default the sample
// (build/sample), with the engine log at OVX_LOG_ERROR:
//   initialise            Orvantis::initialize over the folder
//   searchHtml/captured   a few thousand searches as the application makes
//                         them (limit 999, no source, both flags), each word
//                         with its context sentence; median, 99th percentile
//                         and slowest call as counters. They start once the
//                         language models are ready: the engine is first
//                         initialised anew, and the searches of the next two
//                         seconds, while the models are read and the keys
//                         learnt on threads of their own, are reported on
//                         their own. The summary also gives the figures by
//                         the word's language, and of its capitalised words
//   searchHtml/typed      the same words without a context (its first two
//                         seconds after an initialise reported alike)
//   stemLookUp/<lang>     one look-up in a stems automaton of the folder
//   getDetectedLanguage   the language of one sentence, a different one each
//                         time while they last (catalog messages)
//   getDetectedLanguage/heldout  the same over messages of catalogs the
//                         models were not trained on, in the seven detected
//                         languages (up to 300 each), each once
//   cld2/heldout          Debian's CLD2 over the same texts, where the
//                         benchmark was built with it (libcld2-dev)
// The words come at run time from dictd .index files (see SampleWords).
//
// Options besides Google Benchmark's own:
//   --folder=DIR          the dictionary folder (default: the sample)
//   --words=LANG:INDEX[,LANG:INDEX...]  where the words come from (default:
//                         the sample's two FreeDict indexes)
//   --count=N             how many searches (default 3000)
//   --print-words         print the searches (word, tab, context) and stop
//   --dump=FILE           write every search's pages (typed and captured)
//                         and every sentence's detected language to FILE,
//                         and stop: two engines answer alike when their
//                         dumps are the same (scripts/bench.sh --compare)
// scripts/bench.sh builds and runs it.

#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "SampleWords.h"
#include "HeapTrim.h"
#include "ZeltoKeys.h"
#include "bin2_delaf_manager.h"

#include <benchmark/benchmark.h>

#if ZELTO_BENCH_CLD2
#include <cld2/public/compact_lang_det.h>
#endif

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kDefaultWords[] =
    "es:/usr/share/dictd/freedict-spa-eng.index,en:/usr/share/dictd/freedict-eng-spa.index";

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident memory of this process in MB (VmRSS; with `peak`, the most it
// has been, VmHWM), 0 when unknown.
double residentMegabytes(bool peak = false)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const char* const field = peak ? "VmHWM:" : "VmRSS:";
    while (std::getline(status, line)) {
        if (line.compare(0, 6, field) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0.0;
}

// Nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    const std::size_t rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

struct Options
{
    std::string folder = ZELTO_SAMPLE_DIR;
    std::string words = kDefaultWords;
    std::size_t count = 3000;
    bool printWords = false;
    std::string dump;
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&](const char* name) -> const char* {
            const std::size_t size = std::char_traits<char>::length(name);
            return argument.compare(0, size, name) == 0 ? argv[i] + size : nullptr;
        };
        if (const char* folder = value("--folder=")) {
            options.folder = folder;
        } else if (const char* words = value("--words=")) {
            options.words = words;
        } else if (const char* dump = value("--dump=")) {
            options.dump = dump;
        } else if (argument == "--print-words") {
            options.printWords = true;
        } else if (const char* count = value("--count=")) {
            char* end = nullptr;
            const unsigned long parsed = std::strtoul(count, &end, 10);
            if (!*count || *end || parsed == 0) {
                std::fprintf(stderr, "--count takes a positive number\n");
                return false;
            }
            options.count = parsed;
        } else {
            std::fprintf(stderr,
                         "unknown option %s\nOptions: --folder=DIR --words=LANG:INDEX[,LANG:INDEX...] --count=N "
                         "--print-words --dump=FILE and Google Benchmark's --benchmark_* options\n",
                         argv[i]);
            return false;
        }
    }
    return true;
}

// What the summary after the run reports.
struct Figures
{
    double firstInitialiseMs = 0;
    // The searches right after an initialise, while the models are being
    // read and the keys learnt: the first one's time, and all of them (with
    // a context, then typed).
    double firstWithContextMs = 0;
    std::vector<double> whileModelsLoad;
    std::vector<double> typedAfterInitialise;
    // Before anything is made, and once the benchmark's own lists are made
    // (before the first initialise): the engine's part is what it adds.
    double residentAtStartMb = 0;
    double residentWithListsMb = 0;
    double residentAfterInitialiseMb = 0;
    double residentAfterSearchesMb = 0;
    double peakResidentMb = 0;
    std::map<std::string, std::vector<double>> searchTimes;  // last run of each search benchmark
    // The same by the searched word's language, and those of its words that
    // start with a capital ("es", "de capitalised").
    std::map<std::string, std::map<std::string, std::vector<double>>> groupTimes;
    // Last run of each detection benchmark: its times, sorted, and its share
    // of right answers in percent.
    std::map<std::string, std::vector<double>> detectionTimes;
    std::map<std::string, double> detectionRight;
};

Figures figures;
std::string logFolder;
std::string dictionaryFolder;

void initialise(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Orvantis::finalize();
        state.ResumeTiming();
        Orvantis::initialize(logFolder, dictionaryFolder);
    }
}

void searchHtml(benchmark::State& state, const std::string& name, const std::vector<SampleWords::Search>* searches,
                bool withContext)
{
    std::vector<double> times;
    times.reserve(searches->size());
    std::map<std::string, std::vector<double>> groups;
    std::size_t next = 0;
    std::size_t found = 0;
    std::size_t errors = 0;
    {
        // The models are read and the keys learnt after each initialise:
        // the searches of that time are counted apart from those measured
        // below.
        Orvantis::finalize();
        Orvantis::initialize(logFolder, dictionaryFolder);
        const Clock::time_point ready = Clock::now() + std::chrono::seconds(2);
        std::vector<double>& early = withContext ? figures.whileModelsLoad : figures.typedAfterInitialise;
        early.clear();
        for (std::size_t i = 0; Clock::now() < ready; ++i) {
            const SampleWords::Search& search = (*searches)[i % searches->size()];
            const Clock::time_point start = Clock::now();
            std::string page = Orvantis::searchHtml(ZeltoKeys::contentKey, search.word,
                                                    withContext ? search.context : std::string(), 999, "", 1, 1);
            early.push_back(millisecondsSince(start));
            benchmark::DoNotOptimize(page);
        }
        if (withContext)
            figures.firstWithContextMs = early.empty() ? 0.0 : early.front();
    }
    for (auto _ : state) {
        const SampleWords::Search& search = (*searches)[next++ % searches->size()];
        const Clock::time_point start = Clock::now();
        std::string page = Orvantis::searchHtml(ZeltoKeys::contentKey, search.word,
                                                withContext ? search.context : std::string(), 999, "", 1, 1);
        const double ms = millisecondsSince(start);
        times.push_back(ms);
        groups[search.language].push_back(ms);
        if (!search.word.empty() && search.word[0] >= 'A' && search.word[0] <= 'Z')
            groups[search.language + " capitalised"].push_back(ms);
        benchmark::DoNotOptimize(page);
        if (page == "error")
            ++errors;
        else if (!page.empty())
            ++found;
    }
    std::sort(times.begin(), times.end());
    for (auto& group : groups)
        std::sort(group.second.begin(), group.second.end());
    figures.groupTimes[name] = groups;
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
    state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
    state.counters["found"] = static_cast<double>(found);
    state.counters["errors"] = static_cast<double>(errors);
    if (errors)
        state.SkipWithError("some searches answered \"error\"");
    figures.searchTimes[name] = times;
    figures.residentAfterSearchesMb = residentMegabytes();
    figures.peakResidentMb = residentMegabytes(true);
}

void stemLookUp(benchmark::State& state, const std::string& path, const std::vector<std::string>* forms)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || forms->empty()) {
        state.SkipWithError(("no stems file " + path + " or no forms to look up").c_str());
        return;
    }
    bin2_delaf_manager stems(path);
    std::size_t next = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        std::string lemmas = stems.get((*forms)[next++ % forms->size()]);
        if (!lemmas.empty())
            ++found;
        benchmark::DoNotOptimize(lemmas);
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}

// Times one detector over the sentences; `detect` tells whether it named
// the sentence's language.
template <typename Detect>
void timeDetections(benchmark::State& state, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>* sentences, Detect detect)
{
    std::size_t next = 0;
    std::size_t right = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto& sentence = (*sentences)[next++ % sentences->size()];
        const Clock::time_point start = Clock::now();
        const bool named = detect(sentence);
        times.push_back(millisecondsSince(start));
        if (named)
            ++right;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["right"] = benchmark::Counter(static_cast<double>(right) / static_cast<double>(state.iterations()));
    figures.detectionTimes[name] = times;
    figures.detectionRight[name] =
        100.0 * static_cast<double>(right) / static_cast<double>(std::max<std::size_t>(times.size(), 1));
}

void detectLanguage(benchmark::State& state, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>* sentences)
{
    timeDetections(state, name, sentences, [](const std::pair<std::string, std::string>& sentence) {
        return Orvantis::getDetectedLanguage(ZeltoKeys::contentKey, "", sentence.second) == sentence.first;
    });
}

#if ZELTO_BENCH_CLD2
// CLD2 over the same sentences: its answer's code against the language.
void detectLanguageCld2(benchmark::State& state, const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>* sentences)
{
    timeDetections(state, name, sentences, [](const std::pair<std::string, std::string>& sentence) {
        bool reliable = false;
        const CLD2::Language language = CLD2::DetectLanguage(
            sentence.second.data(), static_cast<int>(sentence.second.size()), true, &reliable);
        return sentence.first == CLD2::LanguageCode(language);
    });
}
#endif

void printSummary()
{
    std::printf("\nSummary over %s\n", dictionaryFolder.c_str());
    std::printf("  first initialise        %8.2f ms    (target < 200 ms)\n", figures.firstInitialiseMs);
    std::printf("  resident at the start   %8.1f MB; with the benchmark's lists made %.1f MB; after the first "
                "initialise %.1f MB\n",
                figures.residentAtStartMb, figures.residentWithListsMb, figures.residentAfterInitialiseMb);
    const auto over5 = [](const std::vector<double>& times) {
        return static_cast<long>(std::count_if(times.begin(), times.end(), [](double ms) { return ms > 5.0; }));
    };
    const auto mean = [](const std::vector<double>& times) {
        double sum = 0;
        for (double ms : times)
            sum += ms;
        return times.empty() ? 0.0 : sum / static_cast<double>(times.size());
    };
    if (!figures.whileModelsLoad.empty()) {
        std::printf("  while the models load   first search with a context %.2f ms; %zu searches in the first "
                    "2 s after initialise, mean %.3f ms, %ld over 5 ms (not in the figures below)\n",
                    figures.firstWithContextMs, figures.whileModelsLoad.size(), mean(figures.whileModelsLoad),
                    over5(figures.whileModelsLoad));
    }
    if (!figures.typedAfterInitialise.empty()) {
        std::printf("  typed after initialise  first search %.2f ms; %zu searches in the first 2 s, mean %.3f ms, "
                    "%ld over 5 ms (not in the figures below)\n",
                    figures.typedAfterInitialise.front(), figures.typedAfterInitialise.size(),
                    mean(figures.typedAfterInitialise), over5(figures.typedAfterInitialise));
    }
    for (const auto& search : figures.searchTimes) {
        std::printf("  %-22s  median %6.3f ms (target < 2 ms), 99th percentile %7.3f ms (target < 10 ms), "
                    "slowest %7.2f ms, mean %6.3f ms, %zu searches, %ld over 5 ms\n",
                    search.first.c_str(), percentile(search.second, 0.5), percentile(search.second, 0.99),
                    search.second.empty() ? 0.0 : search.second.back(), mean(search.second), search.second.size(),
                    over5(search.second));
        for (const auto& group : figures.groupTimes[search.first])
            std::printf("    %-20s  median %6.3f ms, 99th percentile %7.3f ms, mean %6.3f ms, %zu searches, "
                        "%ld over 5 ms\n",
                        group.first.c_str(), percentile(group.second, 0.5), percentile(group.second, 0.99),
                        mean(group.second), group.second.size(), over5(group.second));
    }
    const auto captured = figures.searchTimes.find("searchHtml/captured");
    const auto typed = figures.searchTimes.find("searchHtml/typed");
    if (captured != figures.searchTimes.end() && typed != figures.searchTimes.end()
        && percentile(typed->second, 0.5) > 0)
        std::printf("  captured / typed median %8.2f       (target at most 2)\n",
                    percentile(captured->second, 0.5) / percentile(typed->second, 0.5));
    for (const auto& detection : figures.detectionTimes)
        std::printf("  %-22s  median %6.3f ms, mean %6.3f ms, %.1f %% right\n", detection.first.c_str(),
                    percentile(detection.second, 0.5), mean(detection.second),
                    figures.detectionRight[detection.first]);
    const auto ours = figures.detectionTimes.find("getDetectedLanguage/heldout");
    const auto cld2 = figures.detectionTimes.find("cld2/heldout");
    if (ours != figures.detectionTimes.end() && cld2 != figures.detectionTimes.end()
        && percentile(cld2->second, 0.5) > 0 && mean(cld2->second) > 0)
        std::printf("  held-out detection against CLD2: median %.2f times, mean %.2f times (target at most 3)\n",
                    percentile(ours->second, 0.5) / percentile(cld2->second, 0.5),
                    mean(ours->second) / mean(cld2->second));
    std::printf("  resident after searches %8.1f MB, at most %.1f MB\n", figures.residentAfterSearchesMb,
                figures.peakResidentMb);
    std::printf("  the engine's part       %8.1f MB after the searches, at most %.1f MB (the most resident less "
                "the process with its lists made; target < 40 MiB)\n",
                figures.residentAfterSearchesMb - figures.residentWithListsMb,
                figures.peakResidentMb - figures.residentWithListsMb);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Options options;
    if (!parseOptions(argc, argv, options))
        return 1;
    // The engine starts in a working directory of its own: a relative
    // folder would no longer be found.
    std::error_code absoluteError;
    dictionaryFolder = std::filesystem::absolute(options.folder, absoluteError).string();
    struct stat info;
    if (stat((dictionaryFolder + "/dictionaries.cfg").c_str(), &info) != 0) {
        std::fprintf(stderr, "%s holds no dictionaries.cfg: build the sample (zelto_sample) or give --folder\n",
                     dictionaryFolder.c_str());
        return 1;
    }

    // A fresh log folder (log at OVX_LOG_ERROR) and working directory: the
    // engine looks there before its folders.
    char pattern[] = "/tmp/zelto-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    logFolder = root + "/logs";
    const std::string work = root + "/work";
    mkdir(logFolder.c_str(), 0700);
    mkdir(work.c_str(), 0700);
    std::ofstream(logFolder + "/logger.conf.xml")
        << "<logger><level>OVX_LOG_ERROR</level><filename>engine.log</filename></logger>\n";
    if (chdir(work.c_str()) != 0) {
        std::perror("chdir");
        return 1;
    }
    struct Cleanup
    {
        std::string root;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    } cleanup{root};

    // The lists are made before the engine starts: what they keep resident
    // (with what making them left in the heap) is told apart from the
    // engine's part, which is counted from the first initialise on.
    trimHeap();
    figures.residentAtStartMb = residentMegabytes();
    std::vector<SampleWords::Source> sources;
    SampleWords words;
    std::string error;
    if (!SampleWords::parseSources(options.words, sources, error) || !words.build(sources, options.count, error)) {
        std::fprintf(stderr, "cannot make the word list: %s\n", error.c_str());
        return 1;
    }

    if (options.printWords) {
        for (const SampleWords::Search& search : words.searches())
            std::printf("%s\t%s\n", search.word.c_str(), search.context.c_str());
        return 0;
    }

    // Sentences for the detector, each language's in turn: its catalog
    // messages, else its made-up sentences.
    std::map<std::string, std::vector<std::string>> forms;
    std::vector<std::pair<std::string, std::string>> sentences;
    {
        // The catalogs' messages go once the sentences are picked: the
        // engine's memory is told apart from what the lists keep.
        std::vector<std::vector<std::string>> texts;
        for (const SampleWords::Source& source : sources) {
            forms[source.language] = words.inflectedForms(source.language);
            std::vector<std::string> language = SampleWords::catalogMessages(source.language);
            if (language.empty()) {
                for (const std::string& sentence : SampleWords::sentences(source.language)) {
                    const std::size_t at = sentence.find("<w>");
                    language.push_back(sentence.substr(0, at) + "casa" + sentence.substr(at + 3));
                }
            }
            texts.push_back(language);
        }
        for (std::size_t i = 0; sentences.size() < options.count; ++i) {
            bool any = false;
            for (std::size_t l = 0; l < texts.size() && sentences.size() < options.count; ++l) {
                if (i < texts[l].size()) {
                    sentences.emplace_back(sources[l].language, texts[l][i]);
                    any = true;
                }
            }
            if (!any)
                break;
        }
    }

    // Held-out sentences of every detected language, from catalogs the
    // models were not trained on, each language's in turn.
    std::vector<std::pair<std::string, std::string>> heldOut;
    {
        const std::vector<std::string> languages = {"es", "en", "ca", "pt", "fr", "de", "it"};
        const std::size_t perLanguage = 300;
        std::vector<std::vector<std::string>> held;
        for (const std::string& language : languages)
            held.push_back(SampleWords::heldOutMessages(language));
        for (std::size_t i = 0; i < perLanguage; ++i) {
            for (std::size_t l = 0; l < languages.size(); ++l) {
                if (i < held[l].size())
                    heldOut.emplace_back(languages[l], held[l][i]);
            }
        }
    }

    trimHeap();
    figures.residentWithListsMb = residentMegabytes();
    std::ofstream("/proc/self/clear_refs") << "5";
    const Clock::time_point start = Clock::now();
    Orvantis::initialize(logFolder, dictionaryFolder);
    figures.firstInitialiseMs = millisecondsSince(start);
    figures.residentAfterInitialiseMb = residentMegabytes();

    if (!options.dump.empty()) {
        std::ofstream out(options.dump, std::ios::binary | std::ios::trunc);
        for (const SampleWords::Search& search : words.searches()) {
            for (bool withContext : {false, true}) {
                const std::string context = withContext ? search.context : std::string();
                out << "=== " << search.word << " | " << context << "\n"
                    << Orvantis::searchHtml(ZeltoKeys::contentKey, search.word, context, 999, "", 1, 1) << "\n";
            }
        }
        for (const auto* list : {&sentences, &heldOut}) {
            for (const auto& sentence : *list)
                out << "=== language of " << sentence.second << "\n"
                    << Orvantis::getDetectedLanguage(ZeltoKeys::contentKey, "", sentence.second) << "\n";
        }
        Orvantis::finalize();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", options.dump.c_str());
            return 1;
        }
        return 0;
    }

    benchmark::RegisterBenchmark("initialise", initialise)->Unit(benchmark::kMillisecond);
    const std::vector<SampleWords::Search>* searches = &words.searches();
    const auto iterations = static_cast<benchmark::IterationCount>(searches->size());
    for (bool withContext : {true, false}) {
        const std::string name = std::string("searchHtml/") + (withContext ? "captured" : "typed");
        benchmark::RegisterBenchmark(name.c_str(), [name, searches, withContext](benchmark::State& state) {
            searchHtml(state, name, searches, withContext);
        })
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto& language : forms) {
        // Only the languages the folder has stems for.
        const std::string path = dictionaryFolder + "/stems_" + language.first + ".wfa";
        if (stat(path.c_str(), &info) != 0)
            continue;
        const std::vector<std::string>* list = &language.second;
        benchmark::RegisterBenchmark(("stemLookUp/" + language.first).c_str(),
                                     [path, list](benchmark::State& state) { stemLookUp(state, path, list); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("getDetectedLanguage", [&sentences](benchmark::State& state) {
        detectLanguage(state, "getDetectedLanguage", &sentences);
    })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (!heldOut.empty()) {
        // Each held-out sentence once.
        benchmark::RegisterBenchmark("getDetectedLanguage/heldout", [&heldOut](benchmark::State& state) {
            detectLanguage(state, "getDetectedLanguage/heldout", &heldOut);
        })
            ->Iterations(static_cast<benchmark::IterationCount>(heldOut.size()))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#if ZELTO_BENCH_CLD2
        benchmark::RegisterBenchmark("cld2/heldout", [&heldOut](benchmark::State& state) {
            detectLanguageCld2(state, "cld2/heldout", &heldOut);
        })
            ->Iterations(static_cast<benchmark::IterationCount>(heldOut.size()))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
#endif
    }

    benchmark::RunSpecifiedBenchmarks();
    Orvantis::finalize();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
