#pragma once

#include <QMutex>
#include <QString>

#include "StandInService.h"

// The result style sheets: GET /zd2/xsl/langSearchResultsXsl.php?lang=<code>
// answers the fixture "xsl/results-<code>.xsl" for en, es, ca, ru and it,
// and 404 for any other code.
class StyleSheetStandIn : public StandInService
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
