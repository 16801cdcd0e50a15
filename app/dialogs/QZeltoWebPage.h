#pragma once

#include <QWebPage>

class QNetworkRequest;
class QWebFrame;

// The page of the main window's views. With the policy that delegates all
// links, a clicked http(s) link opens in the system browser (through the
// platform's URL opener) and the page itself never leaves its content.
class QZeltoWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit QZeltoWebPage(QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
};
