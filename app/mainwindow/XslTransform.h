#pragma once

#include <atomic>

class QString;

// How long one transformation may run: result pages take milliseconds, while
// a style sheet whose templates multiply would hold the window for hours.
constexpr int defaultXslTimeLimitMsecs = 5000;

// What one transformation may build. Result pages are a few hundred KB with
// some thousands of elements; these leave a wide margin and still keep a
// style sheet that doubles its values from taking the machine's memory.
struct XslLimits {
    int timeMsecs = defaultXslTimeLimitMsecs;
    // Bytes of the strings its expressions make or copy, all told.
    int stringBytes = 64 * 1024 * 1024;
    // Nodes, and bytes of their text, of every tree it builds (the page and
    // the trees held by variables), all told.
    int treeNodes = 1000 * 1000;
    int treeBytes = 64 * 1024 * 1024;
    // What the style sheet may give its compiler, which spends some hundred
    // bytes and tens of microseconds on every element and on every step,
    // predicate and alternative of a pattern, expression or value template,
    // and cannot be stopped halfway: the sheet is measured before it is
    // compiled. A result sheet has a few dozen elements and some 1 KB of
    // attribute values, none over a hundred characters; at these limits a
    // compile takes well under a second and some tens of megabytes.
    int sheetElements = 10000;
    // Characters of one attribute value, and of all of them, entities
    // expanded.
    int sheetAttributeChars = 4096;
    int sheetTotalAttributeChars = 64 * 1024;
};

// Transforms result XML with an XSL style sheet, both given as text, into
// the page text. Everything happens in memory: the style sheet and the
// document can reach no file and no network address (document(), imports,
// includes and external entities get nothing) and cannot write files.
//
// Answers true with the output on success. On any failure (a text that does
// not parse, a style sheet that is no XSLT or beyond its limits, a failing
// transformation, a text above maxInputChars, a compile and transformation
// still running after their time or building more than its limits allow,
// or `cancelled` turning true) it answers false, leaves `output` empty and
// puts the reason in `why` when given. Transformations may run on any
// thread once prepareXsltTransforms() has been called on the main thread.
// A style sheet is compiled once for every page and thread that uses it
// (see XslSheetCache).
bool transformXslt(const QString& source, const QString& xsl, QString& output, QString* why,
                   const XslLimits& limits, const std::atomic_bool* cancelled = nullptr);
bool transformXslt(const QString& source, const QString& xsl, QString& output, QString* why = nullptr,
                   int timeLimitMsecs = defaultXslTimeLimitMsecs);

// Readies the libraries once; further calls do nothing.
void prepareXsltTransforms();

// Texts longer than this many characters are refused before parsing.
constexpr int maxXslInputChars = 16 * 1024 * 1024;
