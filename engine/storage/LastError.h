#pragma once

#include <exception>
#include <stdexcept>

// The last exception that a catching engine operation swallowed, kept for a
// later report in the engine log. Only its text survives.
class LastError
{
public:
    static LastError& instance();

    std::runtime_error exception{""};
    bool pending = false;
};

// Taken by reference: a copy into a plain std::exception would lose what().
void setLastException(const std::exception& e);
std::runtime_error getLastException();
