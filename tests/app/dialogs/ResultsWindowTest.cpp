/*
 * Checks that the results dialog shows the stored search preferences box by box, writes them back
 * on Save and leaves them alone on Cancel or close. The tests prepare the shared Settings object,
 * open the dialog, click boxes and buttons by object name, then read back Settings, the settings
 * file or the style requests that the test server received. One table ties each check box to its
 * preference flag and to its name in the request, and the loops over it do the comparing.
 */
#include <QCheckBox>
#include <QPushButton>

#include "LibraryDialogsSupport.h"
#include "dialogs/ResultsWindow.h"

namespace {

struct BoxFlag {
    const char* box;
    // A pointer to member, so one loop can read or write the matching flag in whichever record it
    // is given, as in stored.*(entry.flag).
    bool SearchPreferences::*flag;
    const char* element;  // as the ComputeStyle request names it
};

// The order carries meaning: alternating() sets the flags at even positions, and the change test
// picks rows 0, 7 and 11, which gives one box that starts ticked and two that start unticked.
const BoxFlag kBoxes[] = {
    {"checkBoxResultsExamples", &SearchPreferences::gicexm, "gicexm"},
    {"checkBoxResultsCompounds", &SearchPreferences::giccomp, "giccomp"},
    {"checkBoxResultsUse", &SearchPreferences::gicuse, "gicuse"},
    {"checkBoxResultsPhrasalVerbs", &SearchPreferences::gicphav, "gicphav"},
    {"checkBoxResultsVoiceover", &SearchPreferences::giclocs, "giclocs"},
    {"checkBoxResultsSynonymous", &SearchPreferences::gicsin, "gicsin"},
    {"checkBoxResultsPhonetic", &SearchPreferences::gicphon, "gicphon"},
    {"checkBoxResultsEthimology", &SearchPreferences::gicetym, "gicetym"},
    {"checkBoxResultsObservations", &SearchPreferences::gicobs, "gicobs"},
    {"checkBoxResultsGrammar", &SearchPreferences::gicgrm, "gicgrm"},
    {"checkBoxResultsDerivatives", &SearchPreferences::gicder, "gicder"},
    {"checkBoxResultsOrthography", &SearchPreferences::gicort, "gicort"},
};

class ResultsWindowTest : public LibraryDialogsTest
{
protected:
    static QCheckBox* box(QWidget& dialog, const char* name)
    {
        QCheckBox* widget = dialog.findChild<QCheckBox*>(QLatin1String(name));
        // ASSERT_NE cannot be used in a function that returns a value, so a missing box is
        // recorded as a failure under its name.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void save(QWidget& dialog) { dialog.findChild<QPushButton*>("pushButtonSave")->click(); }

    // Every other flag set, so that a box shown from the wrong flag shows.
    static SearchPreferences alternating()
    {
        SearchPreferences preferences;
        int i = 0;
        for (const BoxFlag& entry : kBoxes)
            preferences.*(entry.flag) = (i++ % 2) == 0;
        // No box in the table stands for these four values; the change test expects them to come
        // through a save unaltered.
        preferences.showImg = false;
        preferences.textSize = 2;
        preferences.language = QStringLiteral("it");
        preferences.defsini = 7;
        return preferences;
    }
};

} // namespace

TEST_F(ResultsWindowTest, EachBoxShowsItsOwnFlag)
{
    // The second pass inverts the pattern, so each box is seen both ticked and unticked and one
    // stuck in a fixed state fails.
    for (int pass = 0; pass < 2; ++pass) {
        SearchPreferences stored = alternating();
        if (pass == 1) {
            for (const BoxFlag& entry : kBoxes)
                stored.*(entry.flag) = !(stored.*(entry.flag));
        }
        Settings::instance()->setSearchPreferences(stored);
        ResultsWindow dialog;
        for (const BoxFlag& entry : kBoxes)
            EXPECT_EQ(box(dialog, entry.box)->isChecked(), stored.*(entry.flag)) << entry.box;
    }
}

TEST_F(ResultsWindowTest, SavingWithoutAChangeSendsAndStoresNothing)
{
    Settings::instance()->setSearchPreferences(alternating());
    {
        ResultsWindow dialog;
        // Ticked and unticked again counts as no change.
        box(dialog, "checkBoxResultsGrammar")->click();
        box(dialog, "checkBoxResultsGrammar")->click();
        dialog.show();
        save(dialog);
        EXPECT_FALSE(dialog.isVisible());
    }
    // Gives a request that was queued on closing the chance to go out before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(soapCalls("computeStyle").isEmpty());
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(ResultsWindowTest, AChangeSendsOneStyleRequestWithTheWholeRecordAndStoresIt)
{
    ASSERT_TRUE(logIn());
    qputenv("ZELTO_FORCE_ONLINE", "1");
    for (const BoxFlag& changed : {kBoxes[0], kBoxes[7], kBoxes[11]}) {
        SCOPED_TRACE(changed.box);
        server.clearRequests();
        Settings::instance()->setSearchPreferences(alternating());
        const bool before = alternating().*(changed.flag);
        {
            // The dialog is destroyed before the request is awaited, so sending must not depend on
            // the dialog staying alive.
            ResultsWindow dialog;
            box(dialog, changed.box)->click();
            save(dialog);
        }
        ASSERT_TRUE(waitUntil([&] { return soapCalls("computeStyle").size() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(soapCalls("computeStyle").size(), 1);

        const SearchPreferences stored = Settings::instance()->searchPreferences();
        for (const BoxFlag& entry : kBoxes) {
            // The loop variable changed refers to a copy of the table row, so the row is
            // recognised by its member pointer, not by its address. Its flag must be the inverse
            // of before, and the other eleven must be as stored.
            const bool expected = entry.flag == changed.flag ? !before : alternating().*(entry.flag);
            EXPECT_EQ(stored.*(entry.flag), expected) << entry.box;
        }
        EXPECT_FALSE(stored.showImg);
        EXPECT_EQ(stored.textSize, 2);
        EXPECT_EQ(stored.language, QString("it"));
        EXPECT_EQ(stored.defsini, 7);

        // The stored file has it too.
        reloadSettings();
        EXPECT_EQ(Settings::instance()->searchPreferences().*(changed.flag), !before);
        const QString body = QString::fromUtf8(soapCalls("computeStyle").first().body);
        EXPECT_TRUE(body.contains(QLatin1String(changed.element))) << body.toStdString();
    }
}

TEST_F(ResultsWindowTest, CancelAndCloseWriteNothing)
{
    Settings::instance()->setSearchPreferences(alternating());
    for (const char* button : {"pushButtonCancel", "closeButton"}) {
        ResultsWindow dialog;
        box(dialog, "checkBoxResultsUse")->click();
        dialog.findChild<QPushButton*>(button)->click();
    }
    // The flag gicuse starts set and was unticked in both dialogs, so a write by either button
    // would show here.
    EXPECT_EQ(Settings::instance()->searchPreferences().gicuse, alternating().gicuse);
    QCoreApplication::processEvents();
    EXPECT_TRUE(soapCalls("computeStyle").isEmpty());
}

TEST_F(ResultsWindowTest, AFailedContentListIsToldAndClosesTheDialogWithoutSaving)
{
    ASSERT_TRUE(logIn());
    webService->setOutputCode(QStringLiteral("getContents"), -1);
    Settings::instance()->setSearchPreferences(alternating());
    // In place before the dialog runs, since the error message appears while execWith is still
    // inside it; types then tells which messages were shown.
    dialogtest::MessageCloser closer;
    ResultsWindow dialog;
    box(dialog, "checkBoxResultsUse")->click();
    EXPECT_TRUE(dialogtest::execWith(dialog, [] { ServerInterface::instance()->getContents(Language::Spanish, false); }));
    EXPECT_EQ(closer.types, QList<int>{MessageWindow::ErrorPlatform});
    EXPECT_EQ(Settings::instance()->searchPreferences().gicuse, alternating().gicuse);
}

TEST_F(ResultsWindowTest, ACorporateSaveLeavesTheContentListAndSavesTheStore)
{
    becomeCorporate();
    ServerInterface::Contents list;
    ServerInterface::Content content;
    content.serviceId = QStringLiteral("301");
    content.productName = QStringLiteral("Corporativo");
    content.active = true;
    list.append(content);
    Settings::instance()->setContents(list);
    // Removed after the set-up, so a file found later comes from opening and saving the dialog.
    QFile::remove(settingsPath());
    {
        ResultsWindow dialog;
        save(dialog);
    }
    // Saved although nothing changed, with the list as it was.
    ASSERT_TRUE(QFile::exists(settingsPath()));
    reloadSettings();
    ASSERT_EQ(Settings::instance()->contents().size(), 1);
    EXPECT_EQ(Settings::instance()->contents().first().serviceId, QString("301"));
}
