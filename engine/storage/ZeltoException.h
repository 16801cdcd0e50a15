#pragma once

#include <exception>
#include <string>

// The engine's own failures: a message and nothing else.
class ZeltoException : public std::exception
{
public:
    explicit ZeltoException(std::string message);

    const char* what() const noexcept override;

private:
    std::string message;
};
