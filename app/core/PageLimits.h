#pragma once

// What the content a web page fetches from outside may cost the engine
// once it has arrived (the transfer itself is under HttpLimits). Each is
// checked in the page's network access before the engine sees the bytes.
struct PageLimits {
    // Pixels of one picture (PNG, JPEG, GIF, WebP, BMP, ICO), read from its
    // header: about 32 MiB once decoded.
    int imagePixels = 8 * 1024 * 1024;
    // Elements open at once in a page's markup; the engine's cost grows
    // with the square of it. A page is cut before the tag that goes deeper.
    int markupDepth = 512;
    // SVG elements of one document or page, each copy that <use> (or any
    // other reference) makes counted as the elements it copies.
    int svgElements = 100000;
    // Pixels of all the pictures of one document of a page, its frames'
    // and its data: addresses included: about 128 MiB once decoded.
    int pagePixels = 32 * 1024 * 1024;
};
