/*
 * Answers a look-up by walking an automaton held in memory and turning the outputs met on the way
 * into lemmas. The constructor reads the file, then prepares two aids from the same bytes: a table
 * of the states near the start and a set of the labels in use. get() converts the key to 16-bit
 * units, walks them, decodes the collected code list against the word and joins the lemmas in
 * UTF-8. After construction the look-ups only read these members, and the automaton's base pointer
 * stays valid because the byte vector is not resized again.
 */
#include "bin2_delaf_manager.h"

#include "FdIo.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unordered_map>

namespace {

// Reads the automaton's variable-length integers without ever leaving the
// mapping; any read past its end fails.
class AutomatonReader
{
public:
    AutomatonReader(const unsigned char* base, size_t size, size_t position)
        : base(base), size(size), position(position)
    {
    }

    // The lead byte tells the length: below 0x80 it is the value itself, otherwise its top three
    // bits give 2 to 5 bytes and its low five bits are the lowest bits of the value. The bytes
    // after it follow from low to high. For example 0x85 0x02 has length (0x85 >> 5) - 2 = 2 and
    // value (2 << 5) | 5 = 69. On failure neither the position nor the value changes.
    bool readInt(uint32_t& value)
    {
        if (position >= size) {
            return false;
        }
        const unsigned lead = base[position];
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) - 2;
        // Compared as a remainder, which cannot wrap because the position was found to be below
        // the size just above.
        if (length > size - position) {
            return false;
        }
        if (length == 1) {
            value = lead;
        } else {
            uint32_t high = 0;
            // Starts at the last byte, the most significant one, and works back to the one after
            // the lead.
            for (size_t i = length - 1; i >= 1; --i) {
                high = (high << 8) | base[position + i];
            }
            value = (high << 5) | (lead & 0x1F);
            static const uint32_t masks[] = {0, 0x7F, 0x1FFF, 0x1FFFFF, 0x1FFFFFFF, 0xFFFFFFFF};
            value &= masks[length];
        }
        position += length;
        return true;
    }

    // Takes any offset, even one past the end; the next readInt() makes the bounds check.
    void seek(size_t offset) { position = offset; }

private:
    const unsigned char* base;
    size_t size;
    size_t position;
};

// How many steps from the initial state the states read at open reach.
const size_t kDepthNearStart = 3;

// Reads the outputs a transition to `target` carries (none unless its low
// bit is set), appending them to `into` when given. False when the list
// cannot be read to its end.
bool readOutputs(AutomatonReader& reader, uint32_t target, bin2_delaf_manager::Units* into)
{
    if (!(target & 1)) {
        return true;
    }
    // The list has no count and ends at a zero, so it must be read through even when the outputs
    // are not wanted: the next transition starts right after it.
    for (;;) {
        uint32_t output = 0;
        if (!reader.readInt(output)) {
            return false;
        }
        if (output == 0) {
            return true;
        }
        if (into) {
            into->push_back(static_cast<uint16_t>(output & 0xFFFF));
        }
    }
}

void say(const char* message)
{
    std::cout << message;
}

// The length of the well-formed UTF-8 character of three or four bytes at
// `at` (U+0800 and up), or 0.
size_t wholeHighCharacter(const std::string& text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() - at < length) {
        return 0;
    }
    uint32_t code = lead & (length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects a character written with more bytes than it needs: E0 80 80 yields 0, below 0x800,
    // and so returns 0, while E2 82 AC yields 0x20AC and returns 3.
    const bool shortest = length == 3 ? code >= 0x800 : code >= 0x10000;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return shortest && !surrogate && code <= 0x10FFFF ? length : 0;
}

bool isSeparator(uint16_t unit)
{
    return unit == ' ' || unit == '-';
}

bool isDigit(const bin2_delaf_manager::Units& code, size_t pos)
{
    return pos < code.size() && code[pos] >= '0' && code[pos] <= '9';
}

bool readNumber(const bin2_delaf_manager::Units& code, size_t& pos, size_t& number)
{
    if (!isDigit(code, pos)) {
        std::cout << "Error: unexpected char while reading unsigned integer: "
                  << (pos < code.size() ? code[pos] : 0) << "\n";
        return false;
    }
    number = 0;
    while (isDigit(code, pos)) {
        // Saturate: a huge count can only be longer than the word.
        if (number < 100000000) {
            number = number * 10 + (code[pos] - '0');
        }
        // Advances even when the digit was not added, so that the position ends on the first unit
        // after the number.
        ++pos;
    }
    return true;
}

