// The page bridge: which pages get the "mainWindow" object, and the three
// slots of it that the window serves itself (speech, sound, browser).
#include "mainwindow/MainWindow.h"

#include "dialogs/BrowserLink.h"
#include "log/AppLog.h"
#include "mainwindow/ScriptBridge.h"
#include "platform/ConnectedState.h"
#include "services/NetworkAccess.h"
#include "services/ReplyBodyReader.h"
#include "ui_MainWindow.h"

#include <QCursor>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QToolTip>
#include <QWebPage>
#include <QUrl>
#include <QWebFrame>

#include <phonon/MediaObject>
#include <phonon/MediaSource>

namespace {
// A pronunciation is a few seconds of sound.
constexpr qint64 kMaxSoundBytes = 16 * 1024 * 1024;
}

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
    // Deleting the player stops its sound (and drops its download).
    delete soundPlayer;
    soundPlayer = nullptr;
    if (!ScriptBridge::isAllowedSoundUrl(url))
        return;
    const QUrl address(url, QUrl::StrictMode);
    const bool remote = address.scheme() != QLatin1String("qrc");
    if (remote && !ConnectedState::mayConnect(address.host())) {
        // Offline the sound is not fetched: nothing is looked up or opened,
        // and the user, who just asked for it, is told at the pointer.
        AppLog::instance()->system()->info("Sound not fetched offline: %1", url);
        QToolTip::showText(QCursor::pos(), tr("El sonido no está disponible sin conexión."), ui->webView);
        return;
    }
    const Phonon::MediaSource source = remote ? Phonon::MediaSource() : Phonon::MediaSource(address);
    if (!remote && source.type() == Phonon::MediaSource::Invalid) {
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
    if (!remote) {
        player->play();
        return;
    }
    // Once a page has used WebKit's media engine, GStreamer reads web
    // addresses through WebKit's own source element. Made by the player
    // rather than by a page, that element fetches on a thread of its own
    // whose run loop cannot run off the GUI thread, and play() (here, inside
    // the pipeline's state change) then waits for that thread for ever: the
    // window froze. The sound is fetched here instead, the way every request
    // of the program goes (the application proxy, certificates checked, the
    // caps), kept in a private file and played from it.
    auto* access = findChild<NetworkAccess*>(QStringLiteral("soundAccess"), Qt::FindDirectChildrenOnly);
    if (!access) {
        access = new NetworkAccess(this);
        access->setObjectName(QStringLiteral("soundAccess"));
    }
    QNetworkReply* reply = ReplyBodyReader::get(access, QNetworkRequest(address), kMaxSoundBytes);
    reply->setParent(player);
    connect(reply, &QNetworkReply::finished, player, [player, reply, url] {
        reply->deleteLater();
        const QByteArray bytes =
            reply->error() == QNetworkReply::NoError ? ReplyBodyReader::takeBody(reply) : QByteArray();
        auto* file = new QTemporaryFile(player);
        if (bytes.isEmpty() || bytes.size() > kMaxSoundBytes || !file->open() || file->write(bytes) != bytes.size()
            || !file->flush()) {
            AppLog::instance()->system()->warn("Unable to play sound %1: %2", url,
                                               reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                                        : QStringLiteral("no sound received"));
            return;
        }
        // Without a sound device nothing else tells that the sound came.
        AppLog::instance()->system()->info("Playing sound %1 (%2 bytes)", url, QString::number(bytes.size()));
        player->setCurrentSource(Phonon::MediaSource(QUrl::fromLocalFile(file->fileName())));
        player->play();
    });
}

void MainWindow::slotJSOpenBrowser(const QString& url)
{
    if (!ScriptBridge::isAllowedBrowserUrl(url))
        return;
    BrowserLink::open(QUrl(url, QUrl::StrictMode), this);
}
