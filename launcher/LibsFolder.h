#pragma once

#include <string>
#include <vector>

// Per-user program folders: "libs_" followed by a number ("libs_001") inside
// the installation folder. The updater makes each new one under a greater
// number; the launcher runs the greatest usable one.

// The library that a program folder holds, and its entry point.
extern const char* const kApplicationLibrary;  // "libzelto.so"
extern const char* const kApplicationEntry;    // "main"

// True for names that take part in the choice: "libs_" in any case followed by
// at least one character, except "*.tmp", an unfinished copy.
bool isLibsFolderName(const std::string& name);

// Orders two folder names: <0, 0 or >0 as `a` is older, the same or newer.
// Numbers compare as numbers ("libs_1000" after "libs_999"); names that are
// not all digits after "libs_" compare as text without regard to case.
int compareLibsFolderNames(const std::string& a, const std::string& b);

struct RejectedFolder
{
    std::string path;
    std::string reason;
};

// The usable program folders of the installation folder, newest first: the
// folders whose libzelto.so exports main. Nothing in them is loaded or run.
// Folders that take part but are not usable are listed in `rejected`.
std::vector<std::string> findLibsFolders(const std::string& installationFolder,
                                         std::vector<RejectedFolder>& rejected);
