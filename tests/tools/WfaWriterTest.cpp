#include "WfaWriter.h"

#include "FixtureDir.h"
#include "bin2_delaf_manager.h"

#include <gtest/gtest.h>

namespace {

std::string bytes(std::initializer_list<unsigned> values)
{
    std::string text;
    for (unsigned v : values) {
        text.push_back(static_cast<char>(v));
    }
    return text;
}

// The lead byte's top bits give the length, its low five bits the value's
// low bits; the rest follows least significant byte first.
TEST(WfaWriter, IntegersUseTheShortestForm)
{
    const std::pair<uint32_t, std::string> rows[] = {
        {0, bytes({0x00})},
        {127, bytes({0x7F})},
        {128, bytes({0x80, 0x04})},
        {8191, bytes({0x9F, 0xFF})},
        {8192, bytes({0xA0, 0x00, 0x01})},
        {(1u << 21) - 1, bytes({0xBF, 0xFF, 0xFF})},
        {1u << 21, bytes({0xC0, 0x00, 0x00, 0x01})},
        {1u << 29, bytes({0xE0, 0x00, 0x00, 0x00, 0x01})},
        {0xFFFFFFFFu, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.second, WfaWriter::encodeInt(row.first)) << row.first;
    }
}

TEST(WfaWriter, CodesRebuildTheLemma)
{
    const std::vector<std::vector<std::string>> rows = {
        {"gatos", "gato", "N", "_1.N"},
        {"gatas", "gato", "N", "_2o.N"},
        {"casa", "casa", "N", ".N"},
        {"fue", "ser", "V", "_3ser.V"},
        {"cant\xC3\xB3", "cantar", "V", "_1ar.V"},
        {"ab", "a.", "X", "_1\\..X"},
        {"ab", "a\\", "X", "_1\\\\.X"},
        // A new ending that starts with a digit: escaped, or it would read
        // as part of the count.
        {"ab", "a1", "N", "_1\\1.N"},
        {"x", "12", "N", "_1\\12.N"},
        {"a1", "a12", "N", "_0\\2.N"},
    };
    FixtureDir dir;
    for (const auto& row : rows) {
        const std::string code = WfaWriter::codeFor(row[0], row[1], row[2]);
        EXPECT_EQ(row[3], code) << row[0];
        // The engine rebuilds the lemma from the code.
        WfaWriter writer;
        std::string error;
        ASSERT_TRUE(writer.add(row[0], code, error)) << error;
        ASSERT_TRUE(writer.write(dir.file("one.wfa"), error)) << error;
        EXPECT_EQ(row[1], bin2_delaf_manager(dir.file("one.wfa")).get(row[0])) << row[0] << " " << code;
    }
    EXPECT_THROW(WfaWriter::codeFor("a", "b", ""), std::invalid_argument);
    EXPECT_THROW(WfaWriter::codeFor("a", "b", "N,V"), std::invalid_argument);
}

// Shared endings with the same codes collapse into shared states.
TEST(WfaWriter, AutomatonIsMinimal)
{
    WfaWriter writer;
    std::string error;
    for (const char* form : {"gato", "gata", "pato", "pata"}) {
        ASSERT_TRUE(writer.add(form, ".N", error));
    }
    // initial, after g/p, after a, after t, final
    EXPECT_EQ(5u, writer.stateCount());

    WfaWriter distinct;
    ASSERT_TRUE(distinct.add("gato", ".N", error));
    ASSERT_TRUE(distinct.add("pato", ".V", error));
    // The codes sit on the last edge, so only the final state is shared.
    EXPECT_EQ(8u, distinct.stateCount());
}

TEST(WfaWriter, InitialStateIsWrittenLast)
{
    WfaWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add("a", ".N", error));
    const std::string file = writer.build();
    // header; final state (1); initial state: 1 transition 'a' to 9 with ".N".
    EXPECT_EQ(std::string("ZWFA1") + bytes({0, 0, 0, 10, 0x01, 0x02, 'a', 9 << 1 | 1, '.', 'N', 0}), file);
}

TEST(WfaWriter, RejectsBadInput)
{
    WfaWriter writer;
    std::string error;
    EXPECT_FALSE(writer.add("", ".N", error));
    EXPECT_FALSE(writer.add("a", "", error));
    EXPECT_FALSE(writer.add("a\xC3", ".N", error));
    EXPECT_FALSE(writer.add("a", std::string(".N\0", 3), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(writer.write("/nonexistent-folder/x.wfa", error));
    EXPECT_NE(std::string::npos, error.find("/nonexistent-folder/x.wfa"));
}

}  // namespace
