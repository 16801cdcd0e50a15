// A browser plugin (NPAPI) that only notes, in "<its own file>.record"
// beside it, that its library was loaded ("loaded") and that it was asked
// to start ("initialized"). It declares the type application/x-zelto-probe
// and refuses to start, so that nothing else of it ever runs.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

void note(const char* what)
{
    Dl_info self {};
    if (!dladdr(reinterpret_cast<void*>(&note), &self) || !self.dli_fname)
        return;
    const std::string record = std::string(self.dli_fname) + ".record";
    const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const ssize_t written = write(fd, what, std::strlen(what));
    (void)written;
    close(fd);
}

__attribute__((constructor)) void loaded()
{
    note("loaded\n");
}

// NPAPI's values: NPPVpluginNameString, NPPVpluginDescriptionString;
// NPERR_NO_ERROR, NPERR_GENERIC_ERROR.
constexpr int kNameString = 1;
constexpr int kDescriptionString = 2;
constexpr short kNoError = 0;
constexpr short kGenericError = 1;

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* NP_GetMIMEDescription()
{
    return "application/x-zelto-probe:zprobe:Zelto probe";
}

__attribute__((visibility("default"))) short NP_GetValue(void*, int variable, void* value)
{
    if (variable == kNameString) {
        *static_cast<const char**>(value) = "Zelto probe";
        return kNoError;
    }
    if (variable == kDescriptionString) {
        *static_cast<const char**>(value) = "Notes that it was loaded";
        return kNoError;
    }
    return kGenericError;
}

__attribute__((visibility("default"))) short NP_Initialize(void*, void*)
{
    note("initialized\n");
    return kGenericError;
}

__attribute__((visibility("default"))) short NP_Shutdown()
{
    return kNoError;
}

}
