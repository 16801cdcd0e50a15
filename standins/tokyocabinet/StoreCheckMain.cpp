// The store checker: walks one store whole in a process of its own before
// the program's process may open it. A damaged page can make Tokyo Cabinet
// write over the heap, which no trap undoes; here it ends only this program.
//
//   zelto_storecheck <memory limit in bytes, 0: none> <time limit in ms> <zel|tcb> <offset> <name>
//
// The name is the store's path with its "#" options, read as the key-value
// module reads them; <zel|tcb> and <offset> choose the plain file or the
// image after the marker as the module's open of that kind does.
//
// Exit codes: 0 the store may be opened (also a file that is no Tokyo
// Cabinet file at all, which the module refuses by its head); 1 it is
// damaged (the reason on the standard output); 2 the arguments are wrong;
// 3 it needed more memory than the limit; 4 it could not be checked (the
// reason on the standard output). A crash is a damaged store too. The caller ends the program past
// its time limit; the limit here only ends a program whose caller is gone.

#include "Confinement.h"
#include "EmbeddedImage.h"
#include "Sanitizers.h"
#include "StoreHeader.h"
#include "StoreOptions.h"
#include "StoreWalk.h"
#include "TokyoYield.h"

#include <tcutil.h>
#include <tcbdb.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#ifdef ZELTO_ADDRESS_SANITIZER
// A damaged store may crash Tokyo Cabinet, and this program is there so
// that it can: the crash ends it as it would without the sanitizer, and an
// impossible allocation fails as Tokyo Cabinet expects.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:allocator_may_return_null=1:detect_leaks=0";
}
#endif

namespace {

enum Exit { Sound = 0, Damaged = 1, Usage = 2, OverMemory = 3, NotChecked = 4 };

[[noreturn]] void finish(int code, const std::string& why)
{
    if (!why.empty()) {
        const std::string line = why + "\n";
        // Only what fits in one write: the caller reads a line.
        if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) {
        }
    }
    _exit(code);
}

// Tokyo Cabinet's fatal errors end the program here; "out of memory" is the
// memory limit.
void onFatal(const char* message)
{
    if (message && std::strcmp(message, "out of memory") == 0)
        finish(OverMemory, "out of memory");
    finish(Damaged, std::string("Tokyo Cabinet: ") + (message ? message : "fatal error"));
}

int check(const std::string& kind, long long offset, const std::string& name)
{
    const StoreOptions options = StoreOptions::parse(name);
    if (options.file.empty())
        finish(Damaged, "no file named");
    // As the module opens each kind. What the module refuses without
    // reading it may be handed to it.
    bool image = false;
    if (kind == "zel" && EmbeddedImage::hasMarkerAt(options.file, offset))
        image = true;
    else if (offset != 0)
        finish(Sound, "");

    std::string path = options.file;
    if (image) {
        path = EmbeddedImage::copyToTemporaryFile(options.file, offset);
        if (path.empty())
            finish(NotChecked, "the image could not be copied");
    }
    std::string why;
    const bool headSound = StoreHeader::isSound(path, why);
    if (!headSound && why == StoreHeader::NotTokyoCabinet) {
        if (image)
            unlink(path.c_str());
        finish(Sound, "");
    }
    TCBDB* bdb = tcbdbnew();
    options.applyTo(bdb);
    const bool opened = headSound && tcbdbopen(bdb, path.c_str(), BDBOREADER | BDBONOLCK);
    const int code = tcbdbecode(bdb);
    if (image)
        unlink(path.c_str());
    if (!headSound)
        finish(Damaged, why);
    if (!opened)
        finish(Damaged, std::string("does not open: ") + tcbdberrmsg(code));

    // Every page with bounds of our own, not through Tokyo Cabinet's walk:
    // once each page parses as Tokyo Cabinet parses it and every descent is
    // bounded, its walks and look-ups read nothing else (and its walk costs
    // five times as much, yielding the processor at every record).
    StoreWalk walk(bdb);
    if (!walk.check(why))
        finish(Damaged, why);
    tcbdbclose(bdb);
    tcbdbdel(bdb);
    return Sound;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long long memoryLimit = 0;
    unsigned long long timeLimitMs = 0;
    unsigned long long offset = 0;
    if (argc != 6 || !Confinement::parseCount(argv[1], memoryLimit) || !Confinement::parseCount(argv[2], timeLimitMs)
        || !Confinement::parseCount(argv[4], offset) || offset > static_cast<unsigned long long>(LLONG_MAX)
        || (std::strcmp(argv[3], "zel") != 0 && std::strcmp(argv[3], "tcb") != 0))
        return Usage;
    Confinement::tieToCaller(timeLimitMs);
    Confinement::limitAddressSpace(memoryLimit);
    tcfatalfunc = onFatal;
    TokyoYield::quietenTelling("zelto_storecheck");
    try {
        return check(argv[3], static_cast<long long>(offset), argv[5]);
    } catch (const std::bad_alloc&) {
        finish(OverMemory, "out of memory");
    }
}
