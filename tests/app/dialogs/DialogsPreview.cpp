// Shows one dialog for a look by eye (run under Xvfb or a desktop):
//   dialogs_preview message [--type N] [--lang es|en|ca|ru|it] [--shot file.png]
//   dialogs_preview about [--state S] [--ready] [--lang ...] [--shot ...]
//   dialogs_preview terms [--lang ...] [--shot ...]
//   dialogs_preview popup [--lang ...] [--shot ...]
// The about dialog reads a played updater in state S (0 to 5). With --shot
// the screen area of the dialog and of any message it opened, with a margin,
// is saved to the file after a short wait and the program ends.
// scripts/dialog-shots.sh takes every page this way.

#include <QApplication>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include "core/Language.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/PopupSkipWelcomeVideoWindow.h"
#include "dialogs/TermsConditionsWindow.h"
#include "dialogs/UpdaterAccess.h"

namespace {

class PlayedUpdater : public UpdaterAccess
{
public:
    bool exists() override { return true; }
    int state() override { return currentState; }
    QString newVersion() override { return QStringLiteral("2.1.0.7"); }
    int filesDone() override { return 3; }
    int filesTotal() override { return 10; }
    bool isUpdateReady() override { return ready; }
    void wakeUp() override {}
    void startCheck() override {}
    int currentState = 1;
    bool ready = false;
};

QString option(const QStringList& args, const QString& name, const QString& fallback = QString())
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString which = args.value(1, QStringLiteral("message"));
    const QString shot = option(args, QStringLiteral("--shot"));

    const Language::LangEnum language = languageFromCode(option(args, QStringLiteral("--lang"), QStringLiteral("es")));
    QTranslator translator;
    if (language != Language::Spanish && language != Language::Default) {
        translator.load(Language::catalogPath(language));
        QCoreApplication::installTranslator(&translator);
    }
    Language::instance()->loadTranslation(language);
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.3.0"));

    // A plain backdrop, as a desktop would be.
    QWidget backdrop;
    QPalette colour = backdrop.palette();
    colour.setColor(QPalette::Window, QColor(0x5f, 0x7f, 0x9f));
    backdrop.setPalette(colour);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(0, 0, 1000, 760);
    backdrop.show();

    PlayedUpdater updater;
    updater.currentState = option(args, QStringLiteral("--state"), QStringLiteral("2")).toInt();
    updater.ready = args.contains(QStringLiteral("--ready"));
    UpdaterAccess::install(&updater);

    QDialog* dialog = nullptr;
    if (which == QLatin1String("about"))
        dialog = new AboutWindow(&backdrop);
    else if (which == QLatin1String("terms"))
        dialog = new TermsConditionsWindow(&backdrop);
    else if (which == QLatin1String("popup"))
        dialog = new PopupSkipWelcomeVideoWindow(QRect(30, 240, 220, 20), &backdrop);
    else
        dialog = new MessageWindow(
            static_cast<MessageWindow::MessageType>(option(args, QStringLiteral("--type"), QStringLiteral("2")).toInt()),
            &backdrop);
    if (which != QLatin1String("popup"))
        dialog->move(40, 40);
    dialog->show();

    if (!shot.isEmpty()) {
        QTimer::singleShot(1500, [dialog, shot] {
            // The dialog and whatever it opened over itself (the update-ready
            // message of the about dialog).
            QRect area = dialog->frameGeometry();
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && qobject_cast<QDialog*>(window))
                    area |= window->frameGeometry();
            }
            area.adjust(-20, -20, 20, 20);
            QScreen* screen = QGuiApplication::primaryScreen();
            screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(shot);
            QCoreApplication::exit(0);
        });
    }
    return app.exec();
}
