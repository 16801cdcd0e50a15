/*
 * Answers yes-or-no questions about the launcher's arguments and builds the argument list for the
 * application's main. The scans start at index 1, so the program's own name is not searched, and
 * they pass over null entries. Case is folded for ASCII letters and on the argument's side alone,
 * so the switch texts in the code must be written in lower case.
 */
#include "CommandLine.h"

#include <cstring>

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool containsNoCopy(const char* argument)
{
    static const char kSwitch[] = "/nocopy";
    const size_t switchLength = sizeof(kSwitch) - 1;
    const size_t length = std::strlen(argument);
    // Adding on the left avoids an unsigned wrap: for an argument shorter than the switch, length
    // - switchLength would be a huge number.
    for (size_t start = 0; start + switchLength <= length; ++start) {
        size_t i = 0;
        while (i < switchLength && lowerAscii(argument[start + i]) == kSwitch[i])
            ++i;
        if (i == switchLength)
            return true;
    }
    return false;
}

} // namespace

bool hasNoCopySwitch(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && containsNoCopy(argv[i]))
            return true;
    }
    return false;
}

namespace {

bool hasSwitch(int argc, char** argv, const char* name)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        // Equal lengths make this a whole-word match: "/uninstall" does not match
        // "/uninstall_impersonate", so callers name both.
        if (!argv[i] || std::strlen(argv[i]) != length)
            continue;
        size_t at = 0;
        while (at < length && lowerAscii(argv[i][at]) == name[at])
            ++at;
        if (at == length)
            return true;
    }
    return false;
}

} // namespace

bool hasUninstallSwitch(int argc, char** argv)
{
    return hasSwitch(argc, argv, "/uninstall") || hasSwitch(argc, argv, "/uninstall_impersonate");
}

std::vector<char*> buildArgv(const std::string& launcherPath, int argc, char** argv,
                             std::string& storage)
{
    storage = launcherPath;
    std::vector<char*> result;
    result.reserve(static_cast<size_t>(argc > 0 ? argc : 1) + 1);
    // Points into the string's own buffer, so storage must not be changed while the vector is in
    // use.
    result.push_back(&storage[0]);
    for (int i = 1; i < argc; ++i)
        result.push_back(argv[i]);
    result.push_back(nullptr);
    return result;
}

bool hasNoTrialSwitch(int argc, char** argv)
{
    for (const char* name : {"/hidden", "/quit", "/install", "/uninstall", "/uninstall_impersonate"}) {
        if (hasSwitch(argc, argv, name))
            return true;
    }
    return false;
}

bool hasRestartSwitch(int argc, char** argv)
{
    return hasSwitch(argc, argv, "/restart");
}
