// The page text functions as tables of page in, page out.

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include "offline/PageText.h"

namespace {

// Runs the page text functions on tables. A row holds a label, a page and the page expected back;
// the loops pass the page through the function under test and print the label when the result
// differs. The expected pages are put together from the same script block that the function
// inserts, so a row shows just where it has to land. The last two tests do without a table: one
// looks for known parts in the waiting image block, the other sets the application version, which
// is shared by the whole process, and reads it back through the version text.
struct Row {
    const char* name;
    QString page;
    QString expected;
};

// Handed to the functions as the script to insert. It holds no placeholder and no body tag, so it
// cannot match what they search for.
const QString kBlock = QStringLiteral("<script>B</script>");
// Never passed in: insertDovodirJavascript adds this text by itself, so both must stay the same.
// The leading space lets it follow a tag name or an attribute directly, as in <body
// ondblclick="dblclick()">.
const QString kHandler = QStringLiteral(" ondblclick=\"dblclick()\"");

TEST(PageText, ReplaceDynamicCss)
{
    const Row rows[] = {
        {"lower case", "<style>{dynamic_css}</style>", "<style>p{}</style>"},
        {"upper case", "<style>{DYNAMIC_CSS}</style>{Dynamic_Css}", "<style>p{}</style>p{}"},
        {"none", "<style></style>", "<style></style>"},
        {"broken", "{dynamic_css", "{dynamic_css"},
    };
    for (const Row& row : rows) {
        // The function edits its argument in place, so it gets a copy and the row keeps its input.
        QString page = row.page;
        replaceDynamicCss(page, QStringLiteral("p{}"));
        EXPECT_EQ(row.expected, page) << row.name;
    }
}

TEST(PageText, ReplaceDovodirJavascriptTag)
{
    const Row rows[] = {
        {"tag", "<head><dovodir_javascript/></head>", "<head>" + kBlock + "</head>"},
        {"any case, twice", "<DOVODIR_JAVASCRIPT/>x<Dovodir_Javascript/>", kBlock + "x" + kBlock},
        // Only the self-closing form is a placeholder.
        {"other forms", "<dovodir_javascript />{dovodir_javascript}", "<dovodir_javascript />{dovodir_javascript}"},
    };
    for (const Row& row : rows) {
        QString page = row.page;
        replaceDovodirJavascriptTag(page, kBlock);
        EXPECT_EQ(row.expected, page) << row.name;
    }
}

TEST(PageText, InsertDovodirJavascript)
{
    // A matched body tag is written anew in lower case: <BODY BGCOLOR="#FFFFFF"> comes out as
    // <body bgcolor="#ffffff" ondblclick="dblclick()">.
    const Row rows[] = {
        {"placeholder and plain body", "<head>{dovodir_javascript}</head><body>x</body>",
         "<head>" + kBlock + "</head><body" + kHandler + ">x</body>"},
        {"upper-case placeholder and body", "{DOVODIR_JAVASCRIPT}<BODY>", kBlock + "<body" + kHandler + ">"},
        {"no placeholder still gets the handler", "<html><body></body></html>",
         "<html><body" + kHandler + "></body></html>"},
        {"the engine's body tag", "<body bgcolor=\"#ffffff\">", "<body bgcolor=\"#ffffff\"" + kHandler + ">"},
        {"its upper-case form", "<BODY BGCOLOR=\"#FFFFFF\">", "<body bgcolor=\"#ffffff\"" + kHandler + ">"},
        // Any other body tag keeps no handler.
        {"other attributes", "<body class=\"a\">", "<body class=\"a\">"},
        {"other colour", "<body bgcolor=\"#000000\">", "<body bgcolor=\"#000000\">"},
        {"bgcolor and more", "<body bgcolor=\"#ffffff\" id=\"b\">", "<body bgcolor=\"#ffffff\" id=\"b\">"},
        {"space before the bracket", "<body >", "<body >"},
        {"no body", "error", "error"},
    };
    for (const Row& row : rows) {
        QString page = row.page;
        insertDovodirJavascript(page, kBlock);
        // Compared as standard strings, so that a mismatch is printed as readable text.
        EXPECT_EQ(row.expected.toStdString(), page.toStdString()) << row.name;
    }
}

TEST(PageText, FixEntitiesAndInjectScript)
{
    // The function takes no block as an argument, so the expected pages are built from the real
    // one. It goes before a closing head tag, which comes out in lower case.
    const QString block = QString::fromLatin1(waitingImageBlock);
    const Row rows[] = {
        {"entities", "a&numsp;b&#x2007;c", "a&nbsp;b&#x00A0;c"},
        // Entity matches respect case.
        {"upper-case entities stay", "&NUMSP;&#X2007;", "&NUMSP;&#X2007;"},
        {"lower-case head", "<head></head><body>", "<head>" + block + "</head><body>"},
        {"upper-case head", "<HEAD></HEAD>", "<HEAD>" + block + "</head>"},
        {"capitalised head", "<Head></Head>", "<Head>" + block + "</head>"},
        // Other spellings are not recognised.
        {"mixed-case head", "<hEAD></hEAD>", "<hEAD></hEAD>"},
        {"no head", "<body>x</body>", "<body>x</body>"},
        {"two heads", "</head></HEAD>", block + "</head>" + block + "</head>"},
    };
    for (const Row& row : rows) {
        const QString page = row.page;
        EXPECT_EQ(row.expected.toStdString(), fixEntitiesAndInjectScript(page).toStdString()) << row.name;
        EXPECT_EQ(row.page, page) << "the input stays as it was";
    }
}

TEST(PageText, WaitingImageBlock)
{
    const QString block = QString::fromLatin1(waitingImageBlock);
    EXPECT_TRUE(block.startsWith("<SCRIPT TYPE=\"text/javascript\">"));
    // Each part is looked for on its own, so their order in the block is not checked.
    for (const char* part : {"function insertWaitingImage()", "function showWaitingImage()",
                             "function hideWaitingImage()", "'transparentBackground'", "'img/loading.gif'",
                             "'centeredImage'", "</SCRIPT>", "<style type=\"text/css\">", "#35abd2",
                             "filter: alpha(opacity=40)", "margin-top: -128px",
                             "qrc:/root/resources/img/arrow_up_scrollbar.png",
                             "qrc:/root/resources/img/thumb_scrollbar_horizontal.png", "</style>"})
        EXPECT_TRUE(block.contains(QLatin1String(part))) << part;
    // The block must not meet its own search.
    EXPECT_FALSE(block.contains("</head>", Qt::CaseInsensitive));
}

TEST(PageText, VersionText)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
    EXPECT_EQ(QStringLiteral("1.2.3.4 - W. (local)"), versionText());
    // Without a version the separator stays, so the text begins with a space.
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(QStringLiteral(" - W. (local)"), versionText());
}

}  // namespace
