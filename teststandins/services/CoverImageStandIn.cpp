/*
 * Serves published image bytes by name over HTTP, with faults set per name that take effect when a
 * request is answered. The name is whatever follows the path prefix, and it is the common key of
 * the four tables: images, pending failures, not-an-image marks and request counts. Each method
 * that touches the tables holds the one mutex for its whole body, so a request sees no half-made
 * change.
 */
#include "CoverImageStandIn.h"

#include <QMutexLocker>

#include "HttpExchange.h"

bool CoverImageStandIn::handles(const HttpRequest& request) const
{
    return request.path.startsWith(Path);
}

void CoverImageStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response,
                               RecordedRequest&)
{
    const QString name = QString::fromUtf8(request.path.mid(int(qstrlen(Path))));
    QMutexLocker lock(&m_mutex);
    ++m_requests[name];
    // A pending failure wins over the not-an-image mark, and an unpublished name uses failures up
    // too: after failNext(name, 2), two requests made before publish leave none for later.
    int& failures = m_failures[name];
    if (!m_images.contains(name) || failures > 0) {
        failures = qMax(0, failures - 1);
        response.status = 404;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
        response.body = "<html><body>Not found</body></html>";
        return;
    }
    if (m_notAnImage.value(name)) {
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
        response.body = "<html><body>Sorry, the cover is not available</body></html>";
        return;
    }
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    response.body = m_images.value(name);
}

void CoverImageStandIn::publish(const QString& name, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_images.insert(name, bytes);
}

void CoverImageStandIn::failNext(const QString& name, int times)
{
    QMutexLocker lock(&m_mutex);
    m_failures.insert(name, times);
}

void CoverImageStandIn::setNotAnImage(const QString& name, bool notAnImage)
{
    QMutexLocker lock(&m_mutex);
    m_notAnImage.insert(name, notAnImage);
}

void CoverImageStandIn::clear()
{
    QMutexLocker lock(&m_mutex);
    m_images.clear();
    m_failures.clear();
    m_notAnImage.clear();
    m_requests.clear();
}

int CoverImageStandIn::requestsFor(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.value(name);
}
