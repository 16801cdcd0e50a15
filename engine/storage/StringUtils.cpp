/*
 * Gives the storage code its text helpers: searching, splitting, case mapping, quote clean-up,
 * regular expressions, raw inflation and a few conversions. Case mapping works on bytes and knows
 * accented letters by their two-byte UTF-8 form, through one table and a list of capital second
 * bytes derived from it. Patterns given as text pass through a bounded cache guarded by a mutex,
 * while two fixed ones are statics of their own. Inflation keeps one zlib stream per thread and
 * resets it for each record. Failures are reported by an unchanged text, an empty result, false or
 * null.
 */
#include "StringUtils.h"

#include <pugixml.hpp>
#include <re2/re2.h>
#include <utf8.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace
{
using Pair = std::pair<std::string, std::string>;

// Lower-case and upper-case forms of the accented letters the case mapping knows.
const std::vector<Pair>& accentTable()
{
    // A new pair must keep both forms at two bytes, 0xC3 first, with the small letter 0x20 above
    // the capital. ÿ would not fit: its capital is 0xC5 0xB8, which accentCapitals() and
    // toLowerCase() cannot express.
    static const std::vector<Pair> table = {
        {"á", "Á"}, {"à", "À"}, {"é", "É"}, {"è", "È"}, {"í", "Í"}, {"ï", "Ï"},
        {"ó", "Ó"}, {"ò", "Ò"}, {"ú", "Ú"}, {"ü", "Ü"}, {"ñ", "Ñ"}, {"ç", "Ç"},
    };
    return table;
}

// Joins the UTF-8 bytes of the code points in order: 0x02B9 gives 0xCA 0xB9. utf8::append throws
// for an invalid code point such as a surrogate, so none may be listed.
std::string utf8Of(std::initializer_list<char32_t> codePoints)
{
    std::string out;
    for (char32_t cp : codePoints)
        utf8::append(static_cast<uint32_t>(cp), std::back_inserter(out));
    return out;
}

// Apostrophe and quotation look-alikes, replaced in this order. The
// two-code-point sequences are quotation marks that were once decoded as
// Windows-1252 and encoded again.
const std::vector<Pair>& quoteTable()
{
    static const std::vector<Pair> table = [] {
        std::vector<Pair> t;
        for (char32_t cp : {0x02B9, 0x02BB, 0x02BC, 0x02BD, 0x02BE, 0x02BF, 0x02C2, 0x02C3,
                            0x02CA, 0x02CB, 0x02CE, 0x02CF})
            t.emplace_back(utf8Of({cp}), "'");
        t.emplace_back(utf8Of({0x00E2, 0x20AC, 0x02DC}), "'");
        // U+2019 shows how these arise: its UTF-8 bytes 0xE2 0x80 0x99, read as Windows-1252,
        // become the three code points here.
        t.emplace_back(utf8Of({0x00E2, 0x20AC, 0x2122}), "'");
        t.emplace_back(utf8Of({0x00E2, 0x20AC, 0x009D}), "\"");
        t.emplace_back(utf8Of({0x00CB, 0x009D}), "\"");
        t.emplace_back(utf8Of({0x00CB, 0x00B4}), "\"");
        t.emplace_back(utf8Of({0x00CB, 0x00B6}), "\"");
        t.emplace_back(utf8Of({0x00CA, 0x00BA}), "\"");
        return t;
    }();
    return table;
}

// The class covers ASCII letters and digits only, but RE2 matches whole UTF-8 characters, so é
// counts as one non-alphanumeric character and not as two bytes.
const re2::RE2& nonAlnumPattern()
{
    static const re2::RE2 pattern("[^[:alnum:]]");
    return pattern;
}

// Digits must come first, and no ASCII letter or space may follow: "3.5" and "10%" match, "3rd",
// "-5" and an empty text do not.
const re2::RE2& numericPattern()
{
    static const re2::RE2 pattern("^[0-9]+[^[:alpha:][:space:]]*$");
    return pattern;
}
} // namespace

namespace StringUtils
{

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// An empty part counts as contained, since find() then answers 0; findSubstring() answers npos for
// it.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::size_t findSubstring(const std::string& text, const std::string& part)
{
    if (text.empty() || part.empty())
        return std::string::npos;
    return text.find(part);
}

std::string trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isAsciiSpace(text[begin]))
        ++begin;
    // The bound on begin matters for a text of blanks only: the first loop has already reached
    // end, so the result is empty.
    while (end > begin && isAsciiSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// An empty `from` is found at index 0, so `to` is then put in front of the text, unlike in
// replaceAll().
std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out = text;
    const std::size_t at = out.find(from);
    if (at != std::string::npos)
        out.replace(at, from.size(), to);
    return out;
}

