// The page bridge: which pages get the "mainWindow" object, and the three
// slots of it that the window serves itself (speech, sound, browser).
#include "mainwindow/MainWindow.h"

#include "core/AppLog.h"
#include "mainwindow/ScriptBridge.h"
#include "ui_MainWindow.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWebFrame>

#include <phonon/MediaObject>
#include <phonon/MediaSource>

void MainWindow::slotAddObjectToWebView()
{
    bridge->addToFrame(ui->webView->page()->mainFrame());
}

void MainWindow::slotAddObjectToWebViewAds()
{
    // The advert view shows outside pages; addToFrame refuses them.
    bridge->addToFrame(ui->webViewAds->page()->mainFrame());
}

void MainWindow::slotJSTTS(const QString& text)
{
    TTSThreaded* speech = nullptr;
    for (const std::unique_ptr<TTSThreaded>& thread : ttsThreads) {
        if (!thread->isRunning()) {
            speech = thread.get();
            break;
        }
    }
    if (!speech) {
        ttsThreads.push_back(std::make_unique<TTSThreaded>());
        speech = ttsThreads.back().get();
    }
    speech->text = text;
    speech->start(QThread::InheritPriority);
}

void MainWindow::slotJSPlaySound(const QString& url)
{
    // Deleting the player stops its sound.
    delete soundPlayer;
    soundPlayer = nullptr;
    if (!ScriptBridge::isAllowedSoundUrl(url))
        return;
    const Phonon::MediaSource source{ QUrl(url, QUrl::StrictMode) };
    if (source.type() == Phonon::MediaSource::Invalid) {
        AppLog::instance()->system()->warn("Unable to play sound: no such source: %1", url);
        return;
    }
    soundPlayer = Phonon::createPlayer(Phonon::MusicCategory, source);
    if (!soundPlayer) {
        AppLog::instance()->system()->warn("Unable to play sound: no player for %1", url);
        return;
    }
    // Without a sound device (or with a broken file) the player only reports
    // its error; the page is not told.
    Phonon::MediaObject* player = soundPlayer;
    connect(player, &Phonon::MediaObject::stateChanged, this, [player, url](Phonon::State state) {
        if (state == Phonon::ErrorState)
            AppLog::instance()->system()->warn("Unable to play sound %1: %2", url, player->errorString());
    });
    soundPlayer->play();
}

void MainWindow::slotJSOpenBrowser(const QString& url)
{
    if (!ScriptBridge::isAllowedBrowserUrl(url))
        return;
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode)))
        AppLog::instance()->system()->warn("Unable to ShellExecute: %1", url);
}
