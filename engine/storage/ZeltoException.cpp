/*
 * Keeps the message by value; what() points into it.
 */
#include "ZeltoException.h"

#include <utility>

ZeltoException::ZeltoException(std::string message_)
    : message(std::move(message_))
{
}

const char* ZeltoException::what() const noexcept
{
    return message.c_str();
}
