/*
 * Puts a failure message on the screen with Qt. showAndWait first asks canBeSeen, which judges by
 * environment variables alone and opens no display, then forks: the child runs show, and the
 * parent waits for its end.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace ErrorBox {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool canBeSeen()
{
    if (isSet("QT_QPA_PLATFORM")) {
        std::string platform = std::getenv("QT_QPA_PLATFORM");
        // Drops the plugin's options, so "offscreen:x" compares as "offscreen"; without a colon
        // the whole text stays.
        platform = platform.substr(0, platform.find(':'));
        if (platform == "offscreen" || platform.rfind("minimal", 0) == 0)
            return false;
    }
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void show(const std::string& text)
{
    // QApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "zelto_loader";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QApplication>(argc, argv);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelto Loader"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}

void showAndWait(const std::string& text)
{
    if (!canBeSeen())
        return;
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        show(text);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace ErrorBox
