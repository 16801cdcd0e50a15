/*
 * Checks that the shared LastError keeps the text of the exception set last.
 */
#include "LastError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(LastError, KeepsTextOfDerivedException)
{
    setLastException(std::invalid_argument("bad dictionary id"));
    EXPECT_TRUE(LastError::instance().pending);
    EXPECT_EQ(std::string("bad dictionary id"), getLastException().what());
    // The instance outlives the test, so the flag is cleared by hand to keep it from reaching
    // later ones.
    LastError::instance().pending = false;
}

TEST(LastError, SecondExceptionReplacesFirst)
{
    setLastException(std::runtime_error("first"));
    setLastException(std::out_of_range("second"));
    EXPECT_EQ(std::string("second"), getLastException().what());
    LastError::instance().pending = false;
}
