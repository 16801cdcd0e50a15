#pragma once

#include <QMutex>
#include <QString>

#include "StandInService.h"

// The pages of the web-service host that the main window shows in its own
// views: GET /zd2/html/desktopWelcomeVideo-es-v2.html and -en-v2.html (the
// welcome video), each the fixture "pages/<file name>", and
// /zd2/html/iframeOpenx.php (the advert page), the fixture
// "pages/iframeOpenx.html"; 404 for any other page below /zd2/html/.
// The query string of every request is kept in the server's record.
class PageStandIn : public StandInService
{
public:
    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    void setFixtureFolder(const QString& folder);

private:
    mutable QMutex m_mutex;
    QString m_fixtureFolder;
};
