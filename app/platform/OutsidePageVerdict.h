#pragma once

class QByteArray;
class QString;

// The verdict on pages from outside, written where the program can no
// longer run its own code: by the crash handler (async-signal-safe) and by
// the window watch (from its own thread). The sources named are those
// published last by the window's thread, kept pre-formatted ("<origin>\n"
// each); the verdict replaces the file's content with
// "<kind> <seconds since 1970>\n" and those lines: written whole into a
// file beside it ("<path>.new", opened beforehand) and moved over it, so a
// write that fails at any step leaves the verdict before it. OutsidePageRecord
// reads it at the next start.
namespace OutsidePageVerdict {

// Opens (creating) the file the verdict goes to; the previous one is closed.
bool open(const QString& path);
void close();

// The sources at work now, one "<origin>\n" each (window's thread only).
void setSources(const QByteArray& lines);
bool hasSources();

// Writes the verdict in place of what the file held; kind is "crash" or "froze"
// (null: no verdict, the work was the program's own). What an earlier
// freeze of this run left in the file, not yet taken in, stays in it; a
// later verdict on the same freeze replaces the earlier. Async-signal-safe;
// false when there is nothing to name or no file.
bool write(const char* kind);

// The window answered again: the freeze a verdict was written on is over.
void freezeEnded();

} // namespace OutsidePageVerdict
