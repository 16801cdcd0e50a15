/*
 * Finds the program folders inside an installation folder and puts the newest first.
 * findLibsFolders lists the directory, keeps the directories whose names isLibsFolderName accepts,
 * and has ElfExports look for the entry point in each one's library. Folders that pass are sorted
 * with compareLibsFolderNames, and the others go to the caller's list with a reason. Names are
 * kept bare until after the sort, because the comparison cuts a fixed-length prefix off the front.
 */
#include "LibsFolder.h"

#include "ElfExports.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char* const kApplicationLibrary = "libzelto.so";
const char* const kApplicationEntry = "main";

namespace {

const std::string kPrefix = "libs_";

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

int compareIgnoringCase(const std::string& a, const std::string& b)
{
    const size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        // Compared as unsigned, so bytes above 0x7F sort after ASCII whether or not char is
        // signed.
        const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text begins the other, the shorter comes first: "libs_a" before "libs_ab".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Empty text is no number, so a name with nothing after the prefix is compared as text.
bool allDigits(const std::string& text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "007" becomes "7", and "000" becomes "", which is shorter than any other number and so sorts as
// the smallest.
std::string withoutLeadingZeros(const std::string& digits)
{
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
}

} // namespace

bool isLibsFolderName(const std::string& name)
{
    if (name.size() <= kPrefix.size() || !equalsIgnoringCase(name.substr(0, kPrefix.size()), kPrefix))
        return false;
    static const std::string kUnfinished = ".tmp";
    return !(name.size() >= kUnfinished.size()
             && equalsIgnoringCase(name.substr(name.size() - kUnfinished.size()), kUnfinished));
}

int compareLibsFolderNames(const std::string& a, const std::string& b)
{
    const std::string suffixA = a.size() > kPrefix.size() ? a.substr(kPrefix.size()) : std::string();
    const std::string suffixB = b.size() > kPrefix.size() ? b.substr(kPrefix.size()) : std::string();
    if (allDigits(suffixA) && allDigits(suffixB)) {
        const std::string numberA = withoutLeadingZeros(suffixA);
        const std::string numberB = withoutLeadingZeros(suffixB);
        // Without leading zeros the longer number is the greater: "1000" has four digits, "999"
        // three. Numbers of equal length compare digit by digit as text. Nothing is converted to
        // an integer, so a long number cannot overflow.
        if (numberA.size() != numberB.size())
            return numberA.size() < numberB.size() ? -1 : 1;
        if (const int order = numberA.compare(numberB))
            return order < 0 ? -1 : 1;
    }
    // Equal numbers written differently ("libs_7", "libs_007") still get one
    // order, so that the choice never depends on the listing's order.
    if (const int order = compareIgnoringCase(a, b))
        return order;
    // Reached when the names differ at most in case; byte order decides, so "LIBS_7" comes before
    // "libs_7", and 0 is returned only for identical names.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::vector<std::string> findLibsFolders(const std::string& installationFolder,
                                         std::vector<RejectedFolder>& rejected)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(installationFolder, error);
    // Errors arrive in the code and are not thrown: an installation folder that does not exist
    // gives an empty result, and a listing that breaks off keeps what was found before.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isLibsFolderName(name))
            continue;
        std::error_code statusError;
        // Follows symbolic links, so a link to a directory takes part. A plain file, or an entry
        // whose status cannot be read, is passed over without being listed as rejected.
        if (!fs::is_directory(it->path(), statusError))
            continue;
        const std::string folder = it->path().string();
        std::string reason;
        const ElfExports::Result result = ElfExports::findFunction(
            folder + "/" + kApplicationLibrary, kApplicationEntry, reason);
        if (result == ElfExports::Exported) {
            names.push_back(name);
        } else {
            const std::string library = kApplicationLibrary;
            rejected.push_back({folder, result == ElfExports::Missing
                                            ? "no " + library
                                            : library + ": " + reason});
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The arguments keep their order and the test is "greater", which sorts downwards:
        // libs_10, libs_9, libs_2.
        return compareLibsFolderNames(a, b) > 0;
    });
    std::vector<std::string> folders;
    for (const std::string& name : names)
        folders.push_back(installationFolder + "/" + name);
    return folders;
}
