#pragma once

class QString;

// How long one transformation may run: result pages take milliseconds, while
// a style sheet whose templates multiply would hold the window for hours.
constexpr int defaultXslTimeLimitMsecs = 5000;

// Transforms result XML with an XSL style sheet, both given as text, into
// the page text. Everything happens in memory: the style sheet and the
// document can reach no file and no network address (document(), imports,
// includes and external entities get nothing) and cannot write files.
//
// Answers true with the output on success. On any failure (a text that does
// not parse, a style sheet that is no XSLT, a failing transformation, a text
// above maxInputChars, a transformation still running after `timeLimitMsecs`)
// it answers false, leaves `output` empty and puts the reason in `why` when
// given.
bool transformXslt(const QString& source, const QString& xsl, QString& output, QString* why = nullptr,
                   int timeLimitMsecs = defaultXslTimeLimitMsecs);

// Texts longer than this many characters are refused before parsing.
constexpr int maxXslInputChars = 16 * 1024 * 1024;
