/*
 * Feeds tables of literal texts to the password and address checks and to two in-place rewrites,
 * and compares each outcome with the one written beside it. The rewrites change their argument, so
 * their tests first copy the row's constant input. A mismatch does not end a loop, so the failing
 * row prints its text to identify itself.
 */
#include <gtest/gtest.h>

#include <QString>

#include "core/TextUtils.h"

namespace {

TEST(TextUtilsTest, PasswordLength)
{
    // Six characters are the least accepted: five digits fail and six pass.
    EXPECT_FALSE(isValidPassword(QString()));
    EXPECT_FALSE(isValidPassword("12345"));
    EXPECT_TRUE(isValidPassword("123456"));
    EXPECT_TRUE(isValidPassword("ñandú!"));
}

TEST(TextUtilsTest, EmailAddresses)
{
    // Blanks around an address are tolerated, inside it they are not. Dots must separate non-empty
    // parts, the domain needs at least two labels, and a label may not begin or end with a hyphen.
    const struct { const char* text; bool valid; } rows[] = {
        { "user@example.com", true },
        { "  first.middle.last@mail.example.org \t", true },
        { "o'neil+tag{x}|~`@a-b.c0", true },
        { "a@b.c", true },
        { "first..last@example.com", false },
        { ".first@example.com", false },
        { "first.@example.com", false },
        { "user@localhost", false },
        { "user@-example.com", false },
        { "user@example-.com", false },
        { "user@example.com.", false },
        { "user@@example.com", false },
        { "us er@example.com", false },
        { "user@exa_mple.com", false },
        { "ñ@example.com", false },
        { "user@example.com\nx@y.z", false },
        { "", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(isValidEmail(QString::fromUtf8(row.text)), row.valid) << row.text;
}

TEST(TextUtilsTest, ControlCharactersAreEscaped)
{
    // References are lower-case hexadecimal without leading zeros: 159 becomes &#x9f;. Tab,
    // backspace and 0x85 stay as they are. The null character is built from a QChar because a
    // literal would end at it.
    const struct { QString in; QString out; } rows[] = {
        { "plain text", "plain text" },
        { QString("a\tb") + QChar(8) + "c", QString("a\tb") + QChar(8) + "c" },
        { "line\nnext", "line&#xa;next" },
        { "\r\n", "&#xd;&#xa;" },
        { QString(QChar(0)) + "x", "&#x0;x" },
        { QString(QChar(7)), "&#x7;" },
        { QString(QChar(0x1F)), "&#x1f;" },
        { QString(QChar(0x7F)), "&#x7f;" },
        { QString(QChar(0x80)), "&#x80;" },
        { QString(QChar(0x84)), "&#x84;" },
        { QString(QChar(0x85)), QString(QChar(0x85)) },
        { QString(QChar(0x86)), "&#x86;" },
        { QString(QChar(159)), "&#x9f;" },
        { QString(QChar(0xA0)) + "ñ", QString(QChar(0xA0)) + "ñ" },
    };
    for (const auto& row : rows) {
        QString text = row.in;
        escapeControlCharacters(text);
        EXPECT_EQ(text, row.out) << row.out.toStdString();
    }
}

TEST(TextUtilsTest, LineBreaksBecomeOneBlankEach)
{
    // CR and LF next to each other, in either order, are one break; two LFs are two breaks and
    // leave two blanks.
    const struct { QString in; QString out; } rows[] = {
        { "casa\nhouse\nperro", "casa house perro" },
        { "a\r\nb", "a b" },
        { "a\n\rb", "a b" },
        { "a\rb", "a b" },
        { "a\n\nb", "a  b" },
        { QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c", "a b c" },
        { "a\tb", "a\tb" },
        { "plain", "plain" },
    };
    for (const auto& row : rows) {
        QString text = row.in;
        joinLines(text);
        EXPECT_EQ(text, row.out) << row.out.toStdString();
    }
}

} // namespace
