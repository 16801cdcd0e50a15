#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A few cases need a process of their own: no application object yet, or a
// system locale Qt has not read. Such a case starts a new copy of its test
// program that runs only this case; the copy's main makes no application
// object when ZELTO_FRESH_PROCESS is set.
//
//   TEST(Suite, Name)
//   {
//       if (!FreshProcess::inside())
//           return FreshProcess::runCurrentTest();
//       ...the case itself...
//   }
namespace FreshProcess {

constexpr char kVariable[] = "ZELTO_FRESH_PROCESS";

inline bool inside()
{
    return qEnvironmentVariableIsSet(kVariable);
}

// Runs the current test alone in a fresh copy of this program and fails
// with the copy's output unless the copy ran it and it passed.
inline void runCurrentTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(test, nullptr);
    const QString name = QString("%1.%2").arg(test->test_suite_name(), test->name());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kVariable, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget("/proc/self/exe"), { "--gtest_filter=" + name });
    ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    const bool ended = child.waitForFinished(240000);
    const QByteArray output = child.readAll();
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended) << "the fresh process did not end:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matched nothing would pass too.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace FreshProcess