// Matches are taken from the left without overlap: "aaa" with "aa" replaced by "b" gives "ba", as
// the search goes on after the two bytes consumed.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t found; (found = text.find(from, pos)) != std::string::npos;) {
        out.append(text, pos, found - pos);
        out += to;
        pos = found + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::vector<std::string> split(const std::string& text, const std::string& delimiter, bool keepEmpty)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (delimiter.empty())
        return {text};

    // A leading delimiter gives its empty piece here, because the loop below drops the empty
    // stretch before it: ",a" becomes "" and "a".
    if (keepEmpty && text.compare(0, delimiter.size(), delimiter) == 0)
        pieces.emplace_back();

    // Only the first delimiter is checked for ending the text: 'a,' keeps
    // its empty tail, 'a,b,' does not. Callers depend on this.
    const std::size_t first = text.find(delimiter);
    // With "a," first is 1 and 1 + 1 equals the size, so the tail is kept; with "a,b," first + 1
    // is 2 against a size of 4, so it is not.
    const bool emptyTail = keepEmpty && first != std::string::npos
        && first + delimiter.size() == text.size();

    std::size_t pos = 0;
    for (std::size_t found; (found = text.find(delimiter, pos)) != std::string::npos;) {
        if (found > pos)
            pieces.push_back(text.substr(pos, found - pos));
        if (found == first && emptyTail)
            pieces.emplace_back();
        pos = found + delimiter.size();
    }
    if (pos < text.size())
        pieces.push_back(text.substr(pos));

    // Reached when the text is nothing but delimiters and keepEmpty is false: "," comes back as
    // the single piece ",".
    if (pieces.empty())
        pieces.push_back(text);
    return pieces;
}

// "a" and "b" joined by "," give "a,b,", and an empty list gives an empty string.
std::string join(const std::vector<std::string>& list, const std::string& separator)
{
    std::string out;
    for (const std::string& element : list) {
        out += element;
        out += separator;
    }
    return out;
}

std::vector<std::string> subVector(const std::vector<std::string>& list, std::size_t start,
                                   std::size_t count)
{
    if (start >= list.size())
        return {};
    // Clipping against what is left avoids computing start + count, which could wrap for a huge
    // count. Start 2 and count 10 on five elements give three.
    const std::size_t n = std::min(count, list.size() - start);
    return std::vector<std::string>(list.begin() + start, list.begin() + start + n);
}

namespace
{
// The second bytes of the accent table's capitals (each after 0xC3).
const std::string& accentCapitals()
{
    static const std::string capitals = [] {
        std::string seconds;
        // Index 1 is the byte after 0xC3, so É (0xC3 0x89) adds 0x89. The list serves both
        // isLowerCase() and toLowerCase(), which keeps their answers in step.
        for (const Pair& p : accentTable())
            seconds += p.second[1];
        return seconds;
    }();
    return capitals;
}
} // namespace

// Only capitals that toLowerCase() would change count: Ö is not in the accent table, so a text
// holding it can still pass as lower case.
bool isLowerCase(const std::string& text)
{
    const std::string& capitals = accentCapitals();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
            return false;
        if (c == '\xC3' && i + 1 < text.size() && capitals.find(text[i + 1]) != std::string::npos)
            return false;
    }
    return true;
}

