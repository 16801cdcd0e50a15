#pragma once

#include "ISearch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The stems store of a language: a .wfa automaton over UTF-16 units whose
// outputs spell each form's compressed lemma codes. The file is read into
// memory when the store opens (a mapped file overwritten or truncated under
// the engine would end it with SIGBUS), and every read of it is
// bounds-checked, so a truncated or damaged file answers "not found".
class bin2_delaf_manager : public ISearch
{
public:
    explicit bin2_delaf_manager(const std::string& path);
    ~bin2_delaf_manager() override;

    bin2_delaf_manager(const bin2_delaf_manager&) = delete;
    bin2_delaf_manager& operator=(const bin2_delaf_manager&) = delete;

    // The text of get() in a buffer of exactly its length (no NUL).
    char* getRaw(const std::string& key, int& size) override;
    // The word's lemmas in UTF-8 joined with "||"; "" when not found.
    std::string get(const std::string& key) override;
    // False for a word holding a unit that no transition carries.
    bool mayHold(const std::string& key) const override;
    std::string getPath() const override;
    ISearch* clone() const override;
    bool isNull() const override;
    void setKey(std::string key) override;

    typedef std::vector<uint16_t> Units;

    // Conversions limited to code points below U+0800. utf8ToUtf16 is false
    // for a word holding a character from U+0800 up (no word of the store
    // holds one), and for malformed bytes, each said by an "Encoding error"
    // line; utf16ToUtf8 says that line for a unit from U+0800 up.
    static bool utf8ToUtf16(const std::string& text, Units& units);
    static bool utf16ToUtf8(const Units& units, std::string& text);

    // Rebuilds the lemmas of `form` from its code list; false when any code
    // fails (its message is printed).
    static bool decodeCodeList(const Units& form, const Units& codes, std::vector<Units>& lemmas);

private:
    struct Automaton
    {
        const unsigned char* base = nullptr;
        size_t size = 0;
        uint32_t initialState = 0;
    };

    // A state near the start, read once: every look-up passes the first
    // few, and they hold the most transitions.
    struct Step
    {
        uint16_t unit = 0;
        uint32_t target = 0;
        // The target among the states read at open, or -1.
        int32_t next = -1;
        Units outputs;
    };
    struct ReadState
    {
        uint32_t header = 0;
        // Its transitions up to the first that cannot be read, by unit (the
        // first of each unit, as a scan takes it).
        std::vector<Step> steps;
    };

    void readStatesNearStart();
    void collectLabels();
    bool readState(uint32_t offset, ReadState& state) const;
    bool walk(const Units& word, Units& outputs) const;

    std::string path;
    bool opened = false;
    std::vector<unsigned char> bytes;
    Automaton automaton;
    // The initial state first (when readable); a state missing here is
    // scanned in the bytes.
    std::vector<ReadState> statesNearStart;
    // Every unit that a reachable transition is labelled with: a word
    // holding any other unit cannot be walked (most combinations of words
    // hold a blank, which the automata seldom have).
    std::vector<bool> labels;
};
