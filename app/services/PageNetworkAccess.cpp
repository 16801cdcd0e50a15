/*
 * Answers the requests of web pages in one of three ways: a reply that fails at once, the plain
 * reply of NetworkAccess, or that reply wrapped in PageContentReply so that page limits apply. A
 * web request first has to pass the connection check, then the gate, and only then is a transfer
 * made. The wrapped replies of one document share one picture budget, which is made at the first
 * web request let through and dropped by startDocument().
 */
#include "services/PageNetworkAccess.h"

#include <QNetworkReply>
#include <QTimer>

#include "core/LimitOverrides.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "platform/ConnectedState.h"
#include "services/PageContentReply.h"
#include "services/PagePictureBudget.h"

namespace {

// A reply that fails, from the event loop, without any transfer.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent,
                 const char* why = "Offline")
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        // Calls the base open() directly, because a reply counts as readable only once its device
        // is open; there is still nothing to read.
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        const QString text = QStringLiteral("%1: %2 not fetched").arg(QLatin1String(why), request.url().toString());
        setError(UnknownNetworkError, text);
        // The failure waits for the next turn of the event loop, so whoever made the request has
        // time to connect to the signals. With `this` as context, the call is dropped if the reply
        // is deleted first.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(error());
            // Set before finished() goes out, so that a slot asking isFinished() gets true.
            setFinished(true);
            emit finished();
        });
    }

    // There is no transfer to stop; the failure queued by the constructor is still delivered.
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

}  // namespace

PageNetworkAccess::PageNetworkAccess(QObject* parent)
    : NetworkAccess(parent)
{
    setTransfersAtOnce(kTransfersAtOnce);
}

QNetworkReply* PageNetworkAccess::createRequest(Operation operation, const QNetworkRequest& request,
                                                QIODevice* outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    // Offline (forced, a disconnected machine) or an address that can never
    // answer (the shipped placeholders): nothing is looked up or opened.
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (web && !ConnectedState::mayConnect(request.url().host())) {
        AppLog::instance()->network()->info("Page request not made offline: %1", request.url().toString());
        return new RefusedReply(operation, request, this);
    }
    // The gate sees only web requests that passed the connection check; while none is set, all of
    // those go on.
    if (web && m_gate && !m_gate(request))
        return new RefusedReply(operation, request, this, "Held back");
    QNetworkReply* reply = NetworkAccess::createRequest(operation, request, outgoingData);
    // Other schemes, such as data:, go back unwrapped and take nothing from the picture budget
    // here.
    if (!web)
        return reply;
    const PageLimits pageLimits = limits();
    // The budget's size is fixed here for the rest of the document, while the other limits are
    // read again for each request.
    if (!m_pictures)
        m_pictures = std::make_shared<PagePictureBudget>(quint64(pageLimits.pagePixels));
    return new PageContentReply(reply, pageLimits, m_pictures, this);
}

// Makes no new budget itself: createRequest() does so at the next web request it lets through, so
// this has to run before the new document's requests.
void PageNetworkAccess::startDocument()
{
    // What the last document's replies still bring is charged to it.
    m_pictures.reset();
}

PageLimits PageNetworkAccess::limits()
{
    return LimitOverrides::apply(PageLimits(), TestingSettings::instance()->pageLimits(),
                                 { &PageLimits::imagePixels, &PageLimits::pagePixels, &PageLimits::markupDepth,
                                   &PageLimits::svgElements });
}
