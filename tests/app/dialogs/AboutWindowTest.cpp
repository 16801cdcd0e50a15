#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

#include "DialogTestSupport.h"
#include "EnvironmentValue.h"
#include "core/Language.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/UpdaterAccess.h"
#include "offline/Updater.h"
#include "offline/PageText.h"

namespace {

// The updater as the test plays it.
class FakeUpdater : public UpdaterAccess
{
public:
    bool exists() override { return present; }
    int state() override { return currentState; }
    QString newVersion() override { return version; }
    int filesDone() override { return done; }
    int filesTotal() override { return total; }
    bool isUpdateReady() override { return ready; }
    bool isOff() override { return off; }
    bool wasOffline() override { return offline; }
    bool wouldAskNothing() override { return offlineNow; }
    void wakeUp() override { ++wakeUps; }
    void startCheck() override { ++checksStarted; }

    bool present = true;
    int currentState = 0;
    QString version;
    int done = 0;
    int total = 0;
    bool ready = false;
    bool off = false;
    bool offline = false;
    bool offlineNow = false;
    int wakeUps = 0;
    int checksStarted = 0;
};

// Counts the update-ready messages instead of showing them; a tick that
// arrives while one is open is played by `duringMessage`.
class CountingAboutWindow : public AboutWindow
{
public:
    int messages = 0;
    std::function<void()> duringMessage;

protected:
    void showUpdateReadyMessage() override
    {
        ++messages;
        if (duringMessage)
            duringMessage();
    }
};

class AboutWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The update-ready message notes in the registry when it told.
        ASSERT_TRUE(registry.isValid());
        registryVariable.emplace("ZELTO_REGISTRY_DIR", registry.path().toUtf8());
        previous = UpdaterAccess::install(&updater);
    }
    void TearDown() override
    {
        UpdaterAccess::install(previous);
        registryVariable.reset();
    }

    static QStringList visibleUpdaterLabels(AboutWindow& about)
    {
        QStringList shown;
        for (const char* name : { "labelComprobandoActualizacion", "labelVersionActualizado",
                                  "labelActualizacionNotFound", "labelActualizando", "progressBar",
                                  "labelVersionActualizadoOnRestart" }) {
            if (!about.findChild<QWidget*>(name)->isHidden())
                shown << name;
        }
        return shown;
    }

    QTemporaryDir registry;
    std::optional<EnvironmentValue> registryVariable;
    FakeUpdater updater;
    UpdaterAccess* previous = nullptr;
};

TEST_F(AboutWindowTest, ShowsTheProgramVersion)
{
    QCoreApplication::setApplicationVersion("3.1.4.0");
    AboutWindow about;
    EXPECT_EQ(about.objectName(), QString("AboutWindowClass"));
    EXPECT_EQ(about.windowTitle(), QString("Acerca de Zelto"));
    // The version as a user reads it: no platform letter.
    EXPECT_EQ(about.findChild<QLabel*>("labelVersionActual")->text(), QString("Versión actual: 3.1.4.0 (local)"));
    EXPECT_TRUE(versionText().startsWith("3.1.4.0 - W."));
    EXPECT_EQ(about.findChild<QLabel*>("labelHeader")->text(), QString("Acerca de <b>Zelto Desktop</b>"));
    EXPECT_FALSE(about.findChild<QLabel*>("labelText")->text().isEmpty());
    about.show();
    // The layout decides the size, and the size is fixed.
    EXPECT_GE(about.width(), 284);
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(about.findChild<QPushButton*>("closeButton")->toolTip(), QString("Cerrar"));
    QPushButton* ok = about.findChild<QPushButton*>("pushButtonOK");
    EXPECT_TRUE(ok->testAttribute(Qt::WA_NoMousePropagation));
    ok->click();
    EXPECT_FALSE(about.isVisible());
}