// Appends the suffix units at `pos` until one of `stops` (or the end);
// a backslash takes the next unit literally.
bool appendSuffix(const bin2_delaf_manager::Units& code, size_t& pos, bool stopAtSeparators,
                  bin2_delaf_manager::Units& lemma)
{
    while (pos < code.size()) {
        const uint16_t unit = code[pos];
        if (unit == '.' || (stopAtSeparators && isSeparator(unit))) {
            break;
        }
        if (unit == '\\') {
            if (pos + 1 >= code.size()) {
                say("Error: leading backslash\n");
                return false;
            }
            // Steps onto the escaped unit, so a dot or a separator behind a backslash joins the
            // lemma instead of ending the suffix.
            ++pos;
        }
        lemma.push_back(code[pos]);
        ++pos;
    }
    return true;
}

// Rebuilds one lemma from the code at `pos`. A lone dot stands for the form itself; an underscore
// applies one cut and suffix to the whole form; otherwise each token of the form has its own
// number of units to cut, followed by a suffix. With form "running", the code "_4.V" cuts four
// units and gives "run". After the lone dot `pos` is just past it; in the other cases it rests on
// the dot, or at the end of the code if there is none.
bool decodeLemma(const bin2_delaf_manager::Units& form, const bin2_delaf_manager::Units& code,
                 size_t& pos, bin2_delaf_manager::Units& lemma)
{
    lemma.clear();
    if (pos < code.size() && code[pos] == '.') {
        lemma = form;
        ++pos;
        return true;
    }
    if (pos < code.size() && code[pos] == '_') {
        ++pos;
        size_t cut = 0;
        if (!readNumber(code, pos, cut)) {
            return false;
        }
        if (cut > form.size()) {
            say("Word suffix to remove is longer than the own word\n");
            return false;
        }
        lemma.assign(form.begin(), form.end() - static_cast<long>(cut));
        // Separators do not end the suffix here, since the code covers the whole form: a blank or
        // hyphen in it belongs to the lemma.
        return appendSuffix(code, pos, false, lemma);
    }

    // Walks form and code side by side. Form "arcs-en-ciel" with code "1-0-0.N" cuts one unit from
    // "arcs", none from "en" and "ciel", and takes both hyphens from the code, giving
    // "arc-en-ciel".
    size_t fi = 0;
    while (fi < form.size() && pos < code.size() && code[pos] != '.') {
        if (isSeparator(form[fi])) {
            // The separator comes from the code, not from the form, so a lemma can have a hyphen
            // where the form has a blank.
            lemma.push_back(code[pos]);
            ++fi;
            ++pos;
            continue;
        }
        size_t tokenEnd = fi;
        while (tokenEnd < form.size() && !isSeparator(form[tokenEnd])) {
            ++tokenEnd;
        }
        size_t cut = 0;
        if (!readNumber(code, pos, cut)) {
            return false;
        }
        if (cut > tokenEnd - fi) {
            say("Word suffix to remove is longer than the own word\n");
            return false;
        }
        lemma.insert(lemma.end(), form.begin() + static_cast<long>(fi),
                     form.begin() + static_cast<long>(tokenEnd - cut));
        if (!appendSuffix(code, pos, true, lemma)) {
            return false;
        }
        fi = tokenEnd;
    }
    // Reached with form "cat" and code "0-0.N": the only token is used up while the code still
    // stands at the hyphen.
    if (fi >= form.size() && pos < code.size() && code[pos] != '.') {
        say("Error: word and lemma are supposed to have the same number of tokens but lemma has more\n");
        return false;
    }
    // Also where an empty code list ends for a word that is not empty, and so does a list with a
    // trailing comma.
    if (pos >= code.size() && fi < form.size()) {
        say("Error: word and lemma are supposed to have the same number of tokens but word has more\n");
        return false;
    }
    return true;
}

}  // namespace

