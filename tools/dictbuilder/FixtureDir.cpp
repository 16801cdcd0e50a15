/*
 * Ties a temporary folder to an object's lifetime. The constructor creates it under TMPDIR or
 * /tmp, and write() fills files in it. No subfolders are created, so a name containing '/' needs
 * its folder to exist already.
 */
#include "FixtureDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

FixtureDir::FixtureDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelto-fixture-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        throw std::runtime_error("cannot create a temporary folder under " + templ);
    }
    root = buffer.data();
}

FixtureDir::~FixtureDir()
{
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing from the destructor.
    std::filesystem::remove_all(root, ignored);
}

const std::string& FixtureDir::path() const
{
    return root;
}

std::string FixtureDir::file(const std::string& name) const
{
    return root + "/" + name;
}

std::string FixtureDir::write(const std::string& name, const std::string& bytes) const
{
    const std::string target = file(name);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close(), so a failed final flush is noticed too.
    if (!out) {
        throw std::runtime_error("cannot write " + target);
    }
    return target;
}
