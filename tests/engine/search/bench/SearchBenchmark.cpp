// Times Orvantis::searchHtml over the builder-made fixture, the way the
// application calls it (limit 999, no source, both flags), with the engine
// log at OVX_LOG_ERROR so that the figures are those of the search.

#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "SearchFixture.h"
#include "ZeltoKeys.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Case
{
    const char* word;
    const char* context;
};

const Case kCases[] = {
    {"casa", ""},                                   // direct
    {"Casa", "<w> de campo con jard\xC3\xADn y piscina."},  // capitalised at a sentence start
    {"casas", ""},                                  // stem
    {"tele", ""},                                   // alternative
    {"cama", "Los ni\xC3\xB1os saltan en la <w> el\xC3\xA1stica del jard\xC3\xADn."},  // compound
    {"once", "Ma\xC3\xB1" "ana a las <w> de la noche vamos a salir juntos con mis amigos del barrio."},
    {"perro", ""},                                  // not found
};

void searchHtml(benchmark::State& state)
{
    const Case& item = kCases[state.range(0)];
    state.SetLabel(std::string(item.word) + (item.context[0] ? " with context" : ""));
    for (auto _ : state) {
        std::string page = Orvantis::searchHtml(ZeltoKeys::contentKey, item.word, item.context, 999, "", 1, 1);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(searchHtml)->DenseRange(0, sizeof kCases / sizeof kCases[0] - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    SearchFixture fixture;
    std::string error;
    if (!fixture.build(error) || !fixture.writeLoggerConfig("OVX_LOG_ERROR", error)) {
        std::fprintf(stderr, "cannot build the fixture: %s\n", error.c_str());
        return 1;
    }
    // A fresh working directory: the engine looks there before its folders.
    if (chdir(fixture.workFolder().c_str()) != 0) {
        std::perror("chdir");
        return 1;
    }
    Orvantis::initialize(fixture.logFolder(), fixture.dictionaryFolder());
    if (Orvantis::searchHtml(ZeltoKeys::contentKey, "casa", "", 999, "", 1, 1).empty()) {
        std::fprintf(stderr, "the fixture answers nothing\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    Orvantis::finalize();
    benchmark::Shutdown();
    return 0;
}
