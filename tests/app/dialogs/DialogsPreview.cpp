// Shows one dialog for a look by eye (run under Xvfb or a desktop):
//   dialogs_preview message [--type N] [--lang es|en|ca|ru|it] [--shot file.png]
//   dialogs_preview about [--state S] [--ready] [--lang ...] [--shot ...]
//   dialogs_preview terms [--lang ...] [--shot ...]
//   dialogs_preview popup [--lang ...] [--shot ...]
//   dialogs_preview proxy [--mode 0|1|2|3] [--lang ...] [--shot ...]
//   dialogs_preview settings|results [--lang ...] [--shot ...]
//   dialogs_preview library [--count N] [--busy] [--lang ...] [--shot ...]
//   dialogs_preview account [--year-error] [--lang ...] [--shot ...]
//   dialogs_preview password [--errors] [--set] [--lang ...] [--shot ...]
// The dialogs that talk to the web service get played answers; the
// client's address is a local port that never answers.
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

#include <QCheckBox>
#include <QHostAddress>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTcpServer>

#include "core/Language.h"
#include "core/Settings.h"
#include "core/TestingSettings.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/ChangePasswordWindow.h"
#include "dialogs/LibraryWindow.h"
#include "dialogs/MyAccountWindow.h"
#include "dialogs/ProxyWindow.h"
#include "dialogs/ResultsWindow.h"
#include "dialogs/SettingsWindow.h"
#include "services/ContentImages.h"
#include "services/ServerInterface.h"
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

// A cover picture of our own: a coloured card with the content's initial.
QImage coverImage(const QColor& colour, const QString& initial)
{
    QImage image(84, 123, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, initial);
    painter.drawRect(0, 0, 83, 122);
    return image;
}

ServerInterface::Contents playedContents(int count)
{
    const char* names[] = {"Diccionario general", "Diccionario bilingüe", "Sinónimos y antónimos", "Verbos",
                           "Wikipedia", "Diccionario médico", "Refranes", "Dudas del idioma", "Economía"};
    const QColor colours[] = {QColor(40, 110, 170), QColor(170, 60, 50), QColor(60, 140, 80)};
    ServerInterface::Contents contents;
    for (int i = 0; i < count; ++i) {
        ServerInterface::Content content;
        content.serviceId = QString::number(100 + i);
        content.productName = QString::fromUtf8(names[i % 9]);
        content.description = QStringLiteral("Contenido número %1 de la biblioteca.").arg(i + 1);
        content.active = i % 4 != 3;
        const QString base = QStringLiteral("http://covers.zelto.test/images/%1/").arg(100 + i);
        content.enabledCoverUrl = content.enabledCoverKey = base + QStringLiteral("enabled.png");
        content.disabledCoverUrl = content.disabledCoverKey = base + QStringLiteral("disabled.png");
        // Every third cover has no picture yet: the plain card.
        if (i % 3 != 2) {
            ContentImages::instance()->insert(content.enabledCoverUrl,
                                              coverImage(colours[i % 3], content.productName.left(1)));
            ContentImages::instance()->insert(content.disabledCoverUrl,
                                              coverImage(QColor(150, 150, 150), content.productName.left(1)));
        }
        contents.append(content);
    }
    return contents;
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

    // Requests of the played dialogs go to a local port that never answers,
    // so that nothing leaves the machine and no failure ends a shot.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    TestingSettings::instance()->setServerUrl(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    TestingSettings::instance()->setServerScheme(QStringLiteral("http"));
    ServerInterface* client = ServerInterface::instance();
    client->initialize();
    Settings* settings = Settings::instance();
    settings->setLanguage(language);

    QDialog* dialog = nullptr;
    if (which == QLatin1String("proxy")) {
        const int mode = option(args, QStringLiteral("--mode"), QStringLiteral("3")).toInt();
        settings->setUseProxy(mode == 3);
        settings->setUseScriptAuto(mode == 2);
        settings->setUseAutoDetect(mode == 1);
        settings->setProxyServer(QStringLiteral("proxy.example.org"));
        settings->setProxyPort(QStringLiteral("3128"));
        settings->setProxyUsername(QStringLiteral("ana"));
        settings->setProxyPassword(QStringLiteral("clave-proxy"));
        settings->setProxyScriptUrl(QStringLiteral("http://127.0.0.1:80/fichero.pac"));
        dialog = new ProxyWindow(&backdrop);
    } else if (which == QLatin1String("settings")) {
        dialog = new SettingsWindow(&backdrop);
    } else if (which == QLatin1String("results")) {
        dialog = new ResultsWindow(&backdrop);
    } else if (which == QLatin1String("library")) {
        auto* library = new LibraryWindow(&backdrop);
        ServerInterface::ControlData reply(ServerInterface::GetContents);
        reply.contents = playedContents(option(args, QStringLiteral("--count"), QStringLiteral("9")).toInt());
        QMetaObject::invokeMethod(library, "slotBeginGetContents");
        emit client->getContentsReceived(reply);
        if (args.contains(QStringLiteral("--busy")))
            QMetaObject::invokeMethod(library, "slotBeginUpdateContents", Q_ARG(ServerInterface::Contents, reply.contents));
        dialog = library;
    } else if (which == QLatin1String("account")) {
        auto* account = new MyAccountWindow(&backdrop);
        ServerInterface::ControlData reply(ServerInterface::GetAccountInfo);
        reply.account.name = QStringLiteral("Ana Ejemplo");
        reply.account.email = QStringLiteral("ana@example.org");
        reply.account.birthYear = 1985;
        reply.account.date = QStringLiteral("2013-05-17 10:22:31");
        reply.account.checkedDisccountsAndPromotions = 1;
        emit client->getAccountInfoReceived(reply);
        // Once shown, as a user would meet it: the first field has the focus.
        if (args.contains(QStringLiteral("--year-error"))) {
            QTimer::singleShot(300, account, [account] {
                account->findChild<QLineEdit*>(QStringLiteral("lineEditBirthYear"))->setText(QStringLiteral("1800"));
                account->findChild<QPushButton*>(QStringLiteral("pushButtonSave"))->setFocus();
                account->slotSave();
            });
        }
        dialog = account;
    } else if (which == QLatin1String("password")) {
        // The log-in the dialog reads the password of.
        client->beginOfflineLogin(QStringLiteral("ana@example.org"),
                                  args.contains(QStringLiteral("--set")) ? settings->defaultAccountPassword()
                                                                         : QStringLiteral("secreto"),
                                  SearchPreferences(), QString());
        client->setLoginInProcess(false);
        auto* password = new ChangePasswordWindow(&backdrop);
        if (args.contains(QStringLiteral("--errors"))) {
            QTimer::singleShot(300, password, [password] {
                password->findChild<QLineEdit*>(QStringLiteral("lineEditOldPwd"))->setText(QStringLiteral("abc"));
                password->findChild<QLineEdit*>(QStringLiteral("lineEditNewPwd"))->setText(QStringLiteral("nueva-clave"));
                password->findChild<QLineEdit*>(QStringLiteral("lineEditNewPwdRepeat"))->setText(QStringLiteral("otra-clave"));
                password->findChild<QPushButton*>(QStringLiteral("pushButtonSave"))->setFocus();
                password->slotBeginChangePassword();
            });
        }
        dialog = password;
    } else if (which == QLatin1String("about"))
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
                // The played dialogs' own waiting messages are not shown.
                if (window->isVisible() && qobject_cast<QDialog*>(window) && window->parentWidget() == dialog)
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
