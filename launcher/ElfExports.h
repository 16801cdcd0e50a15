#pragma once

#include <string>

// Tells whether a shared library exports a function by reading its dynamic
// symbol table from the file's bytes. Nothing of the file is loaded or run:
// loading a library runs its constructors.
class ElfExports
{
public:
    enum Result {
        Exported,     // a shared library for this machine that exports the function
        NotExported,  // a shared library for this machine without that export
        Missing,      // no file of that name
        NotLibrary,   // anything else: damaged, truncated, foreign or not ELF at all
    };

    // `reason` says why the answer is not Exported.
    static Result findFunction(const std::string& path, const std::string& name, std::string& reason);
};
