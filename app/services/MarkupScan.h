#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a page's markup (HTML, XHTML, SVG, other XML) would cost the web
// engine, read by a scan of its tags that builds no tree and never
// recurses: how deep its elements go, and how many SVG elements it makes
// once each <use> (or other reference to an element by its id) is counted
// as a copy of what it refers to. The text is bytes of an encoding that
// keeps ASCII as ASCII (UTF-8, Latin-1, ...).
//
// In HTML the elements whose end tag may be left out (p, li, td, ...) are
// closed as the engine closes them in usual pages, so that a page that
// leaves them out is not taken for a deep one.
class MarkupScan
{
public:
    enum Syntax { Html, Xml };

    // Whether the engine may take these bytes for markup, whatever type
    // they came with: past blanks (and a UTF-8 byte-order mark) they start
    // with '<'.
    static bool looksLikeMarkup(const QByteArray& text);
    // Turns each <?xml-stylesheet?> that asks for a transform (any type
    // but text/css) into a comment of the same length, so that the
    // engine runs no transform of the text; answers how many it turned.
    static int withoutTransforms(QByteArray& text);

    // Stops at the first tag that would go deeper than maxDepth.
    static MarkupScan scan(const QByteArray& text, Syntax syntax, int maxDepth, int maxSvgElements);

    // Where the tag that went past maxDepth starts, or -1.
    qint64 cutAt = -1;
    // The most elements open at once (up to the cut).
    int depth = 0;
    // SVG elements with the copies references make, counted up to
    // maxSvgElements + 1 (up to the cut).
    qint64 svgElements = 0;
    // An XML document type that declares entities, whose text the scan
    // cannot see expanded.
    bool declaresEntities = false;
};
