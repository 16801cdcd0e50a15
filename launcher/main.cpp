/*
 * Hands the command line to runLoader, whose result becomes the exit code.
 */
#include "Loader.h"

int main(int argc, char** argv)
{
    return runLoader(argc, argv);
}