std::string toLowerCase(const std::string& text)
{
    std::string out = text;
    // Every letter of the accent table is 0xC3 and one byte, the small one
    // 0x20 above the capital. No second byte is 0xC3, so the table's pairs
    // never overlap and one pass does what a replacement per pair did.
    const std::string& capitals = accentCapitals();
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '\xC3' && capitals.find(out[i + 1]) != std::string::npos) {
            // É, 0xC3 0x89, becomes é, 0xC3 0xA9. The extra step of i then passes over the byte
            // just written.
            out[i + 1] = static_cast<char>(out[i + 1] + 0x20);
            ++i;
        }
    }
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string toUpperCase(const std::string& text)
{
    std::string out = text;
    // Each pair costs a pass over the whole text, so texts without the lead byte 0xC3 skip them
    // all.
    if (out.find('\xC3') != std::string::npos)
        for (const Pair& p : accentTable())
            out = replaceAll(out, p.first, p.second);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Steps over leading blanks only, not tabs, and changes an ASCII letter only: "  abc" becomes "
// Abc", while "élan" stays as it is.
std::string capitalizeFirst(const std::string& text)
{
    std::string out = text;
    const std::size_t at = out.find_first_not_of(' ');
    if (at != std::string::npos && out[at] >= 'a' && out[at] <= 'z')
        out[at] = static_cast<char>(out[at] - 'a' + 'A');
    return out;
}

// A word that upper-casing leaves alone is refused first, so "HELLO" and "123" are not
// capitalized. Punctuation is then blanked and trimmed away, so "'Tis" is judged as "Tis" and
// passes.
bool isCapitalized(const std::string& word)
{
    if (toUpperCase(word) == word)
        return false;
    const std::string w = trim(nonAlnumToBlank(word));
    if (w.empty())
        return false;
    return capitalizeFirst(w) == w;
}

bool isNumeric(const std::string& text)
{
    return re2::RE2::PartialMatch(text, numericPattern());
}

std::string nonAlnumToBlank(const std::string& text)
{
    return regexReplaceAllCompiled(text, " ", nonAlnumPattern());
}

// The result can be shorter than the text, since a look-alike of several bytes becomes one; byte
// offsets taken before the call need not fit afterwards.
std::string normalizeQuotes(const std::string& text)
{
    // Every look-alike in the table is written with bytes from 0x80 on.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    std::string out = text;
    for (const Pair& p : quoteTable())
        out = replaceAll(out, p.first, p.second);
    return out;
}

namespace
{
// Compiling a pattern costs far more than using it, and the callers use a
// few fixed patterns over and over: each is compiled once. Bounded, in case
// a caller ever builds patterns from text; a compiled pattern is never freed
// while the process runs, for a caller may still be using it.
const std::size_t kMostKeptPatterns = 256;

// The returned pointer may hold a pattern that failed to compile, and such patterns are kept too,
// so callers must test ok() before matching.
std::shared_ptr<const re2::RE2> compiled(const std::string& pattern)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const re2::RE2>> patterns;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto it = patterns.find(pattern);
        if (it != patterns.end())
            return it->second;
    }
    // Compiled outside the lock, so a slow pattern does not hold up other threads. Two threads may
    // compile the same one; emplace() then keeps the first, and the second caller uses its own
    // equal copy.
    auto re = std::make_shared<const re2::RE2>(pattern, re2::RE2::Quiet);
    const std::lock_guard<std::mutex> lock(mutex);
    // Once the table is full, a new pattern is compiled at each call and lives only as long as its
    // caller's pointer.
    if (patterns.size() < kMostKeptPatterns)
        patterns.emplace(pattern, re);
    return re;
}
}  // namespace

// The pattern may match anywhere in the text unless it carries its own anchors; one that does not
// compile gives false without a message.
bool regexMatches(const std::string& text, const std::string& pattern)
{
    const std::shared_ptr<const re2::RE2> re = compiled(pattern);
    return re->ok() && re2::RE2::PartialMatch(text, *re);
}

// In the rewrite, \1 to \9 insert the groups of the match and \0 the whole match, so a literal
// backslash must be doubled.
std::string regexReplaceAllCompiled(const std::string& text, const std::string& rewrite,
                                    const re2::RE2& pattern)
{
    std::string out = text;
    if (pattern.ok())
        re2::RE2::GlobalReplace(&out, pattern, rewrite);
    return out;
}

std::string regexReplaceAll(const std::string& text, const std::string& rewrite,
                            const std::string& pattern)
{
    const std::shared_ptr<const re2::RE2> re = compiled(pattern);
    if (!re->ok()) {
        std::cerr << "pattern: [" << pattern << "] replacement [" << rewrite << "] error: ["
                  << re->error() << "]\n";
        return text;
    }
    return regexReplaceAllCompiled(text, rewrite, *re);
}

