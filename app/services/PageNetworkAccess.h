#pragma once

#include <memory>

#include "core/PageLimits.h"
#include "services/NetworkAccess.h"

#include <functional>

// The network access of the program's web pages: their pages, scripts,
// pictures and style sheets are fetched as every other request is, under
// NetworkAccess's caps, never by the web engine's own transport (which
// inflates answers and has no caps). Where the program may not connect to
// the host (ConnectedState::mayConnect: forced offline, a placeholder, a
// machine without a network), no web address is fetched at all: such a
// request fails at once, so no name is resolved and no connection opened.
// What comes back reaches the engine within PageLimits (PageContentReply),
// the pictures of one document within one budget (PagePictureBudget).
// A page's transfers run a few at a time (kTransfersAtOnce), the rest
// waiting their turn: a page that asks for a thousand pictures at once
// costs no more threads than one that asks for eight.
class PagePictureBudget;

class PageNetworkAccess : public NetworkAccess
{
    Q_OBJECT

public:
    // As a browser's connections to one host.
    static constexpr int kTransfersAtOnce = 8;

    explicit PageNetworkAccess(QObject* parent = nullptr);

    // The shipped limits with the developer's overrides.
    static PageLimits limits();

    // Asked before each web request of the page (its originating object is
    // the frame that asks); a request it refuses fails at once, as one made
    // offline does.
    void setRequestGate(std::function<bool(const QNetworkRequest&)> gate) { m_gate = std::move(gate); }

public slots:
    // The page's main frame begins a new document: its pictures get a new
    // budget.
    void startDocument();

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    std::function<bool(const QNetworkRequest&)> m_gate;
    std::shared_ptr<PagePictureBudget> m_pictures;
};
