/*
 * Keeps one process-wide error text, replaced by each newer one; reading it leaves pending set.
 */
#include "LastError.h"

LastError& LastError::instance()
{
    static LastError last;
    return last;
}

void setLastException(const std::exception& e)
{
    LastError& last = LastError::instance();
    last.exception = std::runtime_error(e.what());
    last.pending = true;
}

std::runtime_error getLastException()
{
    return LastError::instance().exception;
}
