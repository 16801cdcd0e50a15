/*
 * Answers a request for a language's style sheet with its fixture, after putting the host the
 * client asked for into it. setFixtureFolder() and answer() share m_fixtureFolder under m_mutex.
 */
#include "StyleSheetStandIn.h"

#include <QRegularExpression>

#include <QMutexLocker>
#include <QStringList>
#include <QUrlQuery>

#include "FixtureStore.h"
#include "HttpExchange.h"

bool StyleSheetStandIn::handles(const HttpRequest& request) const
{
    return request.path == "/zd2/xsl/langSearchResultsXsl.php";
}

void StyleSheetStandIn::setFixtureFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_fixtureFolder = folder;
}

void StyleSheetStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response,
                               RecordedRequest&)
{
    // The query value becomes part of a file name, so only these codes get that far; another one
    // gives a null text and so a 404.
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("ca"),
                                       QStringLiteral("ru"), QStringLiteral("it")};
    const QString language = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QStringLiteral("lang"));
    QString folder;
    {
        QMutexLocker lock(&m_mutex);
        folder = m_fixtureFolder;
    }
    const QByteArray text = languages.contains(language)
                                ? FixtureStore::read(QStringLiteral("xsl/results-%1.xsl").arg(language), folder)
                                : QByteArray();
    if (text.isNull()) {
        response.status = 404;
        response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        response.body = "no such style sheet";
        return;
    }
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/xml")));
    // The pages link to sounds of this server.
    QByteArray host = request.header("Host");
    if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9.:-]{1,100}$")).match(QString::fromLatin1(host)).hasMatch())
        host = "127.0.0.1";
    response.body = QByteArray(text).replace("{{base}}", "http://" + host);
}
