#pragma once

class QByteArray;
class QString;
class QWebFrame;

// The check of a guarded page's documents: each element deeper than the
// limit is taken out, with what it holds, before the engine styles it (its
// styling recurses once a level and would overflow the stack).
//
// script() is put in each frame before its own scripts (DocumentCheck.js):
// the program calls it (as the window property named by the guard's token,
// which the page can neither replace nor remove) before the engine styles
// the document, and it runs itself before the styling at the end of the
// document's parsing and load. It keeps what it uses from the page's reach
// (bound at once, so a page that replaces a prototype's methods later
// changes nothing). It walks the document only when its element count
// changed, or a while after the last walk, and answers whether it took
// anything out. A watcher of the document's changes would cost the page a
// walk up its ancestors at every change it makes.
//
// takeOutDeepDocuments() does the same without a script, for a page whose
// scripts are off.
class DocumentCheck
{
public:
    // The check for one frame; `markText` is what it writes to the console
    // as the frame puts elements in.
    static QString script(int limit, const QByteArray& token, const QString& markText);
    // Calls the check of each frame from `mainFrame` down; true when any
    // took anything out.
    static bool run(QWebFrame* mainFrame, const QByteArray& token);
    // Takes out, without a script, what lies deeper than `limit` in the
    // documents from `mainFrame` down; true when it took anything out.
    static bool takeOutDeepDocuments(QWebFrame* mainFrame, int limit);
};
