// After a long run the window's events take the next turns of the loop:
// calls put off meanwhile run after them, in order, until one owes the
// window its turns again; a call whose object is gone is dropped.
#include "platform/WindowTurns.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

// The window's thread: this one, with an application's event loop.
struct Application {
    int argc = 1;
    char name[18] = "window_turns_test";
    char* argv[2] = { name, nullptr };
    QCoreApplication application { argc, argv };
};

struct Turns {
    QString order;
    QObject a, b, c;
    // An event of the window, posted as the run ends.
    void windowEvent(const QString& name)
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, name] { order += name; }, Qt::QueuedConnection);
    }
    std::function<void()> note(const QString& name)
    {
        return [this, name] { order += name; };
    }
};

TEST(WindowTurns, CallsPutOffRunAfterTheWindowsEventsInOrder)
{
    Application application;
    const struct {
        const char* name;
        std::function<void(Turns&)> run;
        const char* expected;
    } rows[] = {
        { "nothing owed: the caller goes on",
          [](Turns& t) {
              if (!WindowTurns::putOff(&t.a, t.note("A")))
                  t.order += "now;";
          },
          "now;" },
        { "after the window's event, in order",
          [](Turns& t) {
              WindowTurns::owe();
              t.windowEvent("W");
              EXPECT_TRUE(WindowTurns::putOff(&t.a, t.note("A")));
              EXPECT_TRUE(WindowTurns::putOff(&t.b, t.note("B")));
              EXPECT_TRUE(WindowTurns::putOff(&t.c, t.note("C")));
          },
          "WABC" },
        { "a long call owes the window again before the next",
          [](Turns& t) {
              WindowTurns::owe();
              EXPECT_TRUE(WindowTurns::putOff(&t.a, [&t] {
                  t.order += "A";
                  WindowTurns::owe();
                  t.windowEvent("W");
              }));
              EXPECT_TRUE(WindowTurns::putOff(&t.b, t.note("B")));
          },
          "AWB" },
        { "a call made while others wait goes behind them",
          [](Turns& t) {
              WindowTurns::owe();
              EXPECT_TRUE(WindowTurns::putOff(&t.a, [&t] {
                  t.order += "A";
                  if (!WindowTurns::putOff(&t.c, t.note("C")))
                      t.order += "C-at-once;";
              }));
              EXPECT_TRUE(WindowTurns::putOff(&t.b, t.note("B")));
          },
          "ABC" },
        { "a call put off comes back to its entry and goes on",
          [](Turns& t) {
              WindowTurns::owe();
              std::function<void()> entry;
              entry = [&t, &entry] {
                  if (!WindowTurns::putOff(&t.a, entry))
                      t.order += "A";
              };
              entry();
              // Run while `entry` lives.
              EXPECT_TRUE(QTest::qWaitFor([&t] { return t.order.size() == 1; }, 10000));
          },
          "A" },
        { "a call that waits in a loop of its own lets those behind it run there",
          [](Turns& t) {
              WindowTurns::owe();
              EXPECT_TRUE(WindowTurns::putOff(&t.a, [&t] {
                  t.order += "A";
                  // A wait for an answer, as a proxy script's: B comes in it.
                  EXPECT_TRUE(QTest::qWaitFor([&t] { return t.order.contains("B"); }, 5000));
                  t.order += "a";
              }));
              EXPECT_TRUE(WindowTurns::putOff(&t.b, t.note("B")));
          },
          "ABa" },
        { "a call whose object is gone is dropped",
          [](Turns& t) {
              WindowTurns::owe();
              auto gone = std::make_unique<QObject>();
              EXPECT_TRUE(WindowTurns::putOff(gone.get(), t.note("X")));
              EXPECT_TRUE(WindowTurns::putOff(&t.b, t.note("B")));
              gone.reset();
          },
          "B" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Turns turns;
        row.run(turns);
        ASSERT_TRUE(QTest::qWaitFor([&] { return turns.order.size() >= int(strlen(row.expected)); }, 10000))
            << turns.order.toStdString();
        EXPECT_EQ(turns.order.toStdString(), row.expected);
        // Nothing is left waiting for the next row.
        ASSERT_TRUE(QTest::qWaitFor([] { return !WindowTurns::owed(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(turns.order.toStdString(), row.expected);
    }
}

// The window's thread alone keeps the turns; another thread's calls go on.
TEST(WindowTurns, AnotherThreadIsNeverPutOff)
{
    Application application;
    WindowTurns::owe();
    QObject context;
    bool putOff = true;
    std::thread other([&] { putOff = WindowTurns::putOff(&context, [] {}) || WindowTurns::owed(); });
    other.join();
    EXPECT_FALSE(putOff);
    ASSERT_TRUE(QTest::qWaitFor([] { return !WindowTurns::owed(); }, 10000));
}

} // namespace
