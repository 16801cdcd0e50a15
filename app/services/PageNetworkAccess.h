#pragma once

#include "services/NetworkAccess.h"

// The network access of the program's web pages: their pages, scripts,
// pictures and style sheets are fetched as every other request is, under
// NetworkAccess's caps, never by the web engine's own transport (which
// inflates answers and has no caps). Forced offline (ZELTO_FORCE_ONLINE=0),
// or for an address that can never answer (a placeholder, as the shipped
// ones are), no web address is fetched at all: such a request fails at
// once, so no name is resolved and no connection opened.
class PageNetworkAccess : public NetworkAccess
{
    Q_OBJECT

public:
    explicit PageNetworkAccess(QObject* parent = nullptr);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;
};
