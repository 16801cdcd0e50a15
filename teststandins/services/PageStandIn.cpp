/*
 * Serves a fixed set of HTML pages from fixtures. It claims every path below its prefix, whatever
 * the method, so an unknown page gets its own 404 and is not passed to later services.
 */
#include "PageStandIn.h"

#include <QHash>
#include <QMutexLocker>

#include "FixtureStore.h"
#include "HttpExchange.h"

namespace {

const QByteArray kPagesPath = "/zd2/html/";

}  // namespace

bool PageStandIn::handles(const HttpRequest& request) const
{
    return request.path.startsWith(kPagesPath);
}

void PageStandIn::setFixtureFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_fixtureFolder = folder;
}

void PageStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response, RecordedRequest&)
{
    // Page name on the host, fixture name.
    static const QHash<QString, QString> pages{
        {QStringLiteral("desktopWelcomeVideo-es-v2.html"), QStringLiteral("desktopWelcomeVideo-es-v2.html")},
        {QStringLiteral("desktopWelcomeVideo-en-v2.html"), QStringLiteral("desktopWelcomeVideo-en-v2.html")},
        {QStringLiteral("iframeOpenx.php"), QStringLiteral("iframeOpenx.html")}};
    // The prefix is cut off by its length, so "/zd2/html/iframeOpenx.php" looks up
    // "iframeOpenx.php" and reads "pages/iframeOpenx.html". An unlisted name gives an empty
    // string, which skips the read below.
    const QString name = pages.value(QString::fromLatin1(request.path.mid(kPagesPath.size())));
    QString folder;
    {
        // The folder may be set from another thread, so it is copied under the lock.
        QMutexLocker lock(&m_mutex);
        folder = m_fixtureFolder;
    }
    const QByteArray text =
        name.isEmpty() ? QByteArray() : FixtureStore::read(QStringLiteral("pages/") + name, folder);
    if (text.isNull()) {
        response.status = 404;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        response.body = "no such page";
        return;
    }
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    response.body = text;
}
