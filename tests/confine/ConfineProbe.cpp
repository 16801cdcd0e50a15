// Not a test: a helper program's confinement and plumbing, as the helper
// programs use them.
//
//   confine_probe <memory limit in bytes, 0: none> <most input bytes>
//
// Writes back what came on its standard input, or "too much"; its standard
// error is the confinement's.
#include "Confinement.h"
#include "FdIo.h"
#include "Pipes.h"

#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    unsigned long long memoryLimit = 0;
    unsigned long long maxInput = 0;
    if (argc != 3 || !Confinement::parseCount(argv[1], memoryLimit) || !Confinement::parseCount(argv[2], maxInput))
        return 2;
    Confinement::tieToCaller(10000);
    Confinement::limitAddressSpace(memoryLimit);
    std::string input;
    const std::string answer = Pipes::readAll(STDIN_FILENO, input, maxInput) ? input : std::string("too much");
    return FdIo::sendAll(STDOUT_FILENO, answer.data(), answer.size()) ? 0 : 1;
}
