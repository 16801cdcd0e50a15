/*
 * Serves WAV files by name from one folder. setFolder() and answer() share m_folder under m_mutex,
 * since they may run on different threads. While no folder is set, requests get 404.
 */
#include "SoundStandIn.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>

#include "HttpExchange.h"

bool SoundStandIn::handles(const HttpRequest& request) const
{
    return request.path.startsWith(Path);
}

void SoundStandIn::setFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_folder = folder;
}

void SoundStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response, RecordedRequest&)
{
    QString folder;
    {
        QMutexLocker lock(&m_mutex);
        // Copied so that the disk read below runs without the lock.
        folder = m_folder;
    }
    // Names come from the request: plain lower-case words only.
    const QString name = QString::fromLatin1(request.path.mid(int(qstrlen(Path))));
    QByteArray bytes;
    if (!folder.isEmpty() && QRegularExpression(QStringLiteral("^[a-z]{1,40}\\.wav$")).match(name).hasMatch()) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // A name that does not fit the pattern, a missing file and an empty file all end here; a file
    // that is found leaves the status as it came.
    if (bytes.isEmpty()) {
        response.status = 404;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        response.body = "no such sound";
        return;
    }
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/wav")));
    response.body = bytes;
}
