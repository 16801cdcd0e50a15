#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

#include "core/XmlUtils.h"

namespace {

QDomElement parse(const QString& xml)
{
    static QDomDocument document;   // keeps the elements alive for the test
    EXPECT_TRUE(document.setContent(xml));
    return document.documentElement();
}

TEST(XmlUtilsTest, AttributeLookUpIgnoresCase)
{
    const QDomElement element = parse("<LogDebug Value='true' other=''/>");
    const struct { const char* name; bool found; const char* value; } rows[] = {
        { "Value", true, "true" }, { "value", true, "true" }, { "VALUE", true, "true" },
        { "OTHER", true, "" }, { "valu", false, "" }, { "", false, "" },
    };
    for (const auto& row : rows) {
        QString value = "unchanged";
        EXPECT_EQ(domAttributeNoCase(element, row.name, value), row.found) << row.name;
        EXPECT_EQ(value, row.found ? QString(row.value) : QString("unchanged")) << row.name;
    }
    QString value;
    EXPECT_FALSE(domAttributeNoCase(QDomElement(), "value", value));
}

TEST(XmlUtilsTest, SeveralSpellingsGiveOneStableAnswer)
{
    QString value;
    ASSERT_TRUE(domAttributeNoCase(parse("<e value='a' VALUE='b' Value='c'/>"), "vALUE", value));
    EXPECT_EQ(value, QString("b"));   // "VALUE" sorts first
    ASSERT_TRUE(domAttributeNoCase(parse("<e value='a' VALUE='b' Value='c'/>"), "Value", value));
    EXPECT_EQ(value, QString("c"));   // the exact spelling wins
}

TEST(XmlUtilsTest, TagNameIgnoresCase)
{
    const QDomElement element = parse("<TestingSettings/>");
    EXPECT_TRUE(tagNameEqualsNoCase(element, "testingsettings"));
    EXPECT_TRUE(tagNameEqualsNoCase(element, "TESTINGSETTINGS"));
    EXPECT_FALSE(tagNameEqualsNoCase(element, "TestingSetting"));
    EXPECT_FALSE(tagNameEqualsNoCase(QDomElement(), ""));
}

} // namespace
