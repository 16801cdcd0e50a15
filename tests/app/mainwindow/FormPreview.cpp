// Shows the main window's form on its search page in the frameless base, at
// the form's default size, for a look by eye (run under Xvfb or a desktop).
//   mainwindow_form_preview [--page N] [--state S] [--shot file.png]
// The form alone shows every panel of the page at once; the states show the
// panels that the main window leaves visible at run time: "results" (the
// default), "translate", "welcome", "welcome2" or "form" (nothing hidden).
// With --shot the window's area of the screen is saved to the file after a
// short wait and the program ends.

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "dialogs/QZeltoWebPage.h"
#include "mainwindow/QZeltoStyle.h"
#include "mainwindow/QZeltoWebView.h"
#include "mainwindow/Shapedwindow.h"
#include "ui_MainWindow.h"

namespace {

class PreviewWindow : public Shapedwindow
{
public:
    PreviewWindow(int page, const QString& state)
    {
        ui.setupUi(this);
        ui.stackedWidget->setCurrentIndex(page);
        resizeAllowed = false;
        if (state == "form")
            return;
        ui.pushButtonMainMenuPressed->hide();
        const bool welcome = state == "welcome";
        const bool welcome2 = state == "welcome2";
        ui.frameWelcome->setVisible(welcome);
        ui.frameWelcome2->setVisible(welcome2);
        ui.frameMainTabs->setVisible(!welcome && !welcome2);
        for (QWidget* panel : { static_cast<QWidget*>(ui.webView), static_cast<QWidget*>(ui.frameGoogleTranslate),
                                static_cast<QWidget*>(ui.frameGoogleDefine),
                                static_cast<QWidget*>(ui.frameGoogleTranslateTimeOut),
                                static_cast<QWidget*>(ui.frameGoogleTranslateDailyLimitExceeded),
                                static_cast<QWidget*>(ui.frameGoogleImages),
                                static_cast<QWidget*>(ui.frameFlickrImages) })
            panel->hide();
        if (state == "translate") {
            ui.frameGoogleTranslate->show();
        } else {
            ui.webView->show();
            ui.webView->setPage(new QZeltoWebPage(ui.webView));
            ui.webView->setHtml(QStringLiteral("<html><body style='font-family:sans-serif'><h3>casa</h3>"
                                               "<p><b>1.</b> Edificio para habitar.</p>"
                                               "<p><b>2.</b> Familia, linaje.</p></body></html>"),
                                QUrl(QStringLiteral("qrc:/root/resources/")));
        }
        ui.lineEditTerm->setEditText(QStringLiteral("casa"));
    }
    Ui::MainWindowClass ui;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication::setStyle(new QZeltoStyle);
    QApplication app(argc, argv);
    int page = 4;
    QString state = QStringLiteral("results");
    QString shot;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == "--page")
            page = args.at(i + 1).toInt();
        else if (args.at(i) == "--state")
            state = args.at(i + 1);
        else if (args.at(i) == "--shot")
            shot = args.at(i + 1);
    }
    PreviewWindow window(page, state);
    window.move(20, 20);
    window.show();
    if (!shot.isEmpty()) {
        QTimer::singleShot(1500, [&] {
            QScreen* screen = QGuiApplication::primaryScreen();
            const QRect area = window.frameGeometry();
            const bool saved = screen
                && screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(shot);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
