#include "preProcess.h"

#include "CompoundNounSpecification.h"
#include "EngineLogger.h"
#include "StringUtils.h"
#include "WordAtBeginningOfSentenceSpecification.h"

#include <re2/re2.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
const char kFunction[] = "preProcess";
const std::string kMarker = "<w>";

// A lone "/" or "-" normally moves to the word in front of it once; a run
// of such marks nests one call per mark. Past this depth the mark is kept
// as the word, so that a hostile context cannot exhaust the stack.
const int kMaxRetargetDepth = 16;

// Patterns applied to every piece and token, compiled once.
struct Patterns
{
    re2::RE2 lineFeedReturn{"\n\r"};
    re2::RE2 returnLineFeed{"\r\n"};
    re2::RE2 angle{"([<>])"};
    re2::RE2 blankApostrophe{" '"};
    re2::RE2 enclosedInApostrophes{"^'(.*)' ?$"};
    re2::RE2 slash{"([/])"};
    re2::RE2 markerSlashNumber{"(<w>)\\s*/\\s*([0-9]+)"};
    re2::RE2 numberSlashMarker{"([0-9]+)\\s*/\\s*(<w>)"};
    re2::RE2 numberSlashNumber{"([0-9]+)\\s*/\\s*([0-9]+)"};
};

const Patterns& patterns()
{
    static const Patterns compiled;
    return compiled;
}

using Row = std::pair<const char*, const char*>;

// Applied in this order; each replaces every occurrence.
const Row kMarkTable[] = {
    {"!", " ! "},   {"\"", " \" "}, {"#", " # "},   {"$", " $ "},
    {"%", " % "},   {"&", " & "},   {"(", " ( "},   {")", " ) "},
    {"*", " * "},   {"+", " + "},   {".", " . "},   {":", " : "},
    {";", " ; "},   {",", " , "},   {"\u00BF", " \u00BF "}, {"?", " ? "},
    {"@", " @ "},   {"[", " [ "},   {"]", " ] "},   {"`", " ` "},
    {"{", " { "},   {"}", " } "},   {"|", " | "},   {"~", " ~ "},
    {"=", " = "},   {"\u00AB", " \u00AB "}, {"\u00BB", " \u00BB "},
    {"\t", " "},    {"\f", " "},    {"\v", " "},    {"\u00A0", " "},
    {"\u00AD", " "}, {"\\", " \\ "},
};

// Texts of one byte that stay as they are.
const char kSingleMarks[] = ".,!$%&/():;\t[]\" {}|~<=>";

// Applied to the whole context in this order.
const Row kNumberJoins[] = {
    {"(<w>)\\s*/\\s*([0-9]+)", "\\1/\\2"},
    {"([0-9]+)\\s*/\\s*(<w>)", "\\1/\\2"},
    {"([0-9]+)\\s*/\\s*([0-9]+)", "\\1/\\2"},
    {"(<w>)\\s*([\\\\])\\s*([0-9]+)", "\\1\\2\\3"},
    {"([0-9]+)\\s*([\\\\])\\s*(<w>)", "\\1\\2\\3"},
    {"([0-9]+)\\s*([\\\\])\\s*([0-9]+)", "\\1\\2\\3"},
    {"(<w>)\\s*-\\s*([0-9]+)", "\\1-\\2"},
    {"([0-9]+)\\s*-\\s*(<w>)", "\\1-\\2"},
    {"([0-9]+)\\s*-\\s*([0-9]+)", "\\1-\\2"},
    {"[ ]+", " "},
};

// Sets apart apostrophes that open or close a quotation; one between two
// non-blank characters (l'<w>, <w>'s) stays.
const Row kApostropheRows[] = {
    {"\\s'(\\w|\\W+)", " ' \\1"},
    {"^'(\\w+)", "' \\1"},
    {"\\s'<w>", " ' <w>"},
    {"^'<w>", "' <w>"},
    {"(\\w|\\W+)'\\s", "\\1 ' "},
    {"(\\w|\\W+)'$", "\\1 '"},
    {"<w>'\\s", "<w> ' "},
    {"<w>'$", "<w> '"},
};

// The mark table by first byte, for separating marks in one pass.
struct MarkReplacements
{
    const char* oneByte[256] = {};
    const char* afterC2[256] = {};
};

const MarkReplacements& markReplacements()
{
    static const MarkReplacements table = [] {
        MarkReplacements made;
        for (const Row& row : kMarkTable) {
            const unsigned char first = static_cast<unsigned char>(row.first[0]);
            if (std::strlen(row.first) == 1)
                made.oneByte[first] = row.second;
            else if (std::strlen(row.first) == 2 && first == 0xC2)
                made.afterC2[static_cast<unsigned char>(row.first[1])] = row.second;
            else
                throw std::logic_error("a mark of another form");
        }
        return made;
    }();
    return table;
}

const std::string& frameLine()
{
    static const std::string line(51, '=');
    return line;
}

std::string pieceAt(const std::vector<std::string>& pieces, std::size_t index)
{
    return index < pieces.size() ? pieces[index] : std::string();
}
} // namespace

