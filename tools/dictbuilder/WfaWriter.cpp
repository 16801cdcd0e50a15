/*
 * Collects lemma codes per word form and serialises them as a minimised automaton. add() validates
 * and converts to UTF-16 and appends to an ordered map; construct() turns that map into a trie,
 * merges equal states from the leaves upwards and writes each distinct state once. build(),
 * stateCount() and write() all run construct() afresh, so forms may be added between calls.
 * codeFor() is independent of the collected forms and produces strings suitable for add().
 */
#include "WfaWriter.h"
#include "AtomicFile.h"

#include <utf8.h>

#include <stdexcept>
#include <tuple>

namespace {

// A trie state before merging. Children are held by index because the node vector moves its
// elements as it grows. The map keeps labels in ascending order, which gives equal nodes equal
// transition lists.
struct TrieNode
{
    bool final = false;
    std::u16string codes;                    // outputs of the edge into this node
    std::map<char16_t, size_t> children;     // label -> node index
};

// What makes two states interchangeable: the same finality and the same labels, outputs and
// targets. Targets are canonical state numbers, so comparing one level is enough to compare
// everything below it.
struct Signature
{
    bool final;
    std::vector<std::tuple<char16_t, std::u16string, size_t>> transitions;

    bool operator<(const Signature& other) const
    {
        return std::tie(final, transitions) < std::tie(other.final, other.transitions);
    }
};

void appendUtf8(std::string& out, uint32_t cp)
{
    // The unchecked append does not validate; codeFor() passes code points from text that
    // utf8ToUtf16() has accepted.
    utf8::unchecked::append(cp, std::back_inserter(out));
}

void appendInt(std::string& out, uint32_t value)
{
    out += WfaWriter::encodeInt(value);
}

}  // namespace

std::string WfaWriter::encodeInt(uint32_t value)
{
    std::string out;
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
        return out;
    }
    // The lead byte holds the low five bits, and its top bits tell how many bytes follow with the
    // rest, lowest first. 300 splits into 12 and 9, giving 8C 09. One extra byte reaches up to
    // 8191; four cover the remaining 27 bits of any 32-bit value.
    const uint32_t high = value >> 5;
    size_t extra = high < (1u << 8) ? 1 : high < (1u << 16) ? 2 : high < (1u << 24) ? 3 : 4;
    static const unsigned char leads[] = {0, 0x80, 0xA0, 0xC0, 0xE0};
    out.push_back(static_cast<char>(leads[extra] | (value & 0x1F)));
    for (size_t i = 0; i < extra; ++i) {
        out.push_back(static_cast<char>((high >> (8 * i)) & 0xFF));
    }
    return out;
}

