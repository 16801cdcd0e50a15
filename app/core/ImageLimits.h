#pragma once

// What decoding one image from outside (a cover) may cost. The image is
// decoded in a program of its own, which is ended when it runs longer than
// the time limit (counted from when decoding starts) and whose allocations
// fail once decoding has added more than the memory limit to its address
// space. A picture larger than the side limit, or a progressive JPEG of
// more scans, is refused before its pixels are decoded.
struct ImageLimits {
    int timeMsecs = 5000;
    int memoryMegabytes = 256;
    int maxSide = 4096;
    // A progressive JPEG has about ten scans; each costs a pass over the
    // whole picture.
    int maxScans = 256;
    // How long the program may take to start before decoding starts.
    int startMsecs = 10000;
    // What the covers kept in memory may take in all (ContentImages); they
    // are kept at the size they are shown at.
    int cacheMegabytes = 32;
};