bin2_delaf_manager::bin2_delaf_manager(const std::string& path)
    : path(path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // Set as soon as the file opens, whatever it holds: isNull() tells a file that could not be
    // opened from one that merely yields no words.
    opened = true;
    struct stat info{};
    // Nine bytes are the least that hold the initial state's offset, kept in bytes 5 to 8.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 9) {
        bytes.resize(static_cast<size_t>(info.st_size));
        // A file cut short while it was read is what it holds now.
        const ssize_t got = FdIo::readUpTo(fd, bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    ::close(fd);
    // Leaves the base pointer null and the label set empty, which is why walk() and mayHold() test
    // the pointer before they index the labels.
    if (bytes.size() < 9) {
        bytes.clear();
        return;
    }
    automaton.base = bytes.data();
    automaton.size = bytes.size();
    const unsigned char* b = automaton.base;
    // Most significant byte first, unlike the variable-length integers: 00 00 01 02 is offset 258.
    automaton.initialState = (uint32_t(b[5]) << 24) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 8) | b[8];
    readStatesNearStart();
    collectLabels();
}

void bin2_delaf_manager::collectLabels()
{
    // Every state a walk can reach, each once, read as a walk reads it: up
    // to the first transition that cannot be read.
    labels.assign(0x10000, false);
    std::vector<bool> seen(automaton.size, false);
    // An explicit stack instead of recursion, so a long chain of states cannot exhaust the call
    // stack. The seen marks keep shared states and cycles from being read again.
    std::vector<uint32_t> pending = {automaton.initialState};
    while (!pending.empty()) {
        const uint32_t offset = pending.back();
        pending.pop_back();
        // The bounds test has to come first, because the marks have one entry per byte of the
        // file.
        if (offset >= automaton.size || seen[offset]) {
            continue;
        }
        seen[offset] = true;
        AutomatonReader reader(automaton.base, automaton.size, offset);
        uint32_t header = 0;
        if (!reader.readInt(header)) {
            continue;
        }
        // The header's low bit marks a final state and the rest is the number of transitions. A
        // damaged file can claim a huge number, but the loop ends at the first transition that
        // runs past the bytes.
        const uint32_t transitions = header >> 1;
        for (uint32_t t = 0; t < transitions; ++t) {
            uint32_t label = 0;
            uint32_t target = 0;
            // A walk that matches this label reads its outputs first.
            if (!reader.readInt(label) || !reader.readInt(target) || !readOutputs(reader, target, nullptr)) {
                break;
            }
            labels[label & 0xFFFF] = true;
            pending.push_back(target >> 1);
        }
    }
}

bin2_delaf_manager::~bin2_delaf_manager() = default;

// Decodes the state at `offset` into a table that walk() can search by halving. False only when
// the header cannot be read; an unreadable transition just ends the table early.
bool bin2_delaf_manager::readState(uint32_t offset, ReadState& state) const
{
    AutomatonReader reader(automaton.base, automaton.size, offset);
    if (!reader.readInt(state.header)) {
        return false;
    }
    // A scan stops at the first transition of the unit it looks for, or
    // fails at the first it cannot read: the table keeps what a scan can
    // reach, and a unit beyond it is not found either way.
    const uint32_t transitions = state.header >> 1;
    std::vector<Step> steps;
    for (uint32_t t = 0; t < transitions; ++t) {
        Step step;
        uint32_t label = 0;
        if (!reader.readInt(label) || !reader.readInt(step.target) || !readOutputs(reader, step.target, &step.outputs)) {
            break;
        }
        step.unit = static_cast<uint16_t>(label & 0xFFFF);
        steps.push_back(std::move(step));
    }
    // The sort must be stable: among transitions with the same unit, the first in the file stays
    // in front and is the one that unique() keeps.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.unit < b.unit; });
    steps.erase(std::unique(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.unit == b.unit; }),
                steps.end());
    state.steps = std::move(steps);
    return true;
}

void bin2_delaf_manager::readStatesNearStart()
{
    // The initial state and those one and two units from it, within a
    // bound that keeps opening quick on any file; each step links to its
    // target when that was read too.
    const size_t kMostStates = 4096;
    std::unordered_map<uint32_t, int32_t> indexOf;
    std::vector<uint32_t> level = {automaton.initialState};
    for (size_t depth = 0; depth < kDepthNearStart && !level.empty(); ++depth) {
        std::vector<uint32_t> next;
        for (uint32_t offset : level) {
            // States can be reached by several paths, so an offset already in the table is passed
            // over; past the bound the remaining targets are left to the byte scan.
            if (statesNearStart.size() >= kMostStates || indexOf.count(offset)) {
                continue;
            }
            ReadState state;
            if (!readState(offset, state)) {
                // Without a readable initial state the table stays empty, and walk() then fails
                // when it reads the same header from the bytes.
                if (offset == automaton.initialState) {
                    return;
                }
                continue;
            }
            for (const Step& step : state.steps) {
                next.push_back(step.target >> 1);
            }
            indexOf.emplace(offset, static_cast<int32_t>(statesNearStart.size()));
            statesNearStart.push_back(std::move(state));
        }
        level = std::move(next);
    }
    // Linked in a second pass because a target may be read after the state that points to it.
    // Indices are used, as the vector may move its elements while it grows.
    for (ReadState& state : statesNearStart) {
        for (Step& step : state.steps) {
            const auto found = indexOf.find(step.target >> 1);
            step.next = found == indexOf.end() ? -1 : found->second;
        }
    }
}