bool WfaWriter::utf8ToUtf16(const std::string& text, std::u16string& units)
{
    units.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t length = 0;
        if (lead < 0x80) {
            cp = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            length = 4;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end fails
        // without reading past the text.
        if (i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), values
        // past U+10FFFF and encoded surrogates.
        if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return true;
}

bool WfaWriter::add(const std::string& form, const std::string& code, std::string& error)
{
    std::u16string f;
    std::u16string c;
    if (form.empty() || code.empty()) {
        error = "empty form or code";
        return false;
    }
    // In the file a 0 ends a list of outputs, so a NUL inside a code would cut the list short.
    if (form.find('\0') != std::string::npos || code.find('\0') != std::string::npos) {
        error = "NUL in form or code";
        return false;
    }
    // Both strings are converted before the map is touched, so a refused call changes nothing.
    if (!utf8ToUtf16(form, f) || !utf8ToUtf16(code, c)) {
        error = "invalid UTF-8 in form or code";
        return false;
    }
    // Creates an empty list for a new form. Codes are non-empty, so an empty list means that this
    // is the first: ".N" then "_1.V" gives ".N,_1.V".
    std::u16string& list = codeLists[f];
    if (!list.empty()) {
        list.push_back(u',');
    }
    list += c;
    return true;
}

std::string WfaWriter::codeFor(const std::string& form, const std::string& lemma, const std::string& grammar)
{
    // The comma separates the codes of one form, so a grammar holding one would look like two
    // codes.
    if (grammar.empty() || grammar.find(',') != std::string::npos) {
        throw std::invalid_argument("grammatical code must be non-empty and hold no ','");
    }
    std::u16string f;
    std::u16string l;
    if (!utf8ToUtf16(form, f) || !utf8ToUtf16(lemma, l)) {
        throw std::invalid_argument("invalid UTF-8");
    }
    if (f == l) {
        return "." + grammar;
    }
    size_t common = 0;
    while (common < f.size() && common < l.size() && f[common] == l[common]) {
        ++common;
    }
    // Two different characters can share their high surrogate; stepping back one unit makes the
    // cut and the suffix cover the whole character.
    if (common > 0 && f[common - 1] >= 0xD800 && f[common - 1] <= 0xDBFF) {
        --common;  // never split a surrogate pair
    }
    // The suffix is the lemma's tail; '.', '\' and a leading digit are escaped.
    std::string suffix;
    for (size_t i = common; i < l.size(); ++i) {
        uint32_t cp = l[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < l.size()) {
            // Joins the pair into one code point, because the suffix is written as UTF-8, where
            // surrogates are not allowed.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (l[++i] - 0xDC00);
        }
        // A digit right after the count would read as part of it.
        if (cp == '.' || cp == '\\' || (i == common && cp >= '0' && cp <= '9')) {
            // For form "ab" and lemma "a2" the result starts with "_1\2"; without the backslash it
            // would read as a cut of 12.
            suffix.push_back('\\');
        }
        appendUtf8(suffix, cp);
    }
    // The count is in UTF-16 units, not bytes. "mice" with lemma "mouse" shares one unit, so it
    // gives "_3ouse." and the grammar.
    return "_" + std::to_string(f.size() - common) + suffix + "." + grammar;
}

WfaWriter::Built WfaWriter::construct() const
{
    // Node 0 is the root and exists even when no form was added; the result is then a single state
    // without transitions.
    std::vector<TrieNode> nodes(1);
    for (const auto& entry : codeLists) {
        size_t current = 0;
        for (char16_t unit : entry.first) {
            auto it = nodes[current].children.find(unit);
            if (it == nodes[current].children.end()) {
                nodes.push_back(TrieNode());
                const size_t created = nodes.size() - 1;
                nodes[current].children[unit] = created;
                current = created;
            } else {
                current = it->second;
            }
        }
        nodes[current].final = true;
        // Kept on the form's last node here, then read by its parent when the edge is written.
        nodes[current].codes = entry.second;
    }

    // Post-order: every node's children get their canonical state first.
    std::vector<size_t> canonical(nodes.size(), 0);
    std::map<Signature, size_t> registry;
    std::vector<size_t> offsets;   // by canonical state
    std::string body;
    // Offsets count from the start of the file: the five-byte tag and the four-byte offset put the
    // first state at 9.
    const size_t headerSize = 9;

    // An explicit stack, so that a very long form cannot exhaust the call stack. Each node is
    // pushed twice: once to queue its children, and again, flagged true, to be written after them.
    std::vector<std::pair<size_t, bool>> stack{{0, false}};
    while (!stack.empty()) {
        auto [index, expanded] = stack.back();
        stack.pop_back();
        if (!expanded) {
            stack.push_back({index, true});
            for (const auto& child : nodes[index].children) {
                stack.push_back({child.second, false});
            }
            continue;
        }
        Signature signature{nodes[index].final, {}};
        for (const auto& child : nodes[index].children) {
            // The codes go with the edge, not with the target. Final nodes without children
            // therefore all merge into one state, however much their codes differ.
            signature.transitions.emplace_back(child.first, nodes[child.second].codes, canonical[child.second]);
        }
        auto found = registry.find(signature);
        if (found != registry.end()) {
            // An equal state has been written already; parents will point to it and this node adds
            // no bytes.
            canonical[index] = found->second;
            continue;
        }
        const size_t state = offsets.size();
        offsets.push_back(headerSize + body.size());
        // Offsets are written shifted left by one to make room for the outputs flag, so they must
        // fit in 31 bits.
        if (offsets.back() > 0x7FFFFFFF) {
            throw std::length_error("automaton too large");
        }
        registry.emplace(signature, state);
        canonical[index] = state;

        // Three transitions out of a final state give 3 * 2 + 1 = 7.
        appendInt(body, static_cast<uint32_t>(signature.transitions.size() << 1 | (signature.final ? 1 : 0)));
        for (const auto& transition : signature.transitions) {
            const std::u16string& outputs = std::get<1>(transition);
            appendInt(body, std::get<0>(transition));
            // The target's offset is known because children are written first. Offset 9 becomes 19
            // with outputs and 18 without.
            appendInt(body, static_cast<uint32_t>(offsets[std::get<2>(transition)] << 1 | (outputs.empty() ? 0 : 1)));
            if (!outputs.empty()) {
                for (char16_t unit : outputs) {
                    appendInt(body, unit);
                }
                appendInt(body, 0);
            }
        }
    }

    // The root is handled last, so the header can be put together only after the body is complete.
    const uint32_t initial = static_cast<uint32_t>(offsets[canonical[0]]);
    std::string bytes = "ZWFA1";
    // Each cast keeps the low eight bits, most significant byte first: 9 is written as 00 00 00
    // 09.
    bytes.push_back(static_cast<char>(initial >> 24));
    bytes.push_back(static_cast<char>(initial >> 16));
    bytes.push_back(static_cast<char>(initial >> 8));
    bytes.push_back(static_cast<char>(initial));
    bytes += body;
    return Built{bytes, offsets.size()};
}

std::string WfaWriter::build() const
{
    return construct().bytes;
}

size_t WfaWriter::stateCount() const
{
    // Costs as much as a full build, and throws as build() does when the automaton is too large.
    return construct().states;
}

bool WfaWriter::write(const std::string& path, std::string& error) const
{
    std::string bytes;
    // construct() reports an oversized automaton by throwing; callers of write() get it as false
    // and a message, before the file at `path` is touched.
    try {
        bytes = build();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}
