#pragma once

#include <map>
#include <string>
#include <vector>

// The project's rules for #include lines, checked over the source tree:
// - no include climbs out of its folder ("../");
// - a source of an application floor's folder (app/<folder>/, and its tests
//   in tests/app/<folder>/) includes only its own floor's and lower floors'
//   folders;
// - the Designer forms' headers (ui_<name>.h) are included only on the floor
//   that owns the forms.
// The floors are read from the application's build file, where each
// zelto_app_floor(...) line names one, lowest first.
class IncludeRules
{
public:
    // The floors of the build file's text; none when it names none.
    static IncludeRules fromBuildFile(const std::string& buildFileText);

    bool hasFloors() const { return !floorOfFolder.empty(); }
    // The floor of an application folder, counted from 0; -1 for others.
    int floorOf(const std::string& folder) const;
    bool hasForms(const std::string& folder) const;

    // Every breach below the root, one line each: "path:line: why: include".
    // Build trees inside the root (folders holding a CMakeCache.txt) and
    // hidden folders are passed over.
    std::vector<std::string> breaches(const std::string& root) const;

private:
    std::vector<std::string> breachesOfFile(const std::string& relativePath, const std::string& text) const;

    std::map<std::string, int> floorOfFolder;
    std::vector<bool> floorHasForms;
};