// Follows one transition per unit and gathers their outputs, first through the table and then in
// the bytes. True when the whole word is consumed and the last state is final. The outputs mean
// something only when it returns true; a failed walk can leave partial or earlier ones.
bool bin2_delaf_manager::walk(const Units& word, Units& outputs) const
{
    if (!automaton.base) {
        return false;
    }
    outputs.clear();
    // Turns down a word with an unused unit before any state is read.
    for (uint16_t unit : word) {
        if (!labels[unit]) {
            return false;
        }
    }
    AutomatonReader reader(automaton.base, automaton.size, automaton.initialState);
    // The state being read: one read at open, or one scanned in the bytes.
    const ReadState* known = statesNearStart.empty() ? nullptr : &statesNearStart.front();
    uint32_t header = 0;
    if (known) {
        header = known->header;
    } else if (!reader.readInt(header)) {
        return false;
    }
    for (uint16_t unit : word) {
        // Outputs gathered up to a final state are dropped when the word goes on beyond it. If the
        // state after "run" is final, the walk of "runs" keeps only the outputs met from the "s"
        // on.
        if (header & 1) {
            outputs.clear();
        }
        if (known) {
            const auto step = std::lower_bound(known->steps.begin(), known->steps.end(), unit,
                                               [](const Step& s, uint16_t u) { return s.unit < u; });
            if (step == known->steps.end() || step->unit != unit) {
                return false;
            }
            outputs.insert(outputs.end(), step->outputs.begin(), step->outputs.end());
            if (step->next >= 0) {
                known = &statesNearStart[static_cast<size_t>(step->next)];
                header = known->header;
                continue;
            }
            // From here on the walk stays in the bytes, even if a later target happens to be in
            // the table.
            known = nullptr;
            reader.seek(step->target >> 1);
            if (!reader.readInt(header)) {
                return false;
            }
            continue;
        }
        const uint32_t transitions = header >> 1;
        bool taken = false;
        for (uint32_t t = 0; t < transitions && !taken; ++t) {
            uint32_t label = 0;
            uint32_t target = 0;
            if (!reader.readInt(label) || !reader.readInt(target)) {
                return false;
            }
            const bool matches = (label & 0xFFFF) == unit;
            // The outputs of a transition that does not match are read too, only to get past them
            // to the next one.
            if (!readOutputs(reader, target, matches ? &outputs : nullptr)) {
                return false;
            }
            if (matches) {
                // Moves on only after the outputs were read, since the same reader serves both.
                reader.seek(target >> 1);
                if (!reader.readInt(header)) {
                    return false;
                }
                taken = true;
            }
        }
        if (!taken) {
            return false;
        }
    }
    return (header & 1) != 0;
}

// Decodes codes separated by commas, each a lemma code followed by a dot and a part of speech.
// Form "runs" with "1.V,.N" gives "run" and "runs". Equal lemmas are not merged, and one bad code
// discards the whole list.
bool bin2_delaf_manager::decodeCodeList(const Units& form, const Units& codes, std::vector<Units>& lemmas)
{
    lemmas.clear();
    size_t pos = 0;
    for (;;) {
        Units lemma;
        if (!decodeLemma(form, codes, pos, lemma)) {
            lemmas.clear();
            return false;
        }
        // A code that ends without a dot, such as "_4", is caught here.
        if (pos >= codes.size()) {
            say("Error: missing part-of-speech\n");
            lemmas.clear();
            return false;
        }
        lemmas.push_back(lemma);
        // The part of speech is skipped without being read; the next code starts after the comma.
        while (pos < codes.size() && codes[pos] != ',') {
            ++pos;
        }
        if (pos >= codes.size()) {
            return true;
        }
        ++pos;
    }
}

