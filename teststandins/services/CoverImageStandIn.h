#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include "StandInService.h"

// The cover images of the content list: GET /covers/<name> answers the
// bytes a test published under that name (tests make PNG bytes with
// QImage), 404 for any other name. Knobs per name: answer 404 a number of
// times first, or answer an HTML page with status 200 instead of the image.
// Slowness and the count of downloads at the same time are the server's
// (a default Behaviour with delayMs, LoopbackHttpServer::maxRequestsInFlight),
// so covers are best served by a server of their own.
class CoverImageStandIn : public StandInService
{
public:
    static constexpr const char* Path = "/covers/";

    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    void publish(const QString& name, const QByteArray& bytes);
    // The next `times` requests of the name answer 404.
    void failNext(const QString& name, int times);
    void setNotAnImage(const QString& name, bool notAnImage);
    void clear();
    // Requests answered for the name so far.
    int requestsFor(const QString& name) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_images;
    QHash<QString, int> m_failures;
    QHash<QString, bool> m_notAnImage;
    QHash<QString, int> m_requests;
};
