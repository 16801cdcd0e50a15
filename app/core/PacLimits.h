#pragma once

// What running one PAC script may cost. The script runs in a program of its
// own, which is ended when it runs longer than the time limit (counted from
// when the script starts) and whose allocations fail once the script has
// added more than the memory limit to its address space; a script file
// larger than the size limit is refused before it is run, also while it
// downloads.
struct PacLimits {
    int timeMsecs = 1000;
    // What the script may add to the PAC program's address space.
    int memoryMegabytes = 256;
    // A PAC file is a few kilobytes.
    int scriptBytes = 1024 * 1024;
    // How long the program may take to start before the script runs.
    int startMsecs = 10000;
};
