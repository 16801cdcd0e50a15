// libFuzzer target for Orvantis::searchHtml over a small dictionary folder
// written by the dictionary builder: the whole road of a search, from the
// export to the HTML page. Besides the sanitizers' findings it checks that
// a search never fails and always answers a page or nothing.
#include "Orvantis.h"
#include "OrvantisSearch.h"
#include "ZeltoKeys.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void check(bool condition, const char* what, const std::string& word, const std::string& context)
{
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s (word of %zu bytes, context of %zu bytes)\n", what, word.size(),
                     context.size());
        std::abort();
    }
}

char g_folder[] = "/tmp/zelto-fuzz-search-XXXXXX";

std::string inFolder(const char* name)
{
    return std::string(g_folder) + "/" + name;
}

void removeFolder()
{
    Orvantis::finalize();
    std::remove(inFolder("logs/logger.conf.xml").c_str());
    std::remove(inFolder("logs/liborvantis_dict.log").c_str());
    rmdir(inFolder("logs").c_str());
    rmdir(g_folder);
}

const char* const kSources[] = {"", "", "", "000001", "000002", "999999"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A private working directory and log folder; the log stays quiet.
    if (mkdtemp(g_folder) == nullptr || chdir(g_folder) != 0)
        std::abort();
    mkdir(inFolder("logs").c_str(), 0700);
    if (std::FILE* file = std::fopen(inFolder("logs/logger.conf.xml").c_str(), "w")) {
        std::fputs("<logger><level>OVX_LOG_NONE</level></logger>", file);
        std::fclose(file);
    }
    Orvantis::initialize(inFolder("logs"), ZELTO_FUZZ_SEARCH_FIXTURE);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int limit = input.ConsumeIntegralInRange<int>(-2, 12);
    const char* source = input.PickValueInArray(kSources);
    const bool markPlace = input.ConsumeBool();
    const std::string word = input.ConsumeRandomLengthString(128);
    std::string context = input.ConsumeRemainingBytesAsString();
    // Most random texts lack the marker; put one in at a chosen place.
    if (markPlace && !context.empty())
        context.insert(static_cast<std::size_t>(data[0]) % (context.size() + 1), "<w>");

    const std::string page = Orvantis::searchHtml(ZeltoKeys::contentKey, word, context, limit, source, 1, 1);
    check(page != "error", "a search never fails", word, context);
    if (word == "zeltoversion") {
        check(page == "0.01", "the version word answers the version", word, context);
        return 0;
    }
    check(page.empty() || (page.rfind("<!DOCTYPE", 0) == 0 && page.size() >= 14 &&
                           page.compare(page.size() - 14, 14, "</body></html>") == 0),
          "a page or nothing", word, context);
    check(limit > 0 || page.empty(), "a limit of 0 or less keeps nothing", word, context);
    return 0;
}
