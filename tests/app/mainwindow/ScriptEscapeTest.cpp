/*
 * Checks the escaping that lets a searched word sit inside a quoted JavaScript argument. The first
 * test passes single strings to escapeForJavaScript; the second passes page fragments to
 * escapeSelectedServiceWords, which has to find the word inside the searchInSelectedServices calls
 * and escape it there. Both are driven by tables, so a new case is a new row.
 */
#include <gtest/gtest.h>

#include <QString>

#include "mainwindow/ScriptEscape.h"

namespace {

TEST(ScriptEscapeTest, EscapeForJavaScript)
{
    // The row holding a backslash followed by a quote pins the order of work: each gains one
    // backslash, three in all before the quote. Escaping quotes first and doubling backslashes
    // afterwards would give four.
    const struct { const char* in; const char* out; } rows[] = {
        { "casa", "casa" },
        { "l'eau", "l\\'eau" },
        { "say \"hi\"", "say \\\"hi\\\"" },
        { "a\\b", "a\\\\b" },
        { "\\'", "\\\\\\'" },
        { "", "" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(escapeForJavaScript(QString::fromUtf8(row.in)).toStdString(), std::string(row.out)) << row.in;
}

TEST(ScriptEscapeTest, SearchCallsInAPageAreRewritten)
{
    // A word may itself hold quotes, so its end is the fixed text that leads into new Array( and
    // not the next quote. With two calls on a page the match has to stop at the nearest such end,
    // or everything from it's to a\b would be escaped as one word.
    const struct { const char* name; const char* page; const char* expected; } rows[] = {
        { "plain word unchanged",
          "<a onclick=\"searchInSelectedServices('casa','', new Array('1'));\">",
          "<a onclick=\"searchInSelectedServices('casa','', new Array('1'));\">" },
        { "quote escaped",
          "searchInSelectedServices('l'eau','', new Array('31'));",
          "searchInSelectedServices('l\\'eau','', new Array('31'));" },
        { "every call of the page",
          "searchInSelectedServices('it's','', new Array('1')); x searchInSelectedServices('a\\b','', new Array('2'));",
          "searchInSelectedServices('it\\'s','', new Array('1')); x searchInSelectedServices('a\\\\b','', new Array('2'));" },
        { "call without its closing part left alone",
          "searchInSelectedServices('l'eau', 'x');",
          "searchInSelectedServices('l'eau', 'x');" },
        { "other calls left alone",
          "searchInServices('l'eau','', new Array('1'));",
          "searchInServices('l'eau','', new Array('1'));" },
        { "case of the name respected",
          "SearchInSelectedServices('l'eau','', new Array('1'));",
          "SearchInSelectedServices('l'eau','', new Array('1'));" },
        { "empty word",
          "searchInSelectedServices('','', new Array('1'));",
          "searchInSelectedServices('','', new Array('1'));" },
        { "double quote in the word",
          "searchInSelectedServices('a\"b','', new Array());",
          "searchInSelectedServices('a\\\"b','', new Array());" },
        { "no call", "<html></html>", "<html></html>" },
    };
    for (const auto& row : rows) {
        // The page is changed in place, so each row works on its own copy.
        QString page = QString::fromUtf8(row.page);
        escapeSelectedServiceWords(page);
        EXPECT_EQ(page.toStdString(), std::string(row.expected)) << row.name;
    }
}

} // namespace
