// When an installed update that waits for a restart is offered again: a day
// after it was found or last told, to someone at the window, through the
// about box in the user's language.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include <functional>
#include <memory>

#include "DialogTestSupport.h"
#include "EnvironmentValue.h"
#include "core/Language.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/UpdateOffer.h"
#include "dialogs/UpdaterAccess.h"

namespace {

const int kDay = 24 * 3600;

class ReadyUpdater : public UpdaterAccess
{
public:
    bool exists() override { return true; }
    int state() override { return currentState; }
    QString newVersion() override { return version; }
    int filesDone() override { return 0; }
    int filesTotal() override { return 0; }
    bool isUpdateReady() override { return ready; }
    bool isOff() override { return off; }
    void wakeUp() override {}
    void startCheck() override {}

    int currentState = 5;
    QString version = QStringLiteral("2.0.0.1");
    bool ready = true;
    bool off = false;
};

class UpdateOfferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registry.isValid());
        registryVariable.emplace("ZELTO_REGISTRY_DIR", registry.path().toUtf8());
        previous = UpdaterAccess::install(&updater);
        UpdateOffer::setClock([this] { return now; });
        window.resize(200, 100);
        window.show();
    }
    void TearDown() override
    {
        UpdateOffer::setClock(nullptr);
        UpdaterAccess::install(previous);
        registryVariable.reset();
    }

    QTemporaryDir registry;
    std::optional<EnvironmentValue> registryVariable;
    ReadyUpdater updater;
    UpdaterAccess* previous = nullptr;
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QWidget window;
};

// The day counts from the finding, then from each offer; the program
// restarted in between (another UpdateOffer) counts on.
TEST_F(UpdateOfferTest, AnUpdateIsOfferedADayAfterItWasFoundAndADayAfterEachOffer)
{
    const struct {
        int afterSecs;       // from the row before
        bool newProcess;     // the program started again before this check
        bool offered;
    } rows[] = {
        { 0, false, false },            // found
        { kDay - 1, false, false },
        { 1, false, true },             // a day after the finding
        { kDay - 60, true, false },     // "Más tarde", then a new session
        { 60, false, true },            // a day after the offer
        { 3600, true, false },
        { kDay, false, true },
    };
    auto offer = std::make_unique<UpdateOffer>(&window, kDay);
    int offers = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.afterSecs);
        now = now.addSecs(row.afterSecs);
        if (row.newProcess)
            offer = std::make_unique<UpdateOffer>(&window, kDay);
        QSignalSpy due(offer.get(), &UpdateOffer::offerDue);
        offer->check();
        EXPECT_EQ(due.count(), row.offered ? 1 : 0);
        offers += due.count();
    }
    EXPECT_EQ(offers, 3);
}

// The about box that tells of the update (opened by the user, whatever the
// answer) starts the day again; so does a new version, and a clock set back
// before the time kept.
TEST_F(UpdateOfferTest, TheDayStartsAgainWhenToldOrForAnotherVersion)
{
    UpdateOffer offer(&window, kDay);
    QSignalSpy due(&offer, &UpdateOffer::offerDue);
    offer.check();
    const struct {
        const char* what;
        std::function<void()> step;
    } rows[] = {
        { "told in the about box", [] { UpdateOffer::noteTold(QStringLiteral("2.0.0.1")); } },
        { "another version", [this] { updater.version = QStringLiteral("2.0.0.2"); } },
        { "the clock set back", [this] { now = now.addDays(-30); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        now = now.addSecs(kDay - 10);
        row.step();
        offer.check();
        now = now.addSecs(kDay - 1);
        offer.check();
        EXPECT_EQ(due.count(), 0);
        now = now.addSecs(1);
        offer.check();
        EXPECT_EQ(due.count(), 1);
        due.clear();
    }
}

// Nothing is offered without a new program folder in place, nor while the
// updates are off.
TEST_F(UpdateOfferTest, OnlyAReadyUpdateIsOffered)
{
    const struct {
        int state;
        bool ready;
        bool off;
        const char* version;
    } rows[] = {
        { 0, false, false, "2.0.0.1" },   // sleeping
        { 2, false, false, "2.0.0.1" },   // downloading
        { 3, true, false, "" },           // up to date
        { 4, false, false, "2.0.0.1" },   // waiting for a log-in
        { 5, false, false, "2.0.0.1" },   // failed
        { 5, true, true, "2.0.0.1" },     // updates off
        { 5, true, false, "" },
    };
    UpdateOffer offer(&window, kDay);
    QSignalSpy due(&offer, &UpdateOffer::offerDue);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        updater.currentState = row.state;
        updater.ready = row.ready;
        updater.off = row.off;
        updater.version = QString::fromLatin1(row.version);
        offer.check();
        now = now.addDays(2);
        offer.check();
        EXPECT_FALSE(UpdateOffer::waitingSince(QStringLiteral("2.0.0.1")).isValid());
    }
    EXPECT_EQ(due.count(), 0);
}

// An update that has waited is offered to someone at the window: not while
// it is put away or minimised, nor over a dialog the user has open; at
// once when the window comes up again.
TEST_F(UpdateOfferTest, TheOfferWaitsForTheWindow)
{
    UpdateOffer offer(&window, kDay);
    QSignalSpy due(&offer, &UpdateOffer::offerDue);
    offer.check();
    now = now.addDays(1);

    {
        QDialog dialog(&window);
        QTimer::singleShot(0, &dialog, [&] {
            offer.check();
            dialog.reject();
        });
        dialog.exec();
    }
    EXPECT_EQ(due.count(), 0) << "over a dialog";
    window.showMinimized();
    offer.check();
    QCoreApplication::processEvents();
    EXPECT_EQ(due.count(), 0) << "minimised";
    window.hide();
    offer.check();
    QCoreApplication::processEvents();
    EXPECT_EQ(due.count(), 0) << "put away";

    window.showNormal();
    ASSERT_TRUE(due.wait(10000) || due.count() == 1);
    EXPECT_EQ(due.count(), 1);
}

// The offer is the about box's update-ready message, in the interface
// language; "Later" closes it, and the update comes again a day later.
TEST_F(UpdateOfferTest, TheOfferIsTheAboutBoxsMessageInTheUsersLanguage)
{
    dialogtest::ScopedLanguage language(Language::English);
    ASSERT_TRUE(language.loaded);
    UpdateOffer offer(&window, kDay);
    QStringList buttons;
    int aboutResult = -1;
    QObject::connect(&offer, &UpdateOffer::offerDue, &window, [&] {
        AboutWindow about(&window);
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<MessageWindow*>(widget);
                if (!message || !message->isVisible())
                    continue;
                buttons << message->findChild<QPushButton*>("pushButtonRestartZelto")->text()
                        << message->findChild<QPushButton*>("pushButtonLater")->text();
                message->findChild<QPushButton*>("pushButtonLater")->click();
            }
        });
        answer.start();
        aboutResult = about.exec();
    });
    offer.check();
    now = now.addDays(1).addSecs(600);
    offer.check();
    EXPECT_EQ(buttons, QStringList({ "Restart Zelto", "Later" }));
    EXPECT_EQ(aboutResult, int(QDialog::Accepted));

    // "Later" puts it off for a day, no longer.
    now = now.addSecs(kDay - 1);
    offer.check();
    EXPECT_EQ(buttons.size(), 2);
    now = now.addSecs(2);
    offer.check();
    EXPECT_EQ(buttons.size(), 4);
}

} // namespace
