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

QByteArray nested(int depth, const QByteArray& inside = QByteArray())
{
    return QByteArray("<a>").repeated(depth) + inside + QByteArray("</a>").repeated(depth);
}

TEST(XmlUtilsTest, NestingIsMeasuredWithoutBuildingATree)
{
    const QByteArray deepEntity = "<!DOCTYPE r [<!ENTITY e \"" + nested(maxXmlNesting) + "\">]><r>&e;</r>";
    const struct {
        const char* name;
        QByteArray text;
        bool within;
        const char* why;
    } rows[] = {
        { "at the limit", nested(maxXmlNesting, "text"), true, "" },
        { "one level more", nested(maxXmlNesting + 1), false, "nested deeper than 256" },
        // Deep enough to exhaust the stack of a recursive DOM builder.
        { "40000 levels", nested(40000), false, "nested deeper than 256" },
        { "deep inside an entity", deepEntity, false, "nested deeper than 256" },
        { "wide, not deep", "<r>" + nested(1).repeated(50000) + "</r>", true, "" },
        { "undeclared prefix", "<p:r><q:s/></p:r>", true, "" },
        { "not well-formed", "<a><b></a>", false, "line 1" },
        { "empty", "", false, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString why;
        EXPECT_EQ(xmlNestingWithin(row.text, maxXmlNesting, &why), row.within);
        EXPECT_TRUE(why.contains(row.why)) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), row.within);
    }
    EXPECT_TRUE(xmlNestingWithin(nested(3), 3));
    EXPECT_FALSE(xmlNestingWithin(nested(4), 3));
}

} // namespace
