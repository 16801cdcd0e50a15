#pragma once

#include <string>

// The word under a screen point, read through the accessibility bus
// (AT-SPI) from the text of the widget there. Works for the toolkits that
// expose their texts (Qt 5 text edits and line edits, GTK 3 labels and text
// views); a widget without an accessible text gives no word.
//
// Call from one thread only: the accessibility client library keeps its own
// state. The first call connects to the bus.
namespace TextCapture {

struct Options
{
    // Time limit of every call into a target program: a frozen program
    // costs at most a few of these.
    int callTimeoutMsecs = 250;
    // Characters of the text kept on each side of the word.
    int contextChars = 50;
    // The process that owns the top-level window under the point, when the
    // caller knows it: preferred where windows overlap (the bus has no
    // stacking order). 0 when unknown.
    unsigned long preferredPid = 0;
    // Also hand back the widget's whole text and the word's place in it.
    bool wholeText = false;
};

struct Result
{
    bool found = false;
    std::string word;      // UTF-8, without surrounding blanks or punctuation
    std::string context;   // the text around the word, "<w>" in its place
    // No word, and the search took a whole call's time limit: a program
    // did not answer in time (a busy machine, a frozen program), so asking
    // again may find a word.
    bool timedOut = false;
    // With Options::wholeText: the widget's whole text (UTF-8) and the
    // word's character range [wordStart, wordEnd) in it.
    std::string text;
    long wordStart = -1;
    long wordEnd = -1;
};

Result wordAtPoint(int x, int y, const Options& options = Options());

// Connects to the accessibility bus (starting it when the desktop has not)
// ahead of the first capture, so that programs have registered by then.
// False when there is no bus; the process then never tries again (the
// accessibility library cannot), and every capture finds no word.
bool connect(const Options& options = Options());

// Builds the context from a text and the word's character range
// [start, end) in it: up to `chars` characters each side, "<w>" for the word,
// line breaks and tabs as blanks, outer blanks trimmed. Texts are UTF-8;
// ranges count characters.
std::string contextAround(const std::string& text, long start, long end, int chars);

// Narrows the character range [start, end) of `text` so that it neither
// starts nor ends with a blank or a punctuation mark; false when nothing is
// left.
bool trimWordRange(const std::string& text, long& start, long& end);

} // namespace TextCapture