preProcess::preProcess(IDictionary* stopWords)
    : sentenceStart(new WordAtBeginningOfSentenceSpecification(new CompoundNounSpecification(stopWords), true))
{
}

preProcess::~preProcess() = default;

std::string preProcess::process(std::string context, std::string word)
{
    const Parts parts = processAt(context, std::move(word), 0);
    return joinWordAndContext(parts.first, parts.second);
}

std::pair<std::string, std::string> preProcess::processParts(std::string context, std::string word)
{
    return processAt(context, std::move(word), 0);
}

preProcess::Parts preProcess::processAt(const std::string& context, std::string word, int depth)
{
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "%s", frameLine().c_str());
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "BEGINNING SPECIFICATION FOR WORDATBEGINNINGOFSENTENCE");
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "%s", frameLine().c_str());
    const bool lowerCase = sentenceStart->appliesTo(word, context);
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "Does apply to the specification?[%s]",
               lowerCase ? "true. Word should be lowercased" : "false. Word should remain with the same case");
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "%s", frameLine().c_str());
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "END OF SPECIFICATION FOR WORDATBEGINNINGOFSENTENCE");
    logMessage(getLogger(), OVX_LOG_INFO, kFunction, "%s", frameLine().c_str());
    if (lowerCase)
        word = StringUtils::toLowerCase(word);

    std::string w = normalizePiece(word, true);

    // Only the first marker counts; without one the whole context lies in
    // front of the word.
    const std::vector<std::string> sides = StringUtils::split(context, kMarker, true);
    std::string before = normalizePiece(pieceAt(sides, 0), false);
    std::string after = normalizePiece(pieceAt(sides, 1), false);

    // Of a word in several parts the first is searched, the others follow it.
    const std::vector<std::string> wordParts = StringUtils::split(w, " ");
    if (wordParts.size() >= 2) {
        w = wordParts[0];
        std::string rest;
        for (std::size_t i = 1; i < wordParts.size(); ++i)
            rest += wordParts[i] + " ";
        after = rest + " " + after;
    }

    splitApostrophes(w, before, after);

    if (w == "/" || w == "-")
        return retargetSlashOrDash(w, context, before, after, depth);
    return finish(w, before, after);
}

preProcess::Parts preProcess::retargetSlashOrDash(const std::string& word, const std::string& context,
                                                  const std::string& before, const std::string& after,
                                                  int depth)
{
    if (StringUtils::trim(before).empty() || StringUtils::trim(after).empty()) {
        // The context is handed on as it came, so that the mark can still be
        // combined with its one neighbour. That needs a marked place and no
        // "||" (which would cut the context short when the result is split);
        // otherwise the mark is searched in the normalised context.
        const bool usable = StringUtils::contains(context, kMarker) && !StringUtils::contains(context, "||");
        if (context.empty() || usable)
            return Parts(word, context);
        return finish(word, before, after);
    }
    if (depth >= kMaxRetargetDepth)
        return finish(word, before, after);

    std::vector<std::string> beforeTokens = StringUtils::split(before, " ");
    const std::vector<std::string> afterTokens = StringUtils::split(after, " ");
    const std::string newWord = beforeTokens.back();
    beforeTokens.back() = kMarker;
    const std::string newContext = StringUtils::join(beforeTokens, " ") + word + StringUtils::join(afterTokens, " ");
    return processAt(newContext, newWord, depth + 1);
}

preProcess::Parts preProcess::finish(const std::string& word, std::string before, std::string after)
{
    before = separateMarks(before);
    after = separateMarks(after);

    std::string c = StringUtils::trim(before) + " <w> " + StringUtils::trim(after);
    // Elision and joining marks stay glued to the word's place: the first
    // of each pair loses its blank, in place.
    const auto glue = [&c](const char* spaced, const char* glued) {
        const std::size_t at = c.find(spaced);
        if (at != std::string::npos)
            c.replace(at, std::strlen(spaced), glued);
    };
    glue("' <w>", "'<w>");
    glue("<w> '", "<w>'");
    separateApostrophes(c);
    glue("- <w>", "-<w>");
    glue("<w> -", "<w>-");
    glue("/ <w>", "/<w>");
    glue("<w> /", "<w>/");
    glue("\u00B7 <w>", "\u00B7<w>");
    c = joinNumbers(StringUtils::trim(c));
    return Parts(word, c);
}

std::string preProcess::normalizePiece(std::string text, bool isWord)
{
    // A pattern runs only on a text holding the characters it needs: most
    // pieces hold none of them.
    const Patterns& p = patterns();
    if (text.find('\n') != std::string::npos)
        text = StringUtils::regexReplaceAllCompiled(text, " ", p.lineFeedReturn);
    if (text.find('\r') != std::string::npos)
        text = StringUtils::regexReplaceAllCompiled(text, " ", p.returnLineFeed);
    if (isWord)
        text = StringUtils::normalizeQuotes(text);
    if (text.find_first_of("<>") != std::string::npos)
        text = StringUtils::regexReplaceAllCompiled(text, " \\1 ", p.angle);
    if (isWord) {
        text = separateMarks(text);
        if (text.find('\'') != std::string::npos)
            text = StringUtils::regexReplaceAllCompiled(text, "'", p.blankApostrophe);
    }
    if (!text.empty() && text[0] == '\'')
        text = StringUtils::regexReplaceAllCompiled(text, "\\1", p.enclosedInApostrophes);
    return StringUtils::trim(text);
}

