/*
 * Turns the text of a build file into a table of folders and their floor numbers, then holds the
 * #include lines of a source tree against it. fromBuildFile must come first: an object without
 * floors can still report climbing includes, but nothing about floors or forms. breaches walks the
 * tree, sorts the paths it gathers and passes each file's text to breachesOfFile, which works out
 * the file's floor from its path and tests the text line by line.
 */
#include "IncludeRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Empty parts are kept, so the result has at least one element even for an empty path, and callers
// may use back() unchecked. "/a.h" gives "" and "a.h".
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool isSourceFile(const fs::path& path)
{
    static const char* const kEndings[] = {".h", ".hh", ".hpp", ".hxx", ".inl", ".c", ".cc", ".cpp", ".cxx", ".cpp.in", ".h.in"};
    const std::string name = path.filename().string();
    for (const char* ending : kEndings) {
        // Compares the end of the whole name because path::extension() would give just ".in" for
        // "x.cpp.in". The strict size test leaves out a file named ".h" and nothing more.
        const std::string e(ending);
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

IncludeRules IncludeRules::fromBuildFile(const std::string& buildFileText)
{
    IncludeRules rules;
    // zelto_app_floor(<target> FOLDERS a b [FORMS f] [BELOW lower...])
    static const std::regex floorCall(R"(zelto_app_floor\(\s*(\w+)([^)]*)\))");
    static const std::regex word(R"([\w-]+)");
    for (auto call = std::sregex_iterator(buildFileText.begin(), buildFileText.end(), floorCall);
         call != std::sregex_iterator(); ++call) {
        const std::string arguments = (*call)[2];
        // The count of calls read so far is this call's floor, so the order of calls in the build
        // file sets the numbering: folders of the third call get 2. The push_back after the token
        // loop must run for each call, or later floors would shift.
        const int floor = int(rules.floorHasForms.size());
        bool hasForms = false;
        std::string keyword;
        for (auto token = std::sregex_iterator(arguments.begin(), arguments.end(), word);
             token != std::sregex_iterator(); ++token) {
            const std::string value = token->str();
            if (value == "FOLDERS" || value == "FORMS" || value == "BELOW") {
                // A keyword holds until the next one, so words after BELOW change nothing.
                keyword = value;
            } else if (keyword == "FOLDERS") {
                rules.floorOfFolder[value] = floor;
            } else if (keyword == "FORMS") {
                hasForms = true;
            }
        }
        rules.floorHasForms.push_back(hasForms);
    }
    return rules;
}

int IncludeRules::floorOf(const std::string& folder) const
{
    const auto found = floorOfFolder.find(folder);
    return found == floorOfFolder.end() ? -1 : found->second;
}

bool IncludeRules::hasForms(const std::string& folder) const
{
    const int floor = floorOf(folder);
    // The sign test must come first, since -1 cast to size_t would index far outside the vector.
    return floor >= 0 && floorHasForms[size_t(floor)];
}

std::vector<std::string> IncludeRules::breaches(const std::string& root) const
{
    std::vector<std::string> found;
    std::vector<std::string> files;
    const fs::path base(root);
    for (auto entry = fs::recursive_directory_iterator(base); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->is_directory()) {
            const std::string name = entry->path().filename().string();
            if ((!name.empty() && name[0] == '.') || fs::exists(entry->path() / "CMakeCache.txt"))
                entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file() && isSourceFile(entry->path()))
            files.push_back(fs::relative(entry->path(), base).generic_string());
    }
    // Directory iteration has no set order; sorting keeps the report the same between runs.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        for (std::string& breach : breachesOfFile(file, readText(base / file)))
            found.push_back(std::move(breach));
    }
    return found;
}

std::vector<std::string> IncludeRules::breachesOfFile(const std::string& relativePath, const std::string& text) const
{
    // The application folder whose floor the file is on: app/<folder>/...
    // or tests/app/<folder>/...
    const std::vector<std::string> place = splitPath(relativePath);
    std::string folder;
    // "app/Main.cpp" has two parts and so no folder. It gets floor -1, which leaves it just the
    // climbing rule.
    if (place.size() > 2 && place[0] == "app")
        folder = place[1];
    else if (place.size() > 3 && place[0] == "tests" && place[1] == "app")
        folder = place[2];
    const int floor = floorOf(folder);

    static const std::regex includeLine(R"(^[ \t]*#[ \t]*include[ \t]*([<"])([^">]*)[">])");
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, includeLine))
            continue;
        const std::string included = match[2];
        const std::vector<std::string> parts = splitPath(included);
        std::string why;
        for (const std::string& part : parts) {
            // Compares whole parts, so "a..b.h" passes while "..\x.h" is caught.
            if (part == "..")
                why = "climbs out of its folder";
        }
        if (why.empty() && floor >= 0) {
            // An include without a folder, or from a folder on no floor, counts as -1 and can't be
            // higher than the file's floor.
            const int includedFloor = parts.size() > 1 ? floorOf(parts[0]) : -1;
            const std::string& name = parts.back();
            // Floors are compared for quoted includes alone, while the forms rule covers both
            // kinds. From floor 1, "services/A.h" on floor 2 is a breach as 2 > 1. One include
            // yields one reason at most.
            if (match[1] == "\"" && includedFloor > floor)
                why = "includes a higher floor";
            else if (name.compare(0, 3, "ui_") == 0 && !hasForms(folder))
                why = "includes a form off the forms' floor";
        }
        if (!why.empty())
            found.push_back(relativePath + ":" + std::to_string(number) + ": " + why + ": " + included);
    }
    return found;
}
