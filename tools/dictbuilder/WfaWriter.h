#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Builds the stemming automaton (.wfa) from word forms and their lemma codes.
// The automaton is the trie of the forms minimised by state signature; each
// form's code list (its codes joined with ',') sits as outputs on the edge
// into its final state.
//
// File layout: 5 bytes "ZWFA1", the initial state's offset as 4 bytes most
// significant first, then the states, each after the states it leads to.
// A state is the integer (transitions << 1 | final), then per transition the
// label, (target offset << 1 | has outputs), and when it has outputs the
// output units and a 0. Integers use the engine's variable-length encoding.
class WfaWriter
{
public:
    // Adds one code for a form; a form given several times collects its codes
    // in call order. Both are UTF-8; false (with the reason in `error`) for an
    // empty form, an empty code, a NUL or invalid UTF-8.
    bool add(const std::string& form, const std::string& code, std::string& error);

    // The code that rebuilds `lemma` from `form`: "." + grammar when they are
    // equal, else "_" + units to cut + suffix + "." + grammar. The grammar
    // must be non-empty and hold no ','.
    static std::string codeFor(const std::string& form, const std::string& lemma, const std::string& grammar);

    // The file's bytes.
    std::string build() const;
    // Writes build() to `path` through a temporary file.
    bool write(const std::string& path, std::string& error) const;

    // Number of states of the minimised automaton.
    size_t stateCount() const;

    // The engine's variable-length integer encoding.
    static std::string encodeInt(uint32_t value);

    static bool utf8ToUtf16(const std::string& text, std::u16string& units);

private:
    struct Built
    {
        std::string bytes;
        size_t states = 0;
    };
    Built construct() const;

    std::map<std::u16string, std::u16string> codeLists;
};
