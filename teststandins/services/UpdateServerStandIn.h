#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>

#include "StandInService.h"

class LoopbackHttpServer;

// The update server: below /zd/update/ it serves the literal bytes that a
// test publishes by relative path (the descriptor update.json, whole files,
// ".diffz" patches) and answers 404 for anything else. Run it on a
// LoopbackHttpServer with useTls(): the client reaches it over HTTPS only.
class UpdateServerStandIn : public StandInService
{
public:
    static const char* const kBasePath;  // "/zd/update/"

    // "https://127.0.0.1:<port>/zd/update/", the form of the update setting.
    static QString baseUrl(const LoopbackHttpServer& server);
    // The path below the base of a recorded request, or "" for other paths.
    static QString relativePath(const QByteArray& path);

    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    void publish(const QString& relativePath, const QByteArray& bytes);
    // Offers the files of a program folder, and a release.txt of its own, as
    // `version` (four numbers): the libraries' version marks are rewritten to
    // it, so that the updated program is that version (or to `markedAs`,
    // for a release whose files are not the version it is announced as).
    // False when the folder cannot be read or a mark cannot hold the version.
    bool publishRelease(const QString& folder, const QString& version, const QString& markedAs = QString());
    // Writes `version` into a library's version mark, as publishRelease
    // does; false when it has no mark or the mark cannot hold the text.
    static bool markVersion(QByteArray& library, const QString& version);
    void unpublish(const QString& relativePath);
    void clear();

private:
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_files;
};
