#pragma once

#include <string>

// A fresh, private temporary folder that is removed with everything in it
// when the object goes. Tests build their dictionary files in one.
class FixtureDir
{
public:
    FixtureDir();
    ~FixtureDir();

    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;

    // The folder, without a trailing '/'.
    const std::string& path() const;
    // path() + "/" + name.
    std::string file(const std::string& name) const;

    // Writes bytes into a file of the folder; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string root;
};