char* inflateRaw(const char* data, std::size_t size, const char* dictionary,
                 std::size_t dictionarySize, std::size_t& outSize)
{
    outSize = 0;
    if (data == nullptr || size == 0)
        return nullptr;

    // One stream per thread, reset for each record: setting one up
    // allocates its state and window, more than a small record costs.
    struct Stream
    {
        z_stream zs;
        bool ready = false;
        // Zeroed allocator fields tell zlib to use its default allocation functions; inflateInit2
        // reads them, so they must be set before it.
        Stream() { std::memset(&zs, 0, sizeof zs); }
        ~Stream()
        {
            if (ready)
                inflateEnd(&zs);
        }
    };
    thread_local Stream stream;
    if (!stream.ready) {
        // Negative window bits select a raw stream without header or checksum; 15 means a window
        // of 32768 bytes.
        if (inflateInit2(&stream.zs, -15) != Z_OK)
            return nullptr;
        stream.ready = true;
    } else if (inflateReset(&stream.zs) != Z_OK) {
        return nullptr;
    }
    z_stream& zs = stream.zs;

    if (dictionary != nullptr && dictionarySize > 0) {
        // Only the window's worth at the end of a dictionary can be referenced.
        const std::size_t window = 32768;
        // The tail is what counts: for 40000 bytes the pointer moves up by 7232 and the last 32768
        // are used.
        if (dictionarySize > window) {
            dictionary += dictionarySize - window;
            dictionarySize = window;
        }
        if (inflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary),
                                 static_cast<uInt>(dictionarySize)) != Z_OK)
            return nullptr;
    }

    // Room for the output and its NUL; never more than the cap allows.
    const std::size_t maxCapacity = kInflateOutputCap + 1;
    // The comparison comes before the doubling so that 2 * size cannot overflow. A record of 100
    // bytes gives 216, raised to 8192; one of 10000 gives 20016.
    std::size_t capacity = size < (maxCapacity - 16) / 2 ? 2 * size + 16 : maxCapacity;
    capacity = std::min(std::max<std::size_t>(capacity, 8192), maxCapacity);
    char* buffer = static_cast<char*>(std::malloc(capacity));
    std::size_t length = 0;
    bool ok = buffer != nullptr;

    const unsigned char* next = reinterpret_cast<const unsigned char*>(data);
    std::size_t remaining = size;
    unsigned char scratch[8192];
    int ret = Z_OK;
    while (ok && ret != Z_STREAM_END) {
        // avail_in is narrower than size_t on 64-bit systems, so the input is handed over in
        // chunks, the next one only when the last is used up.
        if (zs.avail_in == 0 && remaining > 0) {
            const std::size_t chunk = std::min<std::size_t>(remaining, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = static_cast<uInt>(chunk);
            next += chunk;
            remaining -= chunk;
        }
        zs.next_out = scratch;
        zs.avail_out = sizeof scratch;
        ret = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR here means the input ran out before the end marker.
        if (ret != Z_OK && ret != Z_STREAM_END) {
            ok = false;
            break;
        }
        const std::size_t produced = sizeof scratch - zs.avail_out;
        // Written as a subtraction because length never exceeds the cap, so it cannot wrap. The
        // check comes before the copy, so oversized output never reaches the buffer.
        if (produced > kInflateOutputCap - length) {
            ok = false;
            break;
        }
        // The extra 1 keeps room for the NUL: 8192 bytes in a buffer of 8192 already make it grow,
        // to 16384.
        if (length + produced + 1 > capacity) {
            const std::size_t wanted = std::min(std::max(capacity * 2, length + produced + 1),
                                                maxCapacity);
            // A failed realloc leaves the old block allocated, so buffer must keep its value for
            // the free() below.
            char* grown = static_cast<char*>(std::realloc(buffer, wanted));
            if (grown == nullptr) {
                ok = false;
                break;
            }
            buffer = grown;
            capacity = wanted;
        }
        std::memcpy(buffer + length, scratch, produced);
        length += produced;
    }
    // The input stays the caller's: the kept stream must not point at it.
    zs.next_in = nullptr;
    zs.avail_in = 0;

    if (!ok) {
        std::free(buffer);
        return nullptr;
    }
    buffer[length] = '\0';
    outSize = length;
    return buffer;
}

bool fileExists(const std::string& path)
{
    // O_NONBLOCK: a FIFO must not hang the test.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    // A directory can be opened read-only too, so it has to be ruled out here. Asking the
    // descriptor tests the very file that was opened.
    const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return isFile;
}

std::string wideToUtf8(const std::u16string& text)
{
    std::string out;
    try {
        utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
    } catch (const utf8::exception&) {
        // An unpaired surrogate ends here; what was converted before it is dropped, so no partial
        // text gets out.
        return std::string();
    }
    return out;
}

// Applying the same key twice restores the text. A byte equal to its key byte becomes 0, so the
// result must be passed on with its length, not as a C string.
std::string xorWithKey(const std::string& text, const std::string& key)
{
    if (key.empty())
        return text;
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
    return out;
}

// Both strings go through c_str(), so a NUL byte cuts them short. The text is given unescaped:
// pugixml escapes markup characters when it saves.
void appendTextChild(pugi::xml_node node, const std::string& name, const std::string& text)
{
    node.append_child(name.c_str()).append_child(pugi::node_pcdata).set_value(text.c_str());
}
}