bool bin2_delaf_manager::utf8ToUtf16(const std::string& text, Units& units)
{
    // Written in place: never more units than bytes.
    units.resize(text.size());
    size_t count = 0;
    bool ok = true;
    // An error does not stop the loop, so every byte that cannot be converted prints its own line.
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            units[count++] = byte;
        } else if (byte >= 0xC0 && byte <= 0xDF && i + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[++i]);
            // Five bits from the lead and six from the next byte: C3 A9 gives (3 << 6) | 0x29 =
            // 0xE9.
            units[count++] = static_cast<uint16_t>(((byte & 0x1F) << 6) | (next & 0x3F));
        } else if (const size_t length = wholeHighCharacter(text, i)) {
            // A character no unit of the store holds (an emoji of a pasted
            // text): the word is absent, which is no encoding error.
            ok = false;
            i += length - 1;
        } else {
            say("Encoding error\n");
            ok = false;
        }
    }
    units.resize(count);
    return ok;
}

// Stops at the first unit it cannot convert and leaves the text before it in place, so the result
// counts only when it returns true.
bool bin2_delaf_manager::utf16ToUtf8(const Units& units, std::string& text)
{
    text.clear();
    for (uint16_t unit : units) {
        if (unit < 0x80) {
            text.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            say("Encoding error\n");
            return false;
        }
    }
    return true;
}

std::string bin2_delaf_manager::get(const std::string& key)
{
    // Reused between look-ups: most find nothing, and would spend more on
    // the buffers than on the walk.
    thread_local Units word;
    thread_local Units outputs;
    if (!utf8ToUtf16(key, word)) {
        return "";
    }
    if (!walk(word, outputs)) {
        return "";
    }
    std::vector<Units> lemmas;
    if (!decodeCodeList(word, outputs, lemmas)) {
        return "";
    }
    std::string result;
    for (size_t i = 0; i < lemmas.size(); ++i) {
        std::string lemma;
        // One lemma that cannot be converted makes the whole answer empty instead of leaving it
        // out.
        if (!utf16ToUtf8(lemmas[i], lemma)) {
            return "";
        }
        if (i > 0) {
            result += "||";
        }
        result += lemma;
    }
    return result;
}

// A quick test before get(): false means that the word cannot be found, true only that it was not
// ruled out. With no automaton loaded nothing is ruled out.
bool bin2_delaf_manager::mayHold(const std::string& key) const
{
    if (!automaton.base) {
        return true;
    }
    // Read as utf8ToUtf16 reads; a malformed key is left to get(), which
    // reports it.
    bool missing = false;
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(key[i]);
        uint16_t unit = 0;
        if (byte < 0x80) {
            unit = byte;
        } else if (byte >= 0xC0 && byte <= 0xDF && i + 1 < key.size()) {
            unit = static_cast<uint16_t>(((byte & 0x1F) << 6) | (static_cast<unsigned char>(key[++i]) & 0x3F));
        } else if (const size_t length = wholeHighCharacter(key, i)) {
            // No transition carries a character that high.
            missing = true;
            i += length - 1;
            continue;
        } else {
            return true;
        }
        // Remembered instead of returned at once: malformed bytes later in the key must still lead
        // to true, so that get() gets to print its message.
        missing = missing || !labels[unit];
    }
    return !missing;
}

// The buffer comes from malloc, so the caller must release it with free. An empty text still asks
// for one byte, because malloc(0) may return null, which here stands for failed allocation; the
// size is 0 in both cases.
char* bin2_delaf_manager::getRaw(const std::string& key, int& size)
{
    const std::string text = get(key);
    char* buffer = static_cast<char*>(std::malloc(text.empty() ? 1 : text.size()));
    size = 0;
    if (buffer) {
        std::memcpy(buffer, text.data(), text.size());
        size = static_cast<int>(text.size());
    }
    return buffer;
}

std::string bin2_delaf_manager::getPath() const
{
    return path;
}

// Gives null, not a second store, so a caller must test the result before using it.
ISearch* bin2_delaf_manager::clone() const
{
    return nullptr;
}

bool bin2_delaf_manager::isNull() const
{
    return !opened;
}

// The key is ignored; look-ups read the bytes as they were loaded.
void bin2_delaf_manager::setKey(std::string)
{
}