// The whole version line, the edition's mark too, is in the user's language.
TEST_F(AboutWindowTest, TheVersionLineIsTranslated)
{
    QCoreApplication::setApplicationVersion("3.1.4.0");
    const struct {
        Language::LangEnum language;
        const char* line;
    } rows[] = {
        { Language::Spanish, "Versión actual: 3.1.4.0 (local)" },
        { Language::English, "Current version: 3.1.4.0 (local)" },
        { Language::Catalan, "Versió actual: 3.1.4.0 (local)" },
        { Language::Russian, "Текущая версия: 3.1.4.0 (локальная)" },
        { Language::Italian, "Versione attuale: 3.1.4.0 (locale)" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        dialogtest::ScopedLanguage language(row.language);
        AboutWindow about;
        EXPECT_EQ(about.findChild<QLabel*>("labelVersionActual")->text(), QString::fromUtf8(row.line));
    }
}

TEST_F(AboutWindowTest, OpeningShowsTheUpdatersState)
{
    const struct {
        const char* name;
        bool present;
        int state;
        bool ready;
        int panel;
        QStringList shown;
        int wakeUps;
        int checks;
    } cases[] = {
        { "sleeping", true, 0, false, 1, { "labelComprobandoActualizacion" }, 1, 0 },
        { "checking", true, 1, false, 1, { "labelComprobandoActualizacion" }, 0, 0 },
        { "downloading", true, 2, false, 3, { "labelActualizando", "progressBar" }, 0, 0 },
        { "up to date: a new check", true, 3, false, 1, { "labelComprobandoActualizacion" }, 0, 1 },
        { "waiting for a login", true, 4, false, 5, { "labelActualizacionNotFound" }, 0, 0 },
        { "installed", true, 5, true, 4, { "labelVersionActualizadoOnRestart" }, 0, 0 },
        { "download failed: again", true, 5, false, 1, { "labelComprobandoActualizacion" }, 0, 1 },
        { "unknown state", true, 9, false, 0, {}, 0, 0 },
        { "no updater", false, 0, false, 0, {}, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updater = FakeUpdater();
        updater.present = c.present;
        updater.currentState = c.state;
        updater.ready = c.ready;
        updater.version = "2.0.0.1";
        updater.done = 3;
        updater.total = 10;
        CountingAboutWindow about;
        EXPECT_EQ(about.updaterPanel(), c.panel);
        EXPECT_EQ(visibleUpdaterLabels(about), c.shown);
        EXPECT_EQ(updater.wakeUps, c.wakeUps);
        EXPECT_EQ(updater.checksStarted, c.checks);
        // Opening never shows the update-ready message.
        EXPECT_EQ(about.messages, 0);
    }
}

TEST_F(AboutWindowTest, TextsOfTheStates)
{
    updater.currentState = 2;
    updater.version = "2.0.0.1";
    updater.done = 3;
    updater.total = 10;
    CountingAboutWindow about;
    EXPECT_EQ(about.findChild<QLabel*>("labelActualizando")->text(), QString("Actualizando a la versión 2.0.0.1."));
    auto* bar = about.findChild<QProgressBar*>("progressBar");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_FALSE(bar->isTextVisible());

    // Counters that do not fit are kept inside the bar.
    updater.done = 12;
    about.updateState();
    EXPECT_EQ(bar->value(), 10);
    updater.done = -4;
    updater.total = -1;
    about.updateState();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    updater.currentState = 3;
    about.updateState();
    EXPECT_EQ(about.findChild<QLabel*>("labelVersionActualizado")->text(), QString("Zelto Desktop está actualizado."));
    EXPECT_EQ(about.updaterPanel(), 2);

    // A failed check is a failure, not "no updates".
    updater.currentState = 4;
    updater.version.clear();
    about.updateState();
    EXPECT_EQ(about.findChild<QLabel*>("labelActualizacionNotFound")->text(),
              QString("No se ha podido comprobar si hay actualizaciones."));

    // The version goes in as text, "%1" and all.
    updater.currentState = 5;
    updater.ready = true;
    updater.version = "%1 <b>9</b>";
    about.updateState();
    EXPECT_EQ(about.findChild<QLabel*>("labelVersionActualizadoOnRestart")->text(),
              QString("La actualización a la versión %1 <b>9</b> finalizará cuando reinicies Zelto."));
}

// The version comes from the update server: markup in it is shown as it
// is, and never makes a label open a local picture.
TEST_F(AboutWindowTest, TheNewVersionIsShownAsPlainText)
{
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QString picture = dialogtest::saveWidePicture(local);
    ASSERT_FALSE(picture.isEmpty());
    updater.version = QStringLiteral("<img src=\"%1\">").arg(picture);
    const struct {
        const char* label;
        int state;
        bool ready;
    } rows[] = { { "labelActualizando", 2, false }, { "labelVersionActualizadoOnRestart", 5, true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        updater.currentState = row.state;
        updater.ready = row.ready;
        CountingAboutWindow about;
        auto* label = about.findChild<QLabel*>(row.label);
        ASSERT_NE(nullptr, label);
        EXPECT_TRUE(label->text().contains(updater.version));
        EXPECT_LT(label->sizeHint().width(), 1000);
    }
}

// With the updates off (no installation folder) the updater's thread ends
// "up to date" without asking anything: the dialog says it could not check,
// whatever the state, and starts nothing.
TEST_F(AboutWindowTest, WithTheUpdatesOffItSaysItCouldNotCheck)
{
    updater.off = true;
    updater.ready = true;
    for (int state : { 0, 1, 3, 5 }) {
        SCOPED_TRACE(state);
        updater.currentState = state;
        CountingAboutWindow about;
        for (int tick = 0; tick < 2; ++tick) {
            EXPECT_EQ(about.updaterPanel(), 5);
            EXPECT_EQ(visibleUpdaterLabels(about), QStringList({ "labelActualizacionNotFound" }));
            EXPECT_EQ(about.findChild<QLabel*>("labelActualizacionNotFound")->text(),
                      QString("No se ha podido comprobar si hay actualizaciones."));
            about.updateState();
        }
        EXPECT_EQ(updater.wakeUps, 0);
        EXPECT_EQ(updater.checksStarted, 0);
        EXPECT_EQ(about.messages, 0);
    }
}

// Up to date, offline (no check made), a failed check and a failed download
// each say what happened, in every interface language; none says "no
// updates found".
TEST_F(AboutWindowTest, UpToDateOfflineAndFailedAreToldApartInEveryLanguage)
{
    enum Case { UpToDate, Offline, CheckFailed, DownloadFailed };
    const struct {
        Language::LangEnum language;
        const char* texts[4];
    } rows[] = {
        { Language::Spanish,
          { "Zelto Desktop está actualizado.",
            "Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet.",
            "No se ha podido comprobar si hay actualizaciones.", "No se ha podido descargar la actualización." } },
        { Language::English,
          { "Zelto Desktop is up to date.", "Zelto Desktop needs an Internet connection to check for updates.",
            "Could not check for updates.", "The update could not be downloaded." } },
        { Language::Catalan,
          { "Zelto Desktop està actualitzat.",
            "Per cercar actualitzacions, Zelto Desktop necessita una connexió a Internet.",
            "No s'ha pogut comprovar si hi ha actualitzacions.", "No s'ha pogut baixar l'actualització." } },
        { Language::Russian,
          { "Zelto Desktop обновлён.", "Для поиска обновлений Zelto Desktop необходимо подключение к Интернету.",
            "Не удалось проверить наличие обновлений.", "Не удалось загрузить обновление." } },
        { Language::Italian,
          { "Zelto Desktop è aggiornato.",
            "Per cercare aggiornamenti, Zelto Desktop ha bisogno di una connessione a Internet.",
            "Impossibile verificare se ci sono aggiornamenti.", "Impossibile scaricare l'aggiornamento." } },
    };
    for (const auto& row : rows) {
        dialogtest::ScopedLanguage language(row.language);
        for (Case c : { UpToDate, Offline, CheckFailed, DownloadFailed }) {
            SCOPED_TRACE(QString("language %1, case %2").arg(row.language).arg(c).toStdString());
            updater = FakeUpdater();
            updater.currentState = c == UpToDate || c == Offline ? 3 : 4;
            updater.offline = c == Offline;
            updater.version = c == DownloadFailed ? "2.0.0.1" : "";
            CountingAboutWindow about;
            about.updateState();
            const char* label = c == UpToDate ? "labelVersionActualizado" : "labelActualizacionNotFound";
            EXPECT_EQ(visibleUpdaterLabels(about), QStringList({ label }));
            EXPECT_EQ(about.findChild<QLabel*>(label)->text(), QString::fromUtf8(row.texts[c]));
            // The next ticks keep saying it and start nothing more than the
            // check that opening an ended run starts.
            about.updateState();
            EXPECT_EQ(about.findChild<QLabel*>(label)->text(), QString::fromUtf8(row.texts[c]));
            EXPECT_EQ(updater.checksStarted, updater.currentState == 3 ? 1 : 0);
        }
    }
}

// The program's own updater, run while the program works offline, under
// the dialog: its check asks nothing, and the dialog says that looking for
// updates needs a connection, never that the program is up to date.
TEST_F(AboutWindowTest, OfflineTheProgramsUpdaterIsShownAsNeedingAConnection)
{
    UpdaterAccess::install(previous);
    QTemporaryDir installation;
    ASSERT_TRUE(installation.isValid());
    Updater* program = Updater::instance();
    ASSERT_FALSE(program->isRunning());
    program->configure(installation.path(), installation.path() + "/libs_001", 1, "https://127.0.0.1:9/");
    program->setOfflineMode(true);
    program->start();
    ASSERT_TRUE(program->wait(30000));
    {
        CountingAboutWindow about;
        // Opening starts a new check, which asks nothing either: the dialog
        // says so at once, and the ticks after it keep saying it.
        const auto saysOffline = [&] {
            EXPECT_EQ(about.updaterPanel(), 5);
            EXPECT_EQ(about.findChild<QLabel*>("labelActualizacionNotFound")->text(),
                      QString("Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet."));
            EXPECT_TRUE(about.findChild<QLabel*>("labelVersionActualizado")->isHidden());
        };
        saysOffline();
        ASSERT_TRUE(program->wait(30000));
        about.updateState();
        saysOffline();
    }
    ASSERT_TRUE(program->wait(30000));
    // As the program's updater was before: no installation folder.
    program->configure(QString(), QString(), 1000, QString());
}

// Offline nothing is asked, so the dialog never says it is searching: from
// its opening, whatever the updater is doing, it shows the offline text of
// the interface language, and still wakes or restarts the updater as online.
TEST_F(AboutWindowTest, OfflineTheOfflineTextShowsFromTheOpening)
{
    const struct {
        Language::LangEnum language;
        const char* text;
    } languages[] = {
        { Language::Spanish, "Para buscar actualizaciones, Zelto Desktop necesita una conexión a Internet." },
        { Language::Russian, "Для поиска обновлений Zelto Desktop необходимо подключение к Интернету." },
    };
    const struct {
        const char* what;
        int state;
        int wakeUps;
        int checksStarted;
    } states[] = {
        { "sleeping", 0, 1, 0 },
        { "checking", 1, 0, 0 },
        { "up to date from an online check", 3, 0, 1 },
    };
    for (const auto& language : languages) {
        dialogtest::ScopedLanguage scoped(language.language);
        for (const auto& row : states) {
            SCOPED_TRACE(QString("language %1, %2").arg(language.language).arg(row.what).toStdString());
            updater = FakeUpdater();
            updater.currentState = row.state;
            updater.offlineNow = true;
            CountingAboutWindow about;
            EXPECT_EQ(visibleUpdaterLabels(about), QStringList({ "labelActualizacionNotFound" }));
            EXPECT_EQ(about.findChild<QLabel*>("labelActualizacionNotFound")->text(), QString::fromUtf8(language.text));
            EXPECT_EQ(updater.wakeUps, row.wakeUps);
            EXPECT_EQ(updater.checksStarted, row.checksStarted);
        }
    }
    // Online the same states say it is searching.
    for (const auto& row : states) {
        SCOPED_TRACE(row.what);
        updater = FakeUpdater();
        updater.currentState = row.state;
        CountingAboutWindow about;
        EXPECT_EQ(visibleUpdaterLabels(about), QStringList({ "labelComprobandoActualizacion" }));
    }
}

TEST_F(AboutWindowTest, AfterAnUpToDateCheckTheNextTickSaysSo)
{
    updater.currentState = 3;
    CountingAboutWindow about;
    EXPECT_EQ(about.updaterPanel(), 1);
    EXPECT_EQ(updater.checksStarted, 1);
    about.updateState();
    EXPECT_EQ(about.updaterPanel(), 2);
    EXPECT_EQ(updater.checksStarted, 1);
}

TEST_F(AboutWindowTest, TheTimerFollowsAStateThatChangesWhileOpen)
{
    updater.currentState = 1;
    CountingAboutWindow about;
    about.show();
    EXPECT_EQ(about.updaterPanel(), 1);
    updater.currentState = 2;
    updater.total = 4;
    updater.done = 1;
    ASSERT_TRUE(QTest::qWaitFor([&about] { return about.updaterPanel() == 3; }, 30000));
    updater.done = 4;
    ASSERT_TRUE(QTest::qWaitFor([&about] { return about.findChild<QProgressBar*>("progressBar")->value() == 4; }, 30000));
    const int heightDownloading = about.height();
    updater.currentState = 4;
    ASSERT_TRUE(QTest::qWaitFor([&about] { return about.updaterPanel() == 5; }, 30000));
    EXPECT_LT(about.height(), heightDownloading);
}

TEST_F(AboutWindowTest, TheUpdateReadyMessageOpensOncePerOpeningOfTheDialog)
{
    updater.currentState = 5;
    updater.ready = true;
    updater.version = "2.0.0.1";
    CountingAboutWindow about;
    EXPECT_EQ(about.messages, 0);
    EXPECT_EQ(about.updaterPanel(), 4);
    about.duringMessage = [&about] {
        // Ticks while the message is up do nothing.
        about.updateState();
        about.updateState();
    };
    about.updateState();
    EXPECT_EQ(about.messages, 1);
    // Closed without an answer: the next ticks leave the dialog readable.
    about.updateState();
    about.updateState();
    EXPECT_EQ(about.messages, 1);
    EXPECT_EQ(about.updaterPanel(), 4);
    // The next opening asks again.
    CountingAboutWindow again;
    again.updateState();
    EXPECT_EQ(again.messages, 1);
}

TEST_F(AboutWindowTest, LaterClosesTheMessageAndTheDialog)
{
    updater.currentState = 5;
    updater.ready = true;
    AboutWindow about;
    about.show();
    QTimer::singleShot(0, &about, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* message = qobject_cast<MessageWindow*>(widget);
            if (message && message->isVisible())
                message->findChild<QPushButton*>("pushButtonLater")->click();
        }
    });
    about.updateState();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(AboutWindowTest, RestartEndsTheEventLoopWithTheRestartCode)
{
    updater.currentState = 5;
    updater.ready = true;
    AboutWindow about;
    QTimer::singleShot(0, &about, [&about] {
        about.show();
        QTimer::singleShot(0, &about, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<MessageWindow*>(widget);
                if (message && message->isVisible())
                    message->findChild<QPushButton*>("pushButtonRestartZelto")->click();
            }
        });
        about.updateState();
    });
    EXPECT_EQ(QApplication::exec(), 1000);
    EXPECT_EQ(AboutWindow::RestartExitCode, 1000);
}

