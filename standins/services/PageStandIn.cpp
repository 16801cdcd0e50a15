/*
 * Answers GET-style page requests below one path prefix with fixture HTML, and everything outside
 * a fixed list of names with a 404. The fixture folder is the only state shared between callers,
 * so it is written and copied under the mutex.
 */
#include "PageStandIn.h"

#include <QMutexLocker>
#include <QStringList>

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
    // Only these names ever reach FixtureStore, so a request path cannot pick another file.
    static const QStringList pages{QStringLiteral("desktopWelcomeVideo-es-v2.html"),
                                   QStringLiteral("desktopWelcomeVideo-en-v2.html"),
                                   QStringLiteral("desktopAds.html")};
    QString name = QString::fromLatin1(request.path.mid(kPagesPath.size()));
    // The built-in advert page is a script on the real host; its fixture is
    // the advert page.
    if (name == QLatin1String("iframeOpenx.php"))
        name = QStringLiteral("desktopAds.html");
    // The folder is copied under the lock, so that reading the fixture does not hold up
    // setFixtureFolder.
    QString folder;
    {
        QMutexLocker lock(&m_mutex);
        folder = m_fixtureFolder;
    }
    const QByteArray text =
        pages.contains(name) ? FixtureStore::read(QStringLiteral("pages/") + name, folder) : QByteArray();
    // A null text covers both an unlisted name and a read that gave null; a text that is empty but
    // not null would still be served as a page.
    if (text.isNull()) {
        response.status = 404;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        response.body = "no such page";
        return;
    }
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    response.body = text;
}
