/*
 * Checks two small parts the service client is built on: the lookup from operation names to
 * numeric codes, and the default values and index handling of the structures that carry answers.
 * The tests share no state and need no server.
 */
#include "core/OperationCodes.h"
#include "services/ServerInterface.h"

#include <QString>

#include <gtest/gtest.h>

TEST(OperationCodes, NamesMatchWithoutCase)
{
    // Case is ignored but spaces are kept, so "Login " gives 0 just as an empty or unknown name
    // does.
    const QList<QPair<QString, int>> rows = {
        {"login", 1},          {"LOGIN", 1},       {"Logout", 2},
        {"sendpassword", 3},   {"CreateAccount", 4}, {"Search", 7},
        {"SearchNoDelay", 25}, {"GetContents", 14}, {"ping", 24},
        {"UserExists", 26},    {"", 0},            {"Login ", 0},
        {"NoSuchOperation", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(operationCode(row.first), row.second) << row.first.toStdString();
}

TEST(ServerInterfaceTypes, DefaultsAndListBounds)
{
    const ServerInterface::ControlData plain;
    EXPECT_EQ(plain.seqNum, 0);
    EXPECT_EQ(plain.opCode, 0);
    EXPECT_EQ(plain.errCode, 0);
    EXPECT_TRUE(plain.contents.isEmpty());
    EXPECT_EQ(ServerInterface::ControlData(7).opCode, 7);

    ServerInterface::Content a;
    a.serviceId = "a";
    ServerInterface::Content b;
    b.serviceId = "b";
    ServerInterface::Contents list{a, b};
    // With two entries the valid indexes are 0 and 1, so -1, 2 and 5 must leave the list as it is.
    list.removeAt(-1);
    list.removeAt(2);
    list.replace(5, a);
    ASSERT_EQ(list.size(), 2);
    // The list goes from a, b to b, b and then to b alone.
    list.replace(0, b);
    list.removeAt(1);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).serviceId, QString("b"));
    EXPECT_FALSE(list.at(0).active);
}
