// The check of a page's documents is a resource compiled into the library:
// a program linked from the archive gets it too, each value in its place.
#include "pageguard/DocumentCheck.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

TEST(DocumentCheck, TheScriptComesFromTheLibraryWithItsValuesFilledIn)
{
    const QString script = DocumentCheck::script(37, QByteArray("zeltoDocumentCheck_t0k"), QStringLiteral("mark_1"));
    ASSERT_FALSE(script.isEmpty());
    EXPECT_TRUE(script.startsWith(QStringLiteral("(function () {")));
    EXPECT_TRUE(script.contains(QStringLiteral("var limit = 37, token = 'zeltoDocumentCheck_t0k', markText = 'mark_1';")));
    for (const char* placeholder : { "%1", "%2", "%3" })
        EXPECT_FALSE(script.contains(QLatin1String(placeholder))) << placeholder;
}