// The real message, closed with Escape or its close button as a person
// does: it does not come back while the dialog stays open, and the dialog
// shows that the update finishes on restart.
TEST_F(AboutWindowTest, TheUpdateReadyMessageClosedWithoutAnAnswerStaysClosed)
{
    updater.currentState = 5;
    updater.ready = true;
    updater.version = "2.0.0.1";
    const struct {
        const char* how;
        std::function<void(MessageWindow*)> close;
    } rows[] = {
        { "Escape", [](MessageWindow* message) { QTest::keyClick(message, Qt::Key_Escape); } },
        { "close button", [](MessageWindow* message) { message->close(); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        AboutWindow about;
        about.show();
        auto* timer = about.findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        QSignalSpy ticks(timer, &QTimer::timeout);
        int opened = 0;
        auto visibleMessage = [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<MessageWindow*>(widget);
                if (message && message->isVisible())
                    return message;
            }
            return static_cast<MessageWindow*>(nullptr);
        };
        // Every message that opens is counted and closed without an answer.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (MessageWindow* message = visibleMessage()) {
                ++opened;
                row.close(message);
            }
        });
        closer.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 30000));
        const int ticksAtClose = ticks.count();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= ticksAtClose + 3; }, 30000));
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(about.isVisible());
        EXPECT_EQ(about.updaterPanel(), 4);
        EXPECT_TRUE(about.findChild<QLabel*>("labelVersionActualizadoOnRestart")->text().contains("2.0.0.1"));
    }
}

} // namespace
