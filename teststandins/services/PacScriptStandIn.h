#pragma once

#include <QMutex>
#include <QString>

#include "StandInService.h"

// PAC scripts: GET /pac/<name>.pac answers the fixture "pac/<name>.pac",
// with every "@PROXY@" in it replaced by the proxy address set here (the
// forward proxy's "127.0.0.1:<port>"). Scripts: direct, proxy, throwing,
// missing-function, endless-loop, slow, not-javascript, garbage and
// unreachable.
class PacScriptStandIn : public StandInService
{
public:
    bool handles(const HttpRequest& request) const override;
    void answer(const HttpRequest& request, const Behaviour& behaviour, HttpResponse& response,
                RecordedRequest& record) override;

    void setProxyAddress(const QString& hostAndPort);
    void setFixtureFolder(const QString& folder);

private:
    mutable QMutex m_mutex;
    QString m_proxyAddress;
    QString m_fixtureFolder;
};