std::string preProcess::separateMarks(const std::string& text)
{
    if (isSingleMark(text))
        return text;
    // One pass does what the table's rows do one after another: each mark is
    // one character (one byte, or two from 0xC2 on) and no replacement holds
    // another row's mark or can join bytes into one.
    const MarkReplacements& marks = markReplacements();
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (const char* replacement = marks.oneByte[byte]) {
            out += replacement;
        } else if (byte == 0xC2 && i + 1 < text.size()
                   && marks.afterC2[static_cast<unsigned char>(text[i + 1])]) {
            out += marks.afterC2[static_cast<unsigned char>(text[i + 1])];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool preProcess::isSingleMark(const std::string& text)
{
    // The terminating NUL of the set is not a mark.
    return text.size() == 1 && text[0] != '\0' && std::strchr(kSingleMarks, text[0]) != nullptr;
}

void preProcess::splitApostrophes(std::string& word, std::string& before, std::string& after)
{
    const std::vector<std::string> pieces = StringUtils::split(word, "'", true);
    if (pieces.size() < 2)
        return;
    std::size_t longest = 0;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i].size() > pieces[longest].size())
            longest = i;
    for (std::size_t i = 0; i < longest; ++i)
        before += " " + pieces[i] + "'";
    std::string behind;
    for (std::size_t i = longest + 1; i < pieces.size(); ++i)
        behind += " '" + pieces[i] + " ";
    after = behind + after;
    word = pieces[longest];
}

void preProcess::separateApostrophes(std::string& text)
{
    // Every row matches an apostrophe at either end of the text or beside a
    // blank; without one none matches, nor can a row make one for the
    // next. An apostrophe inside a word (don't, l'eau) is the common case.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    bool exposed = false;
    for (std::size_t at = text.find('\''); at != std::string::npos && !exposed; at = text.find('\'', at + 1)) {
        exposed = at == 0 || at + 1 == text.size() || blank(text[at - 1]) || blank(text[at + 1]);
    }
    if (!exposed)
        return;
    for (const Row& row : kApostropheRows)
        text = StringUtils::regexReplaceAll(text, row.second, row.first);
}

std::string preProcess::joinNumbers(const std::string& text)
{
    const Patterns& p = patterns();
    std::string joined;
    if (text.find('/') == std::string::npos) {
        // No token holds a slash: the text split at blanks and joined again
        // (each piece followed by one blank), in one pass.
        joined.reserve(text.size() + 1);
        std::size_t pos = 0;
        for (std::size_t found; (found = text.find(' ', pos)) != std::string::npos; pos = found + 1) {
            if (found > pos) {
                joined.append(text, pos, found - pos);
                joined += ' ';
            }
        }
        if (pos < text.size()) {
            joined.append(text, pos, std::string::npos);
            joined += ' ';
        }
        // A text of blanks alone is one piece.
        if (joined.empty() && !text.empty())
            joined = text + " ";
    } else {
        std::vector<std::string> tokens = StringUtils::split(text, " ");
        for (std::string& token : tokens) {
            // The four patterns match a slash.
            if (token.find('/') == std::string::npos)
                continue;
            token = StringUtils::regexReplaceAllCompiled(token, " \\1 ", p.slash);
            token = StringUtils::regexReplaceAllCompiled(token, "\\1/\\2", p.markerSlashNumber);
            token = StringUtils::regexReplaceAllCompiled(token, "\\1/\\2", p.numberSlashMarker);
            token = StringUtils::regexReplaceAllCompiled(token, "\\1/\\2", p.numberSlashNumber);
        }
        joined = StringUtils::join(tokens, " ");
    }
    // All rows but the last match a digit; the last makes each run of blanks
    // one blank.
    const std::size_t lastRow = sizeof kNumberJoins / sizeof kNumberJoins[0] - 1;
    if (joined.find_first_of("0123456789") != std::string::npos) {
        for (std::size_t i = 0; i < lastRow; ++i) {
            // Rows come in threes by the mark they join across ("/", "\\",
            // "-"); a row only takes blanks away, so a mark missing now
            // stays missing.
            const char mark = i < 3 ? '/' : i < 6 ? '\\' : '-';
            if (joined.find(mark) != std::string::npos)
                joined = StringUtils::regexReplaceAll(joined, kNumberJoins[i].second, kNumberJoins[i].first);
        }
    }
    std::string single;
    single.reserve(joined.size());
    for (char c : joined) {
        if (c != ' ' || single.empty() || single.back() != ' ')
            single += c;
    }
    return StringUtils::trim(single);
}

std::string preProcess::joinWordAndContext(const std::string& word, const std::string& context)
{
    return word + "||" + context;
}
